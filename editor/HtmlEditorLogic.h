#pragma once

#include "base/LString.h"
#include "editor/EditorCore.h"
#include "editor/HtmlHighlighter.h"
#include "editor/ScreenWindow.h"
#include "editor/SpellMarks.h"
#include "editor/TextBuffer.h"
#include "html/TagInfo.h"

#include <optional>
#include <vector>

namespace editor {

// What the HTML editor adds to the editor control, without a window:
// colouring by element (the attribute bytes of html::), spell marks kept by
// a pass over the visible text every 1.5 seconds, the tag that governs the
// caret with its alignment, and the bracket keys.
//
// An editor class owns one and forwards its highlighting hooks, its
// selection changes, keys, right presses and the spelling timer to it (see
// HeadlessHtmlEditor and THTMLEdit).
class HtmlEditorLogic {
public:
    // `buffer` is the editor's own text; `screen` shows it.
    HtmlEditorLogic(EditorCore& editor, TextBuffer& buffer, ScreenWindow& screen);
    HtmlEditorLogic(const HtmlEditorLogic&) = delete;
    HtmlEditorLogic& operator=(const HtmlEditorLogic&) = delete;

    static constexpr int OrfoTimer = 5464;
    static constexpr int OrfoInterval = 1500;

    // The highlighting hooks.
    // Reads HL, Orfo and the six colours from the configuration.
    void Init();
    // Colours the whole text; every word becomes unverified.
    void Build();
    // After `count` characters were inserted or replaced at pos (0 for a
    // deletion); true when attributes beyond the edit changed.
    bool Change(int pos, int count);

    // Spelling.
    // Checks the unverified words on the screen; true when a mark changed.
    // Starts loading the vocabulary when it is not loaded yet.
    bool OrfoUpdate();
    void SetOrfoNoVerify(int pos, int count);
    // The timer: checks and repaints when a mark changed.
    void OnOrfoTimer();
    // After a right press: remembers the misspelt word under the mouse.
    void RMouseDown();
    void SetOrfoEnabled(bool enabled);
    bool OrfoEnabled() const { return FOrfo; }
    bool OrfoPending() const { return FOrfoPending; }
    bool HLEnabled() const { return FHL; }
    // Replaces the program's vocabulary (tests and benchmarks).
    void SetDictionary(SpellingDictionary& dictionary) { FDictionary = &dictionary; }
    // The misspelt word under the last right press, for all HTML editors.
    static LString WordToAdd;

    // Tags.
    // The tag that governs the caret, or none.
    void SetTI();
    const TagInfo* TI() const { return FTI ? &*FTI : nullptr; }
    // The selection moved: tells the main window the alignment at the caret.
    void SelectionChanged();
    // Sets (or with an empty value removes) ALIGN of the tag at the caret,
    // or wraps the selection in a DIV with that alignment; always true.
    bool SetTagAlign(const LString& value);
    // Ctrl+minus and Ctrl+plus wrap the selection in "<" ">" or "</" ">";
    // a handled key becomes 0.
    void KeyDown(int& key);
    bool ClaimsKey(int key, unsigned shift) const;

    // What the last incremental update did.
    const HtmlUpdate& LastUpdate() const { return FLastUpdate; }

    struct Range {
        int from = 0;
        int to = 0;
    };
    // The text the screen shows (each range may reach a little further).
    void VisibleRanges(std::vector<Range>& ranges) const;

private:
    // The class-1 element start at or before pos, or -1.
    int TagStartAtOrBefore(int pos) const;
    // The first character of a class other than text at or after pos.
    int FirstNonTextFrom(int pos) const;
    // Replaces [pos, pos + count) with undo; moves `caret` with the text.
    void ReplaceText(int pos, int count, const LString& text, int& caret);
    void WrapSelectionInDivision(const LString& value);

    EditorCore& FEditor;
    TextBuffer& FBuffer;
    ScreenWindow& FScreen;
    SpellingDictionary* FDictionary;

    bool FOrfoPending = false;
    bool FOrfo = true;
    bool FHL = true;
    std::optional<TagInfo> FTI;
    int FTagStart = 0;     // where TI's tag begins
    int FTagRegionEnd = 0; // TI stays while the caret is before this
    bool FTIStale = false; // the text changed since TI was read
    HtmlUpdate FLastUpdate;
    std::vector<unsigned char> FScratch;
    std::vector<Range> FRanges;
};

} // namespace editor
