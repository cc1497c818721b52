/*
 * Checks how forms, controls, menus and tool bars get their texts from the message file.
 * FakeControl stands in for real controls: it is a tree of names, captions, hints and items that
 * the localizing functions read and change through LocalizableControl. LocalizeForm handles the
 * form's own caption and hint, and LocalizeControls goes through its children, choosing by name
 * prefix what to translate. A key without a message leaves the designed text as it is, except that
 * a number becomes "Mes#" and the number.
 */
#include "common/Localize.h"
#include "tests/common/ProgramFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A control tree for the tests; counts caption assignments.
class FakeControl : public LocalizableControl {
public:
    FakeControl(std::string name, std::string caption, std::string hint = std::string())
        : FName(std::move(name)), FCaption(std::move(caption)), FHint(std::move(hint)) {}

    // Returns the new child so that a test can nest further controls in it. Children are held by
    // pointer, so the reference stays valid when FChildren grows.
    FakeControl& Add(std::string name, std::string caption, std::string hint = std::string()) {
        FChildren.push_back(
            std::make_unique<FakeControl>(std::move(name), std::move(caption), std::move(hint)));
        return *FChildren.back();
    }
    FakeControl& operator[](int index) { return *FChildren[index]; }

    LString Name() const override { return LString(FName); }
    LString Caption() const override { return LString(FCaption); }
    void SetCaption(const LString& text) override {
        FCaption = text.ToStdString();
        // Counts each assignment, even of an equal text, so a test can tell a skipped refresh from
        // a repeated one.
        ++captionWrites;
    }
    LString Hint() const override { return LString(FHint); }
    void SetHint(const LString& text) override { FHint = text.ToStdString(); }
    int ChildCount() const override { return static_cast<int>(FChildren.size()); }
    // Hands out the child itself, not a copy, so changes made during localization show up in the
    // test's tree.
    LocalizableControl& Child(int index) override { return *FChildren[index]; }
    int ItemCount() const override { return static_cast<int>(items.size()); }
    LString ItemText(int index) const override { return LString(items[index]); }
    void SetItemText(int index, const LString& text) override { items[index] = text.ToStdString(); }

    const std::string& caption() const { return FCaption; }
    const std::string& hint() const { return FHint; }
    std::vector<std::string> items;
    int captionWrites = 0;

private:
    std::string FName, FCaption, FHint;
    std::vector<std::unique_ptr<FakeControl>> FChildren;
};

class LocalizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "Lib" has a message so that a control wrongly translated would show "translated?".
        // "Empty" has a key but no text, for the fallback to the key.
        program.LoadMessageFile("12=Options\r\n13=Options of the program\r\n"
                                "BtnCancel=Cancel\r\nOrfo=Check spelling\r\n"
                                "OptionsCommon=General\r\nHintCommon=General settings\r\n"
                                "Lib=translated?\r\nEditors=Editors\r\nSaveStyle=Line ends\r\n"
                                "PC=Windows\r\nUnix=Unix\r\nMlMExit=E&xit\r\nMlMFile=&File\r\n"
                                "HintExit=Leave the program\r\nHintOpen=&Open project\r\n"
                                "Empty=\r\n");
    }
    ProgramFolder program;
};

TEST_F(LocalizeTest, FormsTranslateNumericCaptionsAndHintsOnly) {
    FakeControl form("FormOptions", "12", "13");
    LocalizeForm(form);
    EXPECT_EQ(form.caption(), "Options");
    EXPECT_EQ(form.hint(), "Options of the program");

    // "BtnCancel" is a known key, yet a form's caption is looked up by number only. "-5" counts as
    // a number and gets the fallback text, as no such message exists.
    FakeControl named("FormX", "BtnCancel", "-5");
    LocalizeForm(named);
    EXPECT_EQ(named.caption(), "BtnCancel");
    EXPECT_EQ(named.hint(), "Mes#-5");
    // A plus sign or a trailing letter makes the text no number, so both stay as they are.
    FakeControl odd("FormY", "+12", "12a");
    LocalizeForm(odd);
    EXPECT_EQ(odd.caption(), "+12");
    EXPECT_EQ(odd.hint(), "12a");
}

