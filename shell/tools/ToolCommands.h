#pragma once

#include "base/LString.h"
#include "common/ToolRun.h"

#include <QObject>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class TFormMain;
class TLivePreview;

// The tools of the Tools menu and the tool bar, View (F9) and View last
// (F10), and the Tools dialog.
class TToolCommands : public QObject {
    Q_OBJECT

public:
    TToolCommands(TFormMain* main, QMenu* tools, QToolBar* bar);

    // Removes the "MenTool" items and "BtnTool" buttons and makes them
    // again from the records.
    void RebuildTools();
    // A click on a tool (n >= 1) or on View (0).
    void Dispatch(int number);
    void View() { Dispatch(0); }
    void ViewLast();
    // The Tools dialog; the menu and buttons are rebuilt afterwards.
    void Configure();

    // The "Live preview" item of the View menu.
    void AddLivePreview(QMenu* view);
    TLivePreview* Preview() const { return FPreview; }

    ToolEnvironment Environment() const;
    const LString& LastViewed() const { return FLastViewed; }

private:
    // View with the preview running: the page's address; false when the
    // source itself is to be viewed.
    bool ViewInPreview(const LString& document);

    TFormMain* FMain;
    QMenu* FTools;
    QToolBar* FBar;
    std::vector<QAction*> FItems;
    LString FLastViewed;
    TLivePreview* FPreview = nullptr;
};

// A 16-bit shortcut value (virtual key in the low byte, Shift 0x2000, Ctrl
// 0x4000, Alt 0x8000) as Qt's key combination (0 for none).
int ShortcutToQtKey(int value);
int QtKeyToShortcut(int key);
