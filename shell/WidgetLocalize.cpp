/*
 * Presents Qt widgets, menus and tool bars to the localisation code through the LocalizableControl
 * interface, so the tree can be walked without knowledge of Qt classes. The public functions wrap
 * a root object on the stack and pass it on; child adapters are made on demand during the walk.
 * Adapters own their child adapters but not the Qt objects, which must outlive the call.
 */
#include "shell/WidgetLocalize.h"

#include "common/Localize.h"
#include "editor/ui/QtText.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <memory>
#include <vector>

namespace {

// A widget as localisation sees it: caption is the text the widget shows
// (button and label text, group title, window title for a top-level form),
// hint is its tool tip; children are its child widgets, or the pages of a
// tab widget.
class WidgetControl : public LocalizableControl {
public:
    // With `pages` set, the adapter stands for tab number `page`: `widget` then supplies the
    // object name, and caption and hint go to the tab.
    explicit WidgetControl(QWidget* widget, QTabWidget* pages = nullptr, int page = -1)
        : FWidget(widget), FPages(pages), FPage(page) {}

    LString Name() const override { return FromQString(FWidget->objectName()); }
    LString Caption() const override {
        // The tab test comes first because a page's title belongs to the tab widget, whatever
        // class the page itself has. SetCaption follows the same order, so a caption is written
        // back to where it was read.
        if (FPages)
            return FromQString(FPages->tabText(FPage));
        if (auto* button = qobject_cast<QAbstractButton*>(FWidget))
            return FromQString(button->text());
        if (auto* label = qobject_cast<QLabel*>(FWidget))
            return FromQString(label->text());
        if (auto* group = qobject_cast<QGroupBox*>(FWidget))
            return FromQString(group->title());
        if (FWidget->isWindow())
            return FromQString(FWidget->windowTitle());
        // Other widgets, such as panels, report an empty caption, and SetCaption leaves them
        // alone.
        return LString();
    }
    void SetCaption(const LString& text) override {
        const QString value = ToQString(text);
        if (FPages)
            FPages->setTabText(FPage, value);
        else if (auto* button = qobject_cast<QAbstractButton*>(FWidget))
            button->setText(value);
        else if (auto* label = qobject_cast<QLabel*>(FWidget))
            label->setText(value);
        else if (auto* group = qobject_cast<QGroupBox*>(FWidget))
            group->setTitle(value);
        else if (FWidget->isWindow())
            FWidget->setWindowTitle(value);
    }
    LString Hint() const override {
        return FromQString(FPages ? FPages->tabToolTip(FPage) : FWidget->toolTip());
    }
    void SetHint(const LString& text) override {
        if (FPages)
            FPages->setTabToolTip(FPage, ToQString(text));
        else
            FWidget->setToolTip(ToQString(text));
    }
    int ChildCount() const override { return static_cast<int>(Children().size()); }
    // The list is rebuilt on each call, so a returned reference holds only until the next Child
    // call on the same adapter. The index must be below ChildCount, as it is not checked.
    LocalizableControl& Child(int index) override {
        FChildren.clear();
        for (const auto& child : Children())
            FChildren.push_back(child);
        return *FChildren[static_cast<size_t>(index)];
    }

private:
    std::vector<std::shared_ptr<WidgetControl>> Children() const {
        std::vector<std::shared_ptr<WidgetControl>> result;
        QWidget* owner = FPages ? FPages->widget(FPage) : FWidget;
        // A tab widget is described by its pages, since its direct children include Qt's own tab
        // bar and page stack. A page adapter skips this branch and lists what lies on the page.
        if (!FPages)
            if (auto* tabs = qobject_cast<QTabWidget*>(FWidget)) {
                for (int i = 0; i < tabs->count(); ++i)
                    result.push_back(std::make_shared<WidgetControl>(tabs->widget(i), tabs, i));
                return result;
            }
        // Layouts, actions and other objects that are not widgets fail the cast. Child windows are
        // left out because they are separate forms.
        for (QObject* object : owner->children())
            if (auto* widget = qobject_cast<QWidget*>(object))
                if (!widget->isWindow())
                    result.push_back(std::make_shared<WidgetControl>(widget));
        return result;
    }

    QWidget* FWidget;
    QTabWidget* FPages;
    int FPage;
    mutable std::vector<std::shared_ptr<WidgetControl>> FChildren;
};

// A menu item: its text and status tip; children are the actions of its
// sub-menu.
class ActionControl : public LocalizableControl {
public:
    explicit ActionControl(QAction* action) : FAction(action) {}
    LString Name() const override { return FromQString(FAction->objectName()); }
    LString Caption() const override { return FromQString(FAction->text()); }
    void SetCaption(const LString& text) override { FAction->setText(ToQString(text)); }
    // Qt derives a tool tip from the action's text when none was set, so the hint can be non-empty
    // without an explicit tool tip.
    LString Hint() const override { return FromQString(FAction->toolTip()); }
    void SetHint(const LString& text) override { FAction->setToolTip(ToQString(text)); }
    int ChildCount() const override {
        // An action without a sub-menu counts no children. Child relies on this, as it uses the
        // menu pointer without a test.
        return FAction->menu() ? static_cast<int>(FAction->menu()->actions().size()) : 0;
    }
    LocalizableControl& Child(int index) override {
        // Replacing the adapter destroys the previous one, so one child per level is alive at a
        // time.
        FChild = std::make_unique<ActionControl>(FAction->menu()->actions().at(index));
        return *FChild;
    }

private:
    QAction* FAction;
    std::unique_ptr<ActionControl> FChild;
};

// A list of actions as a menu (bar) or a tool bar.
class ActionListControl : public LocalizableControl {
public:
    // Menu bars, menus and tool bars all keep their entries in QWidget::actions(), so one adapter
    // serves the three.
    explicit ActionListControl(QWidget* owner) : FOwner(owner) {}
    LString Name() const override { return FromQString(FOwner->objectName()); }
    // The container has no text of its own to translate; the empty getters and idle setters leave
    // it untouched and let the walk go on to its actions.
    LString Caption() const override { return LString(); }
    void SetCaption(const LString&) override {}
    LString Hint() const override { return LString(); }
    void SetHint(const LString&) override {}
    int ChildCount() const override { return static_cast<int>(FOwner->actions().size()); }
    LocalizableControl& Child(int index) override {
        FChild = std::make_unique<ActionControl>(FOwner->actions().at(index));
        return *FChild;
    }

private:
    QWidget* FOwner;
    std::unique_ptr<ActionControl> FChild;
};

} // namespace

// Controls are matched by object name as they exist at this moment, so call this after the form is
// set up; widgets added later are not covered.
void LocalizeWidget(QWidget* form) {
    WidgetControl control(form);
    LocalizeForm(control);
    LocalizeControls(control);
}

void LocalizeMenuBar(QMenuBar* bar) {
    ActionListControl control(bar);
    LocalizeMenu(control);
}

void LocalizeQMenu(QMenu* menu) {
    ActionListControl control(menu);
    LocalizeMenu(control);
}

void LocalizeQToolBar(QToolBar* bar) {
    ActionListControl control(bar);
    LocalizeToolBar(control);
}
