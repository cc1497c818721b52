/*
 * Keeps one attribute byte per character in step with an HTML text and derives colours, spell
 * marks and the caret's tag from those bytes. An edit comes in through Change, which rewrites the
 * bytes near it or falls back to Build; both leave words unverified for OrfoUpdate, run by the
 * timer, to check on the screen. Tag lookup walks the same bytes, so they must be current before
 * SetTI runs. FTI caches its result, and FTIStale makes SelectionChanged and SetTagAlign read it
 * again after an edit.
 */
#include "editor/HtmlEditorLogic.h"

#include "base/Errors.h"
#include "common/Config.h"
#include "common/UiHost.h"
#include "editor/VirtualKeys.h"
#include "html/TagCase.h"
#include "html/TagDatabase.h"

#include <algorithm>

namespace editor {

LString HtmlEditorLogic::WordToAdd;

namespace {

using html::ClassOf;

// Class colours and their configuration keys with the defaults.
struct ClassColour {
    const char* key;
    Colour colour;
};
// The index is the class number of the attribute byte, so the order must follow TextClass 0 to
// ScriptClass 4.
constexpr ClassColour ClassColours[] = {
    {"ColorText", 0},          {"ColorTags", 16711680},
    {"ColorStrings", 8421376}, {"ColorComments", 10526880},
    {"ColorScript", 32896},
};
constexpr Colour DefaultBackground = 13164222;

// Returns the index in names, so "center" in quotes gives 1; a value not listed gives -1, which
// SelectionChanged also sends when there is no alignment.
int AlignmentNumber(LString value) {
    value.Unquote();
    const LString upper = value.UpperCase();
    static const char* const names[] = {"LEFT", "CENTER", "RIGHT", "JUSTIFY"};
    for (int i = 0; i < 4; ++i)
        if (upper == names[i])
            return i;
    return -1;
}

bool TakesAlign(const TagInfo& tag) {
    return !TagAttrValue(tag.Name.View(), "ALIGN").IsEmpty();
}

} // namespace

HtmlEditorLogic::HtmlEditorLogic(EditorCore& editor, TextBuffer& buffer, ScreenWindow& screen)
    : FEditor(editor), FBuffer(buffer), FScreen(screen), FDictionary(&ProgramVocabulary()) {
    FOrfo = GetConfigBool("Orfo", true);
    FScreen.StartTimer(OrfoTimer, OrfoInterval);
}

// ------------------------------------------------------------ highlighting

void HtmlEditorLogic::Init() {
    FOrfo = GetConfigBool("Orfo", true);
    FHL = GetConfigBool("HL", true);
    CellGrid& grid = FScreen.Grid();
    Colour* background = grid.GetBkgColors();
    if (FHL) {
        std::fill(background, background + 256,
                  static_cast<Colour>(GetConfigInt("ColorBackground", DefaultBackground)));
        // The five class colours must be set first, because the loop after this copies them to the
        // higher attribute values.
        for (int c = 0; c < 5; ++c)
            grid.SetColors(c, static_cast<Colour>(GetConfigInt(
                                  ClassColours[c].key, static_cast<int>(ClassColours[c].colour))));
        // The high bits carry spelling and element starts and must not alter the colour: 0x81, the
        // first character of a tag, is 129, and 129 % 16 = 1 gives it the tag colour.
        for (int a = 16; a < 256; ++a)
            grid.SetColors(a, grid.GetColors(a % 16));
    } else {
        // Plain text: the colours of a new editor, also after colouring was on.
        std::fill(background, background + 256, ColourWhite);
        for (int a = 0; a < 256; ++a)
            grid.SetColors(a, ColourBlack);
    }
    // Only misspelt words in plain text are underlined.
    for (int a = 0; a < 256; ++a)
        grid.SetAttr(
            a, (a & (html::ClassMask | html::Misspelt)) == html::Misspelt ? StyleWavyUnderline : 0);
    FTI.reset();
}

void HtmlEditorLogic::Build() {
    BuildHtmlAttributes(FBuffer.Data(), FBuffer.Length(), FBuffer.AttrData());
    // The rebuild has cleared the spelling bits, so the whole text waits for a check again, even
    // while checking is off.
    FOrfoPending = true;
    if (FOrfo)
        OrfoUpdate();
    // Must come after the attributes are written, since the tag search reads element starts and
    // classes from them.
    SetTI();
}

bool HtmlEditorLogic::Change(int pos, int count) {
    FLastUpdate = UpdateHtmlAttributes(FBuffer.Data(), FBuffer.Length(), FBuffer.AttrData(), pos,
                                       count, FScratch);
    if (FLastUpdate.needsFullBuild) {
        Build();
        // Build has just read the tag and lowered this flag; raising it again makes the next
        // selection change or alignment command read the tag anew.
        FTIStale = true;
        return true;
    }
    FTIStale = true;
    SetOrfoNoVerify(pos, count);
    return FLastUpdate.changed;
}

// ---------------------------------------------------------------- spelling

void HtmlEditorLogic::VisibleRanges(std::vector<Range>& ranges) const {
    ranges.clear();
    const int length = FEditor.GetTextSize();
    const CellGrid& grid = const_cast<ScreenWindow&>(FScreen).Grid();
    const int cols = grid.Cols();
    const int rows = grid.Rows();
    const int top = std::clamp(FEditor.TopRowPos(), 0, length);
    // With 25 rows of 80 columns this covers 26 * 81 = 2106 characters from the top, cut at the
    // end of the text. The product is taken in long long so that it can't overflow before the cut.
    if (FEditor.GetWordWrap()) {
        // A row holds at most `cols` characters and its line break.
        const long long end = top + static_cast<long long>(rows + 1) * (cols + 1);
        ranges.push_back({top, static_cast<int>(std::min<long long>(end, length))});
        return;
    }
    // One line per row; each character takes at least one column.
    const int leftCol = FEditor.LeftCol();
    int line = top;
    // Runs one row past the full ones, and a negative position from GetNextLine0 ends it early.
    for (int row = 0; row <= rows && line >= 0 && line <= length; ++row) {
        const int lineLength = FEditor.GetLength0(line);
        const int first = leftCol > 0 ? FEditor.GetFPos(line, leftCol) : 0;
        if (first >= 0) {
            // Starts one character early and ends past the right edge: with 80 columns and first =
            // 40 the range is 39 to 121, cut at the line's length. An empty line adds no range.
            const int from = std::max(0, first - 1);
            const int to = std::min(lineLength, from + cols + 2);
            if (to > from)
                ranges.push_back({line + from, line + to});
        }
        line = FEditor.GetNextLine0(line);
    }
}

bool HtmlEditorLogic::OrfoUpdate() {
    if (!FOrfoPending)
        return false;
    try {
        // FOrfoPending stays set here, so a later timer tick tries again once the vocabulary is
        // ready.
        if (!FDictionary->Ready())
            return false;
    } catch (const Exception& e) {
        // The loader could not start: say so once and stop checking here.
        FOrfo = false;
        UserInterface().ShowMessage(UiHost::BoxKind::Error, e.Message());
        return false;
    }
    VisibleRanges(FRanges);
    bool changed = false;
    for (const Range& range : FRanges)
        changed |= CheckSpelling(FBuffer.Data(), FBuffer.Length(), FBuffer.AttrData(), range.from,
                                 range.to, *FDictionary);
    // Words off the screen were not checked, so this remains true while any are left, and the
    // timer picks them up after scrolling.
    FOrfoPending = AnyUnverified(FBuffer.AttrData(), FBuffer.Length());
    return changed;
}

void HtmlEditorLogic::SetOrfoNoVerify(int pos, int count) {
    MarkWordsUnverified(FBuffer.Data(), FBuffer.Length(), FBuffer.AttrData(), pos, count,
                        *FDictionary);
    FOrfoPending = true;
}

void HtmlEditorLogic::OnOrfoTimer() {
    if (FOrfo && FOrfoPending && OrfoUpdate())
        FEditor.PaintText(true);
}

void HtmlEditorLogic::RMouseDown() {
    if (!FOrfo)
        WordToAdd.Clear();
    const int pos = FEditor.GetMousePosition();
    const int length = FBuffer.Length();
    const unsigned char* attr = FBuffer.AttrData();
    if (pos < 0 || pos >= length || !(attr[pos] & html::Misspelt))
        return;
    // Widens to the whole run of marked bytes, as the half-open range [from, to): with 10 to 14
    // marked and a press at 12, from is 10, to is 15 and the word has 5 characters.
    int from = pos;
    while (from > 0 && (attr[from - 1] & html::Misspelt))
        --from;
    int to = pos + 1;
    while (to < length && (attr[to] & html::Misspelt))
        ++to;
    WordToAdd = LString(FBuffer.Data() + from, to - from);
}

void HtmlEditorLogic::SetOrfoEnabled(bool enabled) {
    if (enabled == FOrfo)
        return;
    FOrfo = enabled;
    // Rebuilding clears the old marks when checking goes off, and starts a fresh check when it
    // goes on.
    Build();
}

// -------------------------------------------------------------------- tags

int HtmlEditorLogic::TagStartAtOrBefore(int pos) const {
    const unsigned char* attr = FBuffer.AttrData();
    const int length = FBuffer.Length();
    while (pos >= 0) {
        const int start = HtmlElementStart(attr, length, pos);
        // Text, comments and scripts are stepped over, and so is an unfinished tag, whose first
        // byte has the text class. The caller must pass a position inside a text that isn't empty.
        if (ClassOf(attr[start]) == html::TagClass)
            return start;
        if (start == 0)
            return -1;
        pos = start - 1;
    }
    return -1;
}

int HtmlEditorLogic::FirstNonTextFrom(int pos) const {
    const unsigned char* attr = FBuffer.AttrData();
    const int length = FBuffer.Length();
    while (pos < length && ClassOf(attr[pos]) == html::TextClass) {
        // A run of text is all text: skip it whole. An unfinished tag shows
        // as text but may hold quoted strings.
        int start;
        int size;
        HtmlBlockAt(attr, length, pos, start, size);
        const int end = start + size;
        if (FBuffer.At(start) != '<')
            pos = end;
        else
            while (pos < end && ClassOf(attr[pos]) == html::TextClass)
                ++pos;
    }
    return pos;
}

void HtmlEditorLogic::SetTI() {
    FTI.reset();
    FTIStale = false;
    const int length = FBuffer.Length();
    const int caret = FEditor.GetSelStart();
    if (caret < 0 || caret >= length)
        return;
    int start = TagStartAtOrBefore(caret);
    if (start < 0)
        return;
    // TagInfo counts positions from 1 and the buffer from 0, hence the + 1 here and the - 1
    // wherever tag.Pos is used.
    TagInfo tag(FBuffer.Text(), start + 1);
    if (tag.Name.IsEmpty())
        return;
    if (tag.Name[1] == '/') {
        // In a closing tag the tag before it governs; after one, none does.
        if (caret >= tag.Pos - 1 + tag.Len || start == 0)
            return;
        start = TagStartAtOrBefore(start - 1);
        if (start < 0)
            return;
        tag = TagInfo(FBuffer.Text(), start + 1);
        if (tag.Name.IsEmpty())
            return;
    }
    // For "<P>text</P>" these become 0 and 7, so SelectionChanged skips the search for a caret
    // from 1 to 6.
    FTagStart = start;
    FTagRegionEnd = FirstNonTextFrom(tag.Pos - 1 + tag.Len);
    FTI = std::move(tag);
}

void HtmlEditorLogic::SelectionChanged() {
    const int caret = FEditor.GetSelStart();
    if (FTI && !FTIStale && caret > FTagStart && caret < FTagRegionEnd)
        return;
    SetTI();
    int alignment = -1;
    if (FTI && TakesAlign(*FTI))
        if (const ParamInfo* align = FTI->FindParam("ALIGN"))
            alignment = AlignmentNumber(align->Value);
    UserInterface().SetAlignButtons(alignment);
}

// Selecting and replacing moves the editor's own caret, so the wanted position is carried in
// `caret` and set by the caller after the last edit. A caret inside deleted text falls back to
// pos; behind a replacement it shifts by the difference in length, so replacing 6 characters at 10
// with 8 takes 20 to 22.
void HtmlEditorLogic::ReplaceText(int pos, int count, const LString& text, int& caret) {
    FEditor.SetSelStart(pos);
    FEditor.SetSelLength(count);
    FEditor.SetSelTextBuf(text.View());
    if (text.IsEmpty()) {
        if (caret >= pos + count)
            caret -= count;
        else if (caret > pos)
            caret = pos;
    } else if (pos <= caret) {
        caret = std::max(pos, caret + text.Length() - count);
    }
}

bool HtmlEditorLogic::SetTagAlign(const LString& value) {
    if (FTIStale)
        SetTI();
    if (!FTI || FEditor.GetSelLength() != 0 || !TakesAlign(*FTI)) {
        WrapSelectionInDivision(value);
        return true;
    }
    // The edits move the caret and read the tag again: work on a copy.
    const TagInfo tag = *FTI;
    int caret = FEditor.GetSelStart();
    FEditor.BeginUpdate();
    const LString quoted = "\"" + value + "\"";
    if (const ParamInfo* align = tag.FindParam("ALIGN")) {
        const int name = align->NamePos - 1;
        if (value.IsEmpty()) {
            // The blank before the name goes with the attribute.
            const int end =
                align->ValuePos > 0 ? align->ValuePos - 1 + align->ValueLen : name + align->NameLen;
            ReplaceText(name - 1, end - (name - 1), LString(), caret);
        } else if (align->ValuePos > 0) {
            ReplaceText(align->ValuePos - 1, align->ValueLen, quoted, caret);
        } else {
            // ALIGN written without a value gets one.
            ReplaceText(name + align->NameLen, 0, "=" + quoted, caret);
        }
    } else if (!value.IsEmpty()) {
        // The offset of the tag's last character, its ">": 2 for a <P> at the start of the text,
        // so the attribute lands just before it.
        const int closing = tag.Pos - 1 + tag.Len - 1;
        ReplaceText(closing, 0, " ALIGN=" + quoted, caret);
    }
    FEditor.SetSelStart(caret);
    FEditor.EndUpdate();
    return true;
}

void HtmlEditorLogic::WrapSelectionInDivision(const LString& value) {
    const int anchor = FEditor.GetSelStart();
    const int caret = FEditor.GetCaret();
    // The selection may have been made in either direction, so its ends are put in order first.
    const int from = std::min(anchor, caret);
    const int to = std::max(anchor, caret);
    const int length = FBuffer.Length();
    const LString opening = "<DIV ALIGN=\"" + value + "\">";
    LString text;
    const bool lineBefore = from > 0 && FBuffer.At(from - 1) != '\n';
    if (lineBefore)
        text += '\n';
    text += opening;
    text += FEditor.GetSelText();
    text += "</DIV>";
    if (to < length && FBuffer.At(to) != '\n')
        text += '\n';
    TagCase(text, UserInterface().TagCaseUpper());
    FEditor.BeginUpdate();
    FEditor.SetSelTextBuf(text.View());
    // Puts the caret right behind the opening tag: from = 20 in mid-line with CENTER gives 20 + 1
    // + 20 = 41. The length was taken before TagCase ran, so this relies on TagCase not changing
    // it.
    FEditor.SetSelStart(from + (lineBefore ? 1 : 0) + opening.Length());
    FEditor.EndUpdate();
}

// -------------------------------------------------------------------- keys

bool HtmlEditorLogic::ClaimsKey(int key, unsigned shift) const {
    // Ctrl together with Alt is turned down; Windows reports AltGr that way, so characters typed
    // with it pass through.
    return (shift & ssCtrl) && !(shift & ssAlt) && (key == vk::OemMinus || key == vk::OemPlus);
}

void HtmlEditorLogic::KeyDown(int& key) {
    if (!ClaimsKey(key, FEditor.GetShiftState()))
        return;
    const LString open = key == vk::OemMinus ? "<" : "</";
    const int anchor = FEditor.GetSelStart();
    const int length = FEditor.GetSelLength();
    const LString selected = FEditor.GetSelText();
    FEditor.BeginUpdate();
    FEditor.SetSelTextBuf((open + selected + ">").View());
    // Selects the same text again inside the brackets: "B" at 10 becomes "<B>" with the selection
    // at 11, or "</B>" with it at 12. With nothing selected the caret ends up between the
    // brackets.
    FEditor.SetSelStart(anchor + open.Length());
    FEditor.SetSelLength(length);
    FEditor.EndUpdate();
    key = 0;
}

} // namespace editor
