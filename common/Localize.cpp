/*
 * Replaces the message keys held in captions, hints and item texts with texts from the message
 * store. Forms use numeric keys, while controls, menus and tool bars use names. Groups, panels and
 * tab sheets are walked recursively, with LocalizeControls and LocalizePages calling each other.
 * Because an unknown name comes back from MesName unchanged, text that is not a key survives the
 * walk.
 */
#include "common/Localize.h"

#include "common/Messages.h"

#include <string_view>

namespace {

bool StartsWith(const LString& text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal
    // instead of failing.
    return text.View().substr(0, prefix.size()) == prefix;
}

LString NumberedMessage(const LString& text) {
    return text.IsInt() ? Mes(text.ToInt()) : text;
}

// In menu captions "&" marks the access key; a tool bar hint may share such a text but would show
// the character.
LString WithoutAmpersands(const LString& text) {
    LString result;
    result.Reserve(text.Length());
    for (const char c : text.View())
        if (c != '&')
            result += c;
    return result;
}

void TranslateCaption(LocalizableControl& control) {
    control.SetCaption(MesName(control.Caption()));
}

} // namespace

void LocalizeForm(LocalizableControl& form) {
    const LString caption = form.Caption();
    // Tested here as well as in NumberedMessage, so the setter is not called for a caption that
    // stays as it is.
    if (caption.IsInt())
        form.SetCaption(NumberedMessage(caption));
    const LString hint = form.Hint();
    if (hint.IsInt())
        form.SetHint(NumberedMessage(hint));
}

void LocalizeControls(LocalizableControl& parent) {
    for (int i = 0; i < parent.ChildCount(); ++i) {
        LocalizableControl& child = parent.Child(i);
        // The name prefix selects the treatment, with case respected. A container with another
        // prefix is skipped together with its children.
        const LString name = child.Name();
        if (StartsWith(name, "Btn") || StartsWith(name, "Lbl") || StartsWith(name, "Chb") ||
            StartsWith(name, "Rdo")) {
            TranslateCaption(child);
        } else if (StartsWith(name, "Grp") || StartsWith(name, "Pnl")) {
            TranslateCaption(child);
            LocalizeControls(child);
        } else if (StartsWith(name, "Pgs")) {
            LocalizePages(child);
        } else if (StartsWith(name, "Grd")) {
            TranslateCaption(child);
            // The items of a radio group are texts, not child controls, so they need their own
            // loop.
            for (int k = 0; k < child.ItemCount(); ++k)
                child.SetItemText(k, MesName(child.ItemText(k)));
        }
    }
}

void LocalizePages(LocalizableControl& pages) {
    for (int i = 0; i < pages.ChildCount(); ++i) {
        LocalizableControl& sheet = pages.Child(i);
        TranslateCaption(sheet);
        sheet.SetHint(MesName(sheet.Hint()));
        LocalizeControls(sheet);
    }
}

LString MenuCaption(const LString& text) {
    return StartsWith(text, "MlM") ? MesName(text) : text;
}

void SetMenuCaption(LocalizableControl& item, const LString& text) {
    // The comparison uses the text after lookup. Comparing the raw key would find a difference on
    // each call and set the caption again for nothing.
    const LString stored = MenuCaption(text);
    if (stored != item.Caption())
        item.SetCaption(stored);
}

void LocalizeMenuItem(LocalizableControl& item) {
    // A key without a message comes back from MesName as itself; if it begins with "MlM",
    // MenuCaption looks it up once more with the same result.
    SetMenuCaption(item, MesName(item.Caption()));
    item.SetHint(MesName(item.Hint()));
    for (int i = 0; i < item.ChildCount(); ++i)
        LocalizeMenuItem(item.Child(i));
}

void LocalizeMenu(LocalizableControl& menu) {
    for (int i = 0; i < menu.ChildCount(); ++i)
        LocalizeMenuItem(menu.Child(i));
}

void LocalizeToolBar(LocalizableControl& toolBar) {
    for (int i = 0; i < toolBar.ChildCount(); ++i) {
        LocalizableControl& button = toolBar.Child(i);
        const LString text = MesName(button.Hint());
        // MesName gives an empty text only for an empty hint, so a button without a hint is left
        // untouched.
        if (!text.IsEmpty())
            button.SetHint(WithoutAmpersands(text));
    }
}
