#pragma once

#include "base/LString.h"

// A form, control or menu item as localisation sees it. The desktop program
// implements it over its widgets (the component name is the objectName);
// children are the child controls in child order, the tab sheets of a page
// control, the buttons of a tool bar, or the items of a menu.
class LocalizableControl {
public:
    virtual ~LocalizableControl() = default;

    virtual LString Name() const = 0;
    virtual LString Caption() const = 0;
    virtual void SetCaption(const LString& text) = 0;
    virtual LString Hint() const = 0;
    virtual void SetHint(const LString& text) = 0;

    virtual int ChildCount() const = 0;
    virtual LocalizableControl& Child(int index) = 0;

    // The item texts of a radio group; none for other controls.
    virtual int ItemCount() const { return 0; }
    virtual LString ItemText(int index) const { return LString(); }
    virtual void SetItemText(int index, const LString& text) {}
};

// A numeric caption, then a numeric hint (optional "-" and digits), become
// Mes of that number; other texts stay.
void LocalizeForm(LocalizableControl& form);
// The direct children by the first three characters of their names:
// Btn, Lbl, Chb, Rdo: caption looked up; Grp, Pnl: caption looked up, then
// their children; Pgs: LocalizePages; Grd: caption and every item looked up.
// Others (edit fields, lists, tool bars) keep their texts.
void LocalizeControls(LocalizableControl& parent);
// Each tab sheet: caption and hint looked up, then LocalizeControls on it.
void LocalizePages(LocalizableControl& pages);

// The text a menu item stores when its caption is set to `text`: MesName of
// it when it begins with "MlM", else the text itself.
LString MenuCaption(const LString& text);
// Every assignment of a menu-item caption goes through this; the item is
// changed (and refreshed) only when the stored caption differs.
void SetMenuCaption(LocalizableControl& item, const LString& text);
// Caption and hint of the item looked up, then its sub-items, recursively.
void LocalizeMenuItem(LocalizableControl& item);
// LocalizeMenuItem on every top item.
void LocalizeMenu(LocalizableControl& menu);

// Each button's hint becomes MesName of it with every "&" removed (unless
// that is empty).
void LocalizeToolBar(LocalizableControl& toolBar);
