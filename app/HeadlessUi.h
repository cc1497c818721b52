#pragma once

#include "common/UiHost.h"

#include <cstdio>
#include <vector>

// The user interface of the headless sub-commands: messages go to standard
// error, questions take their default answer, the console is standard output
// and standard input. Operations that need a window and have no cancelled
// result raise a clear error.
class HeadlessUi : public UiHost {
public:
    HeadlessUi(std::FILE* out = stdout, std::FILE* err = stderr, std::FILE* in = stdin)
        : FOut(out), FErr(err), FIn(in) {}

    void ShowMessage(BoxKind kind, const LString& text) override;
    bool AskYesNo(const LString& text, bool defaultYes) override;
    int MessageBox(const LString& text, const LString& caption, unsigned flags) override;

    void ConsoleWrite(const LString& text) override;
    void ConsoleNewLine() override;
    LString ConsoleRead(bool oneCharacter, bool& atEnd) override;

    // There is no window: browsing is cancelled and opening fails.
    LString BrowseForFolder(const LString& title, const LString& start) override;
    bool OpenWithAssociatedProgram(const LString& target, const LString& folder,
                                   int& error) override;
    // UiHost's defaults hold for the rest: there is no dialog, so saving is
    // cancelled (a new project cannot be created headless) and no password
    // can be asked for (it must come from elsewhere); no document is ever
    // open, and there are no project window, alignment buttons, console
    // window or place to show.

    // True once SIGINT arrived (the flag stays set, so the run ends with 130).
    bool PollBreak() override;

    // Every dialog counts as cancelled; the tag case is the configuration's
    // TagCaseUpper (default Yes); no document is active.
    bool ChooseColor(unsigned& colour) override;
    LString ChooseFileToOpen(const LString& filter, int filterIndex, const LString& fileName,
                             const LString& initialFolder, const LString& title) override;
    bool InputQuery(const LString& caption, const LString& prompt, LString& value) override;
    LString ChooseProjectFile(int filterBits, const LString& title,
                              const LString& customFilter) override;
    LString RunTagWizard(const LString& tagText, const LString& context) override;
    bool TagCaseUpper() override;
    bool ActiveDocumentName(LString& fileName) override;
    // The results list is kept for the sub-command to print.
    void ClearResults() override;
    void AddResult(const TPosLength& result) override;
    const std::vector<TPosLength>& Results() const { return FResults; }

private:
    // Program text for the terminal, which expects UTF-8.
    void Print(std::FILE* stream, const LString& text);

    std::FILE* FOut;
    std::FILE* FErr;
    std::FILE* FIn;
    std::vector<TPosLength> FResults;
};
