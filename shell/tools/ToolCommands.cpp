/*
 * Turns the stored tool records into menu items and tool bar buttons, and runs them or the viewer
 * on the active document. RebuildTools gives each item its 1-based position in the records, and a
 * click hands that number to Dispatch, which reads the records again; number 0 stands for View.
 * Dispatch remembers the document's name so that ViewLast can repeat the view later. While the
 * live preview runs, both try ViewInPreview before they fall back to RunTool.
 */
#include "shell/tools/ToolCommands.h"

#include "common/FileHelpers.h"
#include "common/Localize.h"
#include "common/Messages.h"
#include "editor/ui/QtText.h"
#include "project/CurrentProject.h"
#include "shell/MainWindow.h"
#include "shell/documents/MText.h"
#include "shell/tools/FormConfTool.h"
#include "shell/tools/LivePreview.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

// Splits the value into its key byte and its modifier bits. 0x4054 has the key 0x54 ('T') and the
// bit 0x4000, giving Ctrl+T; 0x2078 gives Shift+F9, as 0x78 - 0x70 = 8 steps past F1. A key
// outside the listed ranges gives 0 even when modifiers are set.
int ShortcutToQtKey(int value) {
    const int vk = value & 0xFF;
    int key = 0;
    // Digits and capital letters have the same codes on both sides, so they pass through
    // unchanged.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        key = vk;
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key_F1 + (vk - 0x70);
    else if (vk >= 0x60 && vk <= 0x69)
        key = Qt::Key_0 + (vk - 0x60);
    else if (vk == 0x2D)
        key = Qt::Key_Insert;
    else if (vk == 0x2E)
        key = Qt::Key_Delete;
    else
        return 0;
    if (value & 0x2000)
        key |= Qt::SHIFT;
    if (value & 0x4000)
        key |= Qt::CTRL;
    if (value & 0x8000)
        key |= Qt::ALT;
    return key;
}

// The reverse of ShortcutToQtKey, except that the number pad does not survive the round trip: 0x61
// becomes Qt's plain 1 and comes back as 0x31.
int QtKeyToShortcut(int key) {
    const int plain = key & ~static_cast<int>(Qt::KeyboardModifierMask);
    int vk = 0;
    if ((plain >= '0' && plain <= '9') || (plain >= 'A' && plain <= 'Z'))
        vk = plain;
    else if (plain >= Qt::Key_F1 && plain <= Qt::Key_F24)
        vk = 0x70 + (plain - Qt::Key_F1);
    else if (plain == Qt::Key_Insert)
        vk = 0x2D;
    else if (plain == Qt::Key_Delete)
        vk = 0x2E;
    else
        return 0;
    if (key & Qt::SHIFT)
        vk |= 0x2000;
    if (key & Qt::CTRL)
        vk |= 0x4000;
    if (key & Qt::ALT)
        vk |= 0x8000;
    return vk;
}

namespace {

// The button image of a tool without an icon of its own: its number.
QIcon NumberIcon(int number, const QSize& size) {
    QPixmap pixmap(size);
    // A new pixmap has undefined contents, so it has to be filled before the number is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(number));
    return QIcon(pixmap);
}

} // namespace

TToolCommands::TToolCommands(TFormMain* main, QMenu* tools, QToolBar* bar)
    : QObject(main), FMain(main), FTools(tools), FBar(bar) {}

// The callbacks that capture this object must not be used after it is gone.
ToolEnvironment TToolCommands::Environment() const {
    ToolEnvironment environment;
    environment.ProjectFolder = Project::GetFolder();
    if (CurrentProject())
        environment.DestFolder = Project::GetDestFolder();
    // Without a project there is nothing to compile into, so the source itself is viewed.
    environment.ViewWithoutCompiling = FMain->ViewWithoutCompiling() || !CurrentProject();
    environment.SaveAll = [this] { FMain->SaveAll(); };
    environment.Compile = [this](const LString& document) {
        return FMain->CompileFileOf(document);
    };
    environment.OutputName = [](const LString& document) {
        return CurrentProject() ? Project::GetOutputName(document) : document;
    };
    environment.OpenAssociated = [](const LString& target, const LString& folder) {
        OpenWithAssociatedProgram(target, folder);
    };
    environment.Poll = [] { UserInterface().ProcessEvents(); };
    return environment;
}

