/*
 * Tests the highlighting hooks through a small subclass that colours digits and records its calls.
 * Edits reach the insert, delete or replace hook with the changed range, the hook writes
 * attributes into the buffer, and the grid takes them over for painting. Switching highlighting
 * off bypasses the hooks, and switching it on again rebuilds the whole text.
 */
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace editor_test;

// A highlighter in the style subclasses use: digits get attribute 5, and
// every hook call is recorded.
class DigitEditor : public HeadlessEditor {
public:
    // During the base constructor a virtual call cannot reach this class's override, so HL_Init is
    // called again here.
    DigitEditor() : HeadlessEditor(40, 10) { HL_Init(); }

    std::vector<std::string> calls;
    // Returned by the three edit hooks; true says that the change also affected text outside the
    // edited range.
    bool reportOutside = false;

protected:
    void HL_Init() override { calls.push_back("init"); }
    void HL_Build() override {
        calls.push_back("build");
        Colour(0, GetTextSize());
    }
    // The colouring reads the characters at pos, so the new text must already be in the buffer
    // when this runs.
    bool HL_Insert(int pos, int count) override {
        calls.push_back("insert " + std::to_string(pos) + " " + std::to_string(count));
        Colour(pos, count);
        return reportOutside;
    }
    // Nothing is recoloured: a digit's attribute does not depend on its neighbours.
    bool HL_Delete(int pos, int count) override {
        calls.push_back("delete " + std::to_string(pos) + " " + std::to_string(count));
        return reportOutside;
    }
    bool HL_Replace(int pos, int count) override {
        calls.push_back("replace " + std::to_string(pos) + " " + std::to_string(count));
        Colour(pos, count);
        return reportOutside;
    }

private:
    void Colour(int pos, int count) {
        // Attributes run parallel to the text, one byte for each character at the same offset.
        unsigned char* attr = Buffer().AttrData();
        for (int i = pos; i < pos + count; ++i)
            attr[i] = (GetText()[i] >= '0' && GetText()[i] <= '9') ? 5 : 0;
    }
};

TEST(EditorHooksTest, EditsCallTheHooksWithTheirRanges) {
    DigitEditor edit;
    EXPECT_EQ(edit.calls, std::vector<std::string>{"init"});
    edit.calls.clear();
    Type(edit, "a1");
    EXPECT_EQ(edit.calls, (std::vector<std::string>{"insert 0 1", "insert 1 1"}));
    // The length is given because the first attribute is a zero byte, which would otherwise end
    // the string.
    EXPECT_EQ(edit.Attributes(), LString("\0\5", 2));
    edit.calls.clear();
    Type(edit, "\b");
    EXPECT_EQ(edit.calls, std::vector<std::string>{"delete 1 1"});
    edit.SetSelStart(0);
    edit.SetReplaceMode(true);
    edit.calls.clear();
    Type(edit, "7");
    EXPECT_EQ(edit.calls, std::vector<std::string>{"replace 0 1"});
    EXPECT_EQ(edit.Attributes(), LString("\5", 1));
    edit.calls.clear();
    edit.SelectAll();
    edit.SetSelTextBuf("x9");
    // Replacing a selection arrives as two calls, while overwriting one character arrived as a
    // single replace.
    EXPECT_EQ(edit.calls, (std::vector<std::string>{"delete 0 1", "insert 0 2"}));
}

TEST(EditorHooksTest, GridCellsCarryTheAttributes) {
    DigitEditor edit;
    edit.SetLineNum(false);
    Type(edit, "ab12");
    const unsigned char* attrs = edit.Grid().Attrs();
    EXPECT_EQ(attrs[0], 0);
    EXPECT_EQ(attrs[2], 5);
    EXPECT_EQ(attrs[3], 5);
}

TEST(EditorHooksTest, DisabledHighlightingUsesTheDefaultHooks) {
    DigitEditor edit;
    Type(edit, "1");
    edit.calls.clear();
    edit.SetHLEnabled(false);
    EXPECT_TRUE(edit.calls.empty());
    // Switching off also clears the attribute that the digit already had.
    EXPECT_EQ(edit.Attributes(), LString("\0", 1));
    Type(edit, "2");
    EXPECT_TRUE(edit.calls.empty());
    edit.SetHLEnabled(true);
    EXPECT_EQ(edit.calls, std::vector<std::string>{"build"});
    // The 2 typed while highlighting was off is coloured too, because the build covers the whole
    // text.
    EXPECT_EQ(edit.Attributes(), LString("\5\5", 2));
    edit.calls.clear();
    edit.HL_Rebuild();
    EXPECT_EQ(edit.calls, (std::vector<std::string>{"init", "build"}));
}

TEST(EditorHooksTest, ChangesOutsideTheElementRelayoutTheView) {
    DigitEditor edit;
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "row " + std::to_string(i) + "\n";
    SetText(edit, text);
    edit.SetSelStart(edit.Position(50, 0));
    // With this set, a one-character deletion asks for a new layout of the view instead of an
    // update of its own range.
    edit.reportOutside = true;
    edit.Delete(1, true);
    // The view follows the caret and shows the recoloured text.
    EXPECT_TRUE(edit.PosVisible(edit.GetCaret(), true));
    EXPECT_EQ(edit.TopLine(), edit.PosToLP(edit.TopRowPos()).y);
}

} // namespace
