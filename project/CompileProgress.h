#pragma once

#include "base/Errors.h"
#include "base/LString.h"

// What became of one project file in a compile.
enum class CompileOutcome {
    Compiled,  // a page or module ran and its output was written
    Copied,    // a text or byte copy was written
    Unchanged, // the output already held these lines and was left untouched
    UpToDate,  // make: the output is newer than the source, nothing was done
    NoOutput,  // a module without %COMPILE
    Disabled,  // the entry's compilation is disabled
};

// The progress dialog of a compile, apart from its window: the desktop shows
// it as a dialog with a label and one button, the headless commands print
// it. The compile process calls it in this order: RunStarted, then
// ShowLabel and FileTreated for each file (TakeCancelPress in between, often),
// then RunSucceeded or RunFailed, WaitForButton when the run asks for it,
// and Hide.
class CompileProgress {
public:
    virtual ~CompileProgress() = default;

    // The dialog appears (not modal); its label uses the normal font and its
    // button is Cancel.
    virtual void RunStarted() = 0;
    // The label shows `text` (message 66 or 67, " : ", the path) at once.
    virtual void ShowLabel(const LString& text) = 0;
    // One file was treated; `output` is its output name (empty when none).
    virtual void FileTreated(const LString& source, const LString& output, CompileOutcome outcome) {
    }
    // Handles at most one pending event of the dialog; true when its button
    // was pressed since the last call (the press is taken).
    virtual bool TakeCancelPress() = 0;
    // Whether a pressed Cancel is meant: by default question 9 with No as
    // default (UserInterface().AskYesNo).
    virtual bool ConfirmCancel();
    // The run treated every file: the label shows `text` (message 68) and
    // the button becomes Ok.
    virtual void RunSucceeded(const LString& text) = 0;
    // The run stopped at `error`: the label, in bold, shows `text` (for an
    // engine error its message and place) and the button becomes Ok.
    virtual void RunFailed(const Exception& error, const LString& text) = 0;
    // Returns when the user has pressed the button; events keep being
    // handled meanwhile.
    virtual void WaitForButton() = 0;
    // The dialog disappears.
    virtual void Hide() = 0;
};

// What a run did, file by file.
struct CompileCounts {
    int compiled = 0;
    int copied = 0;
    int unchanged = 0;
    int upToDate = 0;
    int noOutput = 0;
    int disabled = 0;

    void Add(CompileOutcome outcome);
    int Total() const { return compiled + copied + unchanged + upToDate + noOutput + disabled; }
};