void TToolCommands::RebuildTools() {
    for (QAction* item : FItems) {
        FTools->removeAction(item);
        if (FBar)
            FBar->removeAction(item);
        // Deletion waits for the event loop, so an item whose signal is still being delivered
        // stays valid until then.
        item->deleteLater();
    }
    FItems.clear();
    const std::vector<ToolRecord> tools = ReadTools();
    QAction* after = FMain->Action("MlMPViewLast");
    const QList<QAction*> barActions = FBar ? FBar->actions() : QList<QAction*>();
    // Buttons go right after the anchor action: at index 2 it gives position 3. An anchor that is
    // not on the bar has index -1 and gives 0, the front; without an anchor they go to the end.
    int position = after ? barActions.indexOf(after) + 1 : static_cast<int>(barActions.size());
    for (size_t i = 0; i < tools.size(); ++i) {
        const ToolRecord& tool = tools[i];
        const int number = static_cast<int>(i) + 1;
        auto* item = new QAction(ToQString(tool.Description), this);
        item->setObjectName(QStringLiteral("MenTool%1").arg(number));
        item->setToolTip(ToQString(tool.Description));
        if (const int key = ShortcutToQtKey(tool.HotKey))
            item->setShortcut(QKeySequence(key));
        // The number is captured by value. Exceptions are caught here because Qt does not support
        // throwing out of a slot.
        connect(item, &QAction::triggered, this, [this, number] {
            try {
                Dispatch(number);
            } catch (const Exception& error) {
                UserInterface().ShowMessage(UiHost::BoxKind::Error, error.Message());
            }
        });
        // Kind 0 stays enabled; kind 1 follows the editor commands, kind 2
        // the view commands of the active document.
        if (tool.Kind != ToolRecord::NoFile) {
            QAction* leader =
                FMain->Action(tool.Kind == ToolRecord::SourceFile ? "MlMSelectAll" : "MlMPView");
            // Stays disabled if the leading action does not exist. Otherwise the item copies its
            // state now and on each change, and the connection ends with the item.
            item->setEnabled(false);
            if (leader) {
                item->setEnabled(leader->isEnabled());
                connect(leader, &QAction::changed, item,
                        [item, leader] { item->setEnabled(leader->isEnabled()); });
            }
        }
        FTools->addAction(item);
        if (tool.Button && FBar) {
            const QString program = ToQString(ExpandPlaceholders(
                tool.Program.IsEmpty() ? tool.StartFolder : tool.Program, NoFileArguments()));
            // The last part of the program's path serves as the theme icon's name: "/usr/bin/gimp"
            // looks up "gimp".
            QIcon icon = QIcon::fromTheme(program.section('/', -1));
            item->setIcon(icon.isNull() ? NumberIcon(number, FBar->iconSize()) : icon);
            // Read again for each button because every insertion shifts the later ones. A position
            // past the end passes null, which appends.
            const QList<QAction*> now = FBar->actions();
            FBar->insertAction(position < now.size() ? now[position] : nullptr, item);
            ++position;
        }
        FItems.push_back(item);
    }
}

void TToolCommands::Dispatch(int number) {
    const std::vector<ToolRecord> tools = ReadTools();
    // The range test keeps View's 0 from indexing the records at -1. A tool of this kind needs no
    // open document and leaves the last viewed name alone.
    if (number >= 1 && number <= static_cast<int>(tools.size()) &&
        tools[static_cast<size_t>(number - 1)].Kind == ToolRecord::NoFile) {
        RunToolWithoutDocument(tools[static_cast<size_t>(number - 1)], Environment());
        return;
    }
    MText* document = FMain->ActiveDocument();
    if (!document)
        return;
    FLastViewed = document->FileName;
    if (QAction* last = FMain->Action("MlMPViewLast"))
        last->setEnabled(true);
    // The preview takes over View only; numbered tools still go through RunTool.
    if (number == 0 && FPreview && FPreview->Running() && ViewInPreview(FLastViewed))
        return;
    RunTool(tools, number, FLastViewed, Environment());
}

// Uses the remembered name, so it works without an active document.
void TToolCommands::ViewLast() {
    if (FLastViewed.IsEmpty())
        return;
    if (FPreview && FPreview->Running() && ViewInPreview(FLastViewed))
        return;
    RunTool(ReadTools(), 0, FLastViewed, Environment());
}

// Returns true even when the compile yields no output: the request is then finished, and the
// caller must not compile a second time through RunTool.
bool TToolCommands::ViewInPreview(const LString& document) {
    if (FMain->ViewWithoutCompiling())
        return false;
    const LString output = FMain->CompileFileOf(document);
    if (!output.IsEmpty())
        OpenWithAssociatedProgram(FPreview->UrlOf(output), Project::GetDestFolder());
    return true;
}

void TToolCommands::AddLivePreview(QMenu* view) {
    FPreview = new TLivePreview(FMain);
    auto* item = new QAction(ToQString(MenuCaption("MlMVLivePreview")), this);
    item->setObjectName("MlMVLivePreview");
    item->setCheckable(true);
    item->setProperty("helpContext", 1800);
    view->addAction(item);
    // Unchecking the item from inside this handler emits toggled again, so the nested call with
    // false runs Stop.
    connect(item, &QAction::toggled, this, [this, item](bool on) {
        try {
            if (!on) {
                FPreview->Stop();
                return;
            }
            if (!FPreview->Start()) {
                item->setChecked(false);
                return;
            }
            MText* document = FMain->ActiveDocument();
            const LString output =
                document ? Project::GetOutputName(document->FileName) : LString();
            // With no active document the output name is empty and the address is the server's
            // root.
            OpenWithAssociatedProgram(FPreview->UrlOf(output), Project::GetDestFolder());
        } catch (const Exception& error) {
            FPreview->Stop();
            item->setChecked(false);
            UserInterface().ShowMessage(UiHost::BoxKind::Error, error.Message());
        }
    });
}

void TToolCommands::Configure() {
    TFormConfTool dialog(FMain);
    dialog.Execute();
    // Runs however the dialog was closed.
    RebuildTools();
}