TEST_F(LocalizeTest, ChildrenAreTranslatedByTheirNamePrefix) {
    FakeControl form("FormOptions", "12");
    form.Add("BtnCancel", "BtnCancel", "BtnCancel");
    form.Add("BtnHelp", "BtnHelp");
    form.Add("ChbOrfo", "Orfo");
    // The caption is a known key, but the name has none of the translated prefixes. LblLib on the
    // next line has the same caption and is translated.
    form.Add("Lib", "Lib");
    form.Add("LblLib", "Lib");
    form.Add("RdoUnix", "Unix");
    form.Add("btnLower", "BtnCancel");
    FakeControl& group = form.Add("GrpEditors", "Editors");
    group.Add("ChbInner", "Orfo");
    FakeControl& radios = form.Add("GrdSaveStyle", "SaveStyle");
    // Items are looked up as whole texts: "PC" has a message, "PC (\r\n)" does not and stays.
    radios.items = {"PC", "Unix", "PC (\\r\\n)"};
    FakeControl& panel = form.Add("PnlBottom", "Empty");
    panel.Add("BtnInPanel", "BtnCancel");
    // Edt is not a container prefix, so neither this control nor the button inside it is touched.
    FakeControl& edit = form.Add("EdtName", "BtnCancel");
    edit.Add("BtnInsideEdit", "BtnCancel");

    LocalizeControls(form);
    EXPECT_EQ(form.caption(), "12"); // the form's own caption is LocalizeForm's job
    EXPECT_EQ(form[0].caption(), "Cancel");
    EXPECT_EQ(form[0].hint(), "BtnCancel");  // hints of plain controls stay
    EXPECT_EQ(form[1].caption(), "BtnHelp"); // no such key: stays as designed
    EXPECT_EQ(form[2].caption(), "Check spelling");
    EXPECT_EQ(form[3].caption(), "Lib"); // an edit field keeps its text
    EXPECT_EQ(form[4].caption(), "translated?");
    EXPECT_EQ(form[5].caption(), "Unix");
    EXPECT_EQ(form[6].caption(), "BtnCancel"); // prefixes are case-sensitive
    EXPECT_EQ(group.caption(), "Editors");
    EXPECT_EQ(group[0].caption(), "Check spelling");
    EXPECT_EQ(radios.caption(), "Line ends");
    EXPECT_EQ(radios.items, (std::vector<std::string>{"Windows", "Unix", "PC (\\r\\n)"}));
    EXPECT_EQ(panel.caption(), "Empty"); // an empty message falls back to the key
    EXPECT_EQ(panel[0].caption(), "Cancel");
    EXPECT_EQ(edit[0].caption(), "BtnCancel"); // no recursion into other controls
}

TEST_F(LocalizeTest, PageControlsTranslateSheetsAndTheirControls) {
    FakeControl form("FormOptions", "12");
    FakeControl& pages = form.Add("PgsOptions", "");
    // A sheet's hint is looked up by key like its caption, whereas the hints of plain controls
    // stay.
    FakeControl& sheet = pages.Add("TabCommon", "OptionsCommon", "HintCommon");
    sheet.Add("ChbOrfo", "Orfo");
    // A group on a sheet is entered in turn, so the button two levels below the sheet is
    // translated too.
    FakeControl& group = sheet.Add("GrpEditors", "Editors");
    group.Add("BtnCancel", "BtnCancel");
    pages.Add("TabOther", "Unknown", "");
    LocalizeControls(form);
    EXPECT_EQ(sheet.caption(), "General");
    EXPECT_EQ(sheet.hint(), "General settings");
    EXPECT_EQ(sheet[0].caption(), "Check spelling");
    EXPECT_EQ(group[0].caption(), "Cancel");
    EXPECT_EQ(pages[1].caption(), "Unknown");
    EXPECT_EQ(pages[1].hint(), "");
}

TEST_F(LocalizeTest, MenuCaptionsBeginningWithMlMAreLookedUpOnEveryAssignment) {
    FakeControl item("ItemExit", "");
    SetMenuCaption(item, "MlMExit");
    EXPECT_EQ(item.caption(), "E&xit");
    SetMenuCaption(item, "Plain text");
    EXPECT_EQ(item.caption(), "Plain text");
    // Without a message the key itself becomes the caption. That is the third write, and repeating
    // it below adds none because the text is the same.
    SetMenuCaption(item, "MlMUnknown");
    EXPECT_EQ(item.caption(), "MlMUnknown");
    EXPECT_EQ(item.captionWrites, 3);
    SetMenuCaption(item, "MlMUnknown"); // unchanged: no refresh
    EXPECT_EQ(item.captionWrites, 3);
    // The prefix is case-sensitive, so "mlm" marks plain text.
    EXPECT_EQ(MenuCaption("mlmExit"), "mlmExit");
}

TEST_F(LocalizeTest, MenusTranslateEveryItemRecursively) {
    FakeControl menu("MainMenu", "");
    FakeControl& file = menu.Add("MenuFile", "MlMFile");
    FakeControl& exit = file.Add("ItemExit", "MlMExit", "HintExit");
    // The key lacks the MlM prefix, and LocalizeMenu still looks it up. "Nothing" has no message,
    // so that hint stays.
    FakeControl& deep = exit.Add("ItemDeep", "BtnCancel", "Nothing");
    LocalizeMenu(menu);
    EXPECT_EQ(file.caption(), "&File");
    EXPECT_EQ(exit.caption(), "E&xit");
    EXPECT_EQ(exit.hint(), "Leave the program");
    EXPECT_EQ(deep.caption(), "Cancel");
    EXPECT_EQ(deep.hint(), "Nothing");
}

TEST_F(LocalizeTest, ToolBarHintsLoseTheirAmpersands) {
    FakeControl bar("BarToolFile", "");
    bar.Add("ButtonOpen", "", "HintOpen");
    // No message matches this hint, but its ampersand goes all the same, leaving the two spaces
    // that stood around it.
    bar.Add("ButtonOther", "", "Some & other");
    bar.Add("ButtonNone", "", "");
    LocalizeToolBar(bar);
    EXPECT_EQ(bar[0].hint(), "Open project");
    EXPECT_EQ(bar[1].hint(), "Some  other");
    EXPECT_EQ(bar[2].hint(), "");
}

} // namespace
