/*
 * Builds the editor's main window and carries out its commands. Menus and tool bars share actions
 * kept by name in FActions; handlers given to AddAction run through Guarded, which turns
 * exceptions into message boxes. Documents are the pages of FTabs, and opening, saving and closing
 * work on them together with the current project. FEngineBusy marks an engine run: while it is
 * set, closing and a second run are refused and modules are not cleared. SetEngineBusy(false) then
 * catches up on what was put off.
 */
#include "shell/MainWindow.h"

#include "Version.h"
#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/Localize.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "editor/DictionaryInstall.h"
#include "editor/Vocabulary.h"
#include "editor/ui/HTMLEdit.h"
#include "editor/ui/LBar.h"
#include "editor/ui/LEdit.h"
#include "editor/ui/QtText.h"
#include "editor/ui/VocabularyNotifier.h"
#include "engine/Engine.h"
#include "engine/FlushTimer.h"
#include "engine/Modules.h"
#include "engine/TableRegistry.h"
#include "html/TagCase.h"
#include "project/CompileProcess.h"
#include "project/CurrentProject.h"
#include "shell/CompileDialog.h"
#include "shell/QtUiHost.h"
#include "shell/WidgetLocalize.h"
#include "shell/console/Console.h"
#include "shell/documents/MText.h"
#include "shell/help/HelpWindow.h"
#include "shell/options/FormOptions.h"
#include "shell/publish/PublishDialogs.h"
#include "shell/tables/TableEditor.h"
#include "shell/tools/ToolCommands.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>

namespace {

QString Text(const char* key) {
    return ToQString(MesName(key));
}

// The theme icon of a command, none when the theme lacks it (the button
// then shows its text).
struct IconName {
    const char* action;
    const char* icon;
};
// The first name must equal the one given to AddAction. An action without an entry works all the
// same and is shown as text.
constexpr IconName ThemeIcons[] = {
    {"MlMOpenProject", "folder-open"},
    {"MlMSaveAll", "document-save-all"},
    {"MlMOpenFile", "document-open"},
    {"MlMSave", "document-save"},
    {"MlMCut", "edit-cut"},
    {"MlMCopy", "edit-copy"},
    {"MlMPaste", "edit-paste"},
    {"MlMUndo", "edit-undo"},
    {"MlMRedo", "edit-redo"},
    {"MlMPList", "view-list-details"},
    {"MlMBold", "format-text-bold"},
    {"MlMItalic", "format-text-italic"},
    {"MlMUnderline", "format-text-underline"},
    {"MlMInsImage", "insert-image"},
    {"MlMInsDoc", "insert-text"},
    {"MlMInsURL", "insert-link"},
    {"MlMInsColor", "color-select"},
    {"AlLeft", "format-justify-left"},
    {"AlCenter", "format-justify-center"},
    {"AlRight", "format-justify-right"},
    {"AlJustify", "format-justify-fill"},
    {"MlMOVHere", "document-preview"},
    {"MlMPView", "document-print-preview"},
    {"MlMPViewLast", "go-previous"},
    {"MlMPMake", "system-run"},
    {"MlMPBuild", "view-refresh"},
    {"MlMPCompile", "document-send"},
};

QIcon ThemeIcon(const char* action) {
    // The names are compared by content, since equal literals need not share an address.
    for (const IconName& entry : ThemeIcons)
        if (std::strcmp(entry.action, action) == 0)
            return QIcon::fromTheme(QString::fromLatin1(entry.icon));
    return QIcon();
}

void SetEnabled(const std::vector<QAction*>& actions, bool enabled) {
    for (QAction* action : actions)
        action->setEnabled(enabled);
}

// The tool bars in container order with their configuration keys.
struct BarKeys {
    const char* name;
    // `visible` is the configuration key for showing the bar. `item` names its menu item and also
    // the message used as the bar's window title.
    const char* visible;
    const char* item;
};
constexpr BarKeys Bars[] = {
    {"ToolBarFile", "BarToolFile", "MlMBarFile"},
    {"ToolBarEdit", "BarToolEdit", "MlMBarEdit"},
    {"ToolBarProject", "BarToolProject", "MlMBarProject"},
    {"ToolBarFont", "BarToolFont", "MlMBarFont"},
    {"ToolBarInsert", "BarToolInsert", "MlMBarInsert"},
    {"ToolBarAlign", "BarToolAlign", "MlMBarAlign"},
    {"ToolBarTool", "BarToolTools", "MlMBarViewTools"},
};

// The results list's own height limits.
constexpr int ResultsOpenHeight = 50;
// Also the list's minimum height, so a closed list keeps one pixel and the tests against this
// value tell closed from open.
constexpr int ResultsClosedHeight = 1;

} // namespace

// `tables` may be null, and then no flush timer is made. Otherwise the timer calls it for as long
// as the window lives, so it must outlive the window. The order of the steps counts: menus, tool
// bars and status bar must exist before the Set calls near the end, which use their actions and
// labels unchecked.
TFormMain::TFormMain(FlushTimer* tables, QWidget* parent) : QMainWindow(parent), FTables(tables) {
    setObjectName("TFormMain");
    setWindowTitle(ToQString(ProgramTitle()));
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FPanelTool = new QWidget(central);
    FPanelTool->setObjectName("PanelTool");
    FPanelTool->setFixedHeight(27);
    layout->addWidget(FPanelTool);
    // The tag bar shows the tag panel's groups.
    FTagBar = new TLBar(central);
    FTagBar->setObjectName("LBar");
    FTagBar->SetAutosize(true);
    layout->addWidget(FTagBar);
    FSplitter = new QSplitter(Qt::Vertical, central);
    FSplitter->setObjectName("SplitterMes");
    FTabs = new QTabWidget(FSplitter);
    FTabs->setObjectName("PageControl");
    FTabs->setDocumentMode(true);
    FTabs->setMovable(false);
    FTabs->tabBar()->setExpanding(false);
    FResults = new QListWidget(FSplitter);
    FResults->setObjectName("LBMes");
    FResults->setContextMenuPolicy(Qt::ActionsContextMenu);
    FResults->setMinimumHeight(ResultsClosedHeight);
    // The pages are index 0 and the results index 1; the calls to setSizes and the readers of
    // sizes() rely on this order.
    FSplitter->addWidget(FTabs);
    FSplitter->addWidget(FResults);
    FSplitter->setCollapsible(0, false);
    // Sizes are shares until the window has its own size.
    FSplitter->setSizes({100000, ResultsClosedHeight});
    layout->addWidget(FSplitter, 1);
    setCentralWidget(central);

    // Without a desktop the icon theme is bare; the installed Tango theme
    // gives the freedesktop names their pictures.
    if (QIcon::fromTheme(QStringLiteral("document-open")).isNull()) {
        QIcon::setFallbackThemeName(QStringLiteral("Tango"));
        // The theme itself is replaced only when the fallback did not help, so a desktop theme
        // that has the icons stays in use.
        if (QIcon::fromTheme(QStringLiteral("document-open")).isNull())
            QIcon::setThemeName(QStringLiteral("Tango"));
    }
    // Menus come first because CreateToolBars looks up their actions by name and uses the result
    // without a null test.
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    // Both the menu and the bar are found by name, so this must follow their creation.
    FToolCommands = new TToolCommands(this, findChild<QMenu*>("MlMTools"), ToolBar("ToolBarTool"));
    FToolCommands->RebuildTools();
    FToolCommands->AddLivePreview(findChild<QMenu*>("MlMView"));
    // The help numbers are set before InstallMenuHelp goes over the menu bar.
    Action("MlMOEnvOptions")->setProperty("helpContext", 603);
    Action("MlMTConfigure")->setProperty("helpContext", 605);
    InstallMenuHelp(menuBar());

    connect(FTabs, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
    // A result opens on activation, such as the Enter key, as well as on a single click.
    connect(FResults, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ResultsActivated(FResults->row(item)); });
    connect(FResults, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ResultsActivated(FResults->row(item)); });
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = FSplitter->sizes();
        // A list dragged to less than its open height snaps shut: {400, 30} becomes {429, 1}. A
        // height of 1 lies outside the test, so the new sizes do not set it off again.
        if (sizes.size() == 2 && sizes[1] > ResultsClosedHeight && sizes[1] < ResultsOpenHeight)
            FSplitter->setSizes({sizes[0] + sizes[1] - ResultsClosedHeight, ResultsClosedHeight});
    });
    // While another program was in front, it may have changed the open files, so they are checked
    // on return.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            CheckDocumentsChanged();
    });

    // Pages opened before the vocabulary was loaded are coloured again once it is there.
    FVocabulary = new TVocabularyNotifier(this);
    connect(FVocabulary, &TVocabularyNotifier::VocabularyLoaded, this,
            [this] { RebuildHighlighting(); });

    if (FTables) {
        FFlushTimer = new QTimer(this);
        FFlushTimer->setObjectName("FlushTimer");
        FFlushTimer->setInterval(FlushTimer::IntervalMs);
        connect(FFlushTimer, &QTimer::timeout, this, [this] { FTables->Tick(); });
        FFlushTimer->start();
    }
    // Started by SetStartRequest. The start-up work then runs from the event loop, when the window
    // is complete, and may open dialogs or close the window.
    FTipTimer = new QTimer(this);
    FTipTimer->setObjectName("TipTimer");
    FTipTimer->setInterval(1);
    FTipTimer->setSingleShot(true);
    connect(FTipTimer, &QTimer::timeout, this, [this] { StartUpTick(); });

    FPanelTool->setVisible(GetConfigBool("ViewTagBar", true));
    FReopen.Load();
    RebuildReopenMenu();
    // The state without project or page. CloseTabOnly brings back much the same when the last page
    // goes.
    ProjectCommandsEnabled(false);
    SetFormattingEnabled(false);
    SetInsertionEnabled(false);
    SetViewEnabled(false);
    SetSaveEnabled(false);
    SetUndoState(false, false);
    SetSelectionState(false);
    UpdateSaveState();
    // Without the file there is nothing to open; a successful "MlMDictInstall" enables the command
    // later.
    Action("MlMDictionary")
        ->setEnabled(platform::Exists(platform::JoinPath(ProgramDir(), "Voc.dat")));
    LocalizeMenuBar(menuBar());
    LocalizeQMenu(FTextMenu);
    for (QToolBar* bar : FToolBars)
        LocalizeQToolBar(bar);
    resize(GetConfigInt("WindowWidth", 640), GetConfigInt("WindowHeight", 480));
}

TFormMain::~TFormMain() = default;

// ---------------------------------------------------------------- commands

QAction* TFormMain::AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut,
                              std::function<void()> handler) {
    // The window owns the action. Without a menu it still exists for tool bars, for the text menu
    // or for its shortcut.
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setText(ToQString(MenuCaption(name)));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // An action without a handler shows the "not available" box. Callers that connect a slot of
    // their own must therefore disconnect first, or the box would appear as well.
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    else
        connect(action, &QAction::triggered, this, [this] { NotAvailable(); });
    if (menu)
        menu->addAction(action);
    // A name used again replaces the entry, so of several actions called "MlMToUpper" the lookup
    // finds the last one.
    FActions[name] = action;
    return action;
}

QAction* TFormMain::Action(const char* name) const {
    // Gives null for an unknown name, yet callers such as SetSaveEnabled use the result untested.
    // A name must be registered with AddAction before anything asks for it.
    const auto it = FActions.find(name);
    return it == FActions.end() ? nullptr : it->second;
}

QToolBar* TFormMain::ToolBar(const char* name) const {
    for (QToolBar* bar : FToolBars)
        if (bar->objectName() == QLatin1String(name))
            return bar;
    return nullptr;
}

void TFormMain::NotAvailable() {
    InfoBox(MesName("NotAvailableYet"));
}

void TFormMain::Guarded(const std::function<void()>& command) {
    // Exceptions must not pass through a Qt signal, so commands end here. The two cancel types are
    // listed first and stay silent, because the user has already made the choice; the others are
    // shown with their message. The caller is not told of a failure, so one that needs the outcome
    // sets a variable inside the command, as closeEvent does.
    try {
        command();
    } catch (const EProjectCancel&) {
    } catch (const ESaveCancelled&) {
    } catch (const Exception& error) {
        ErrorBox(error.Message());
    } catch (const std::exception& error) {
        ErrorBox(LString(error.what()));
    }
}

void TFormMain::CreateMenus() {
    // The handler asks for the active page when it is triggered, not when the menu is built, and
    // does nothing without one.
    auto editor = [this](void (editor::EditorCore::*operation)()) {
        return [this, operation] {
            if (MText* document = ActiveDocument())
                (document->Editor->*operation)();
        };
    };
    // Without a parent the menu goes on the menu bar. Menu and menu action get the same object
    // name, so either can be found by it; the constructor looks for "MlMTools" and "MlMView" this
    // way.
    auto submenu = [this](QMenu* parent, const char* name) {
        QMenu* menu = parent ? parent->addMenu(ToQString(MenuCaption(name)))
                             : menuBar()->addMenu(ToQString(MenuCaption(name)));
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        return menu;
    };

    QMenu* file = FFileMenu = submenu(nullptr, "MlMFile");
    QMenu* create = submenu(file, "MlMNew");
    AddAction(create, "MlMNewHTML", {}, [this] { NewPage(); });
    // A name such as "*.rm" is a request for an untitled page, which OpenDocument recognises
    // before it looks for a file.
    AddAction(create, "MlMNewRM", {}, [this] { OpenDocument("*.rm"); });
    AddAction(create, "MlMNewTXT", {}, [this] { OpenDocument("*.txt"); });
    AddAction(create, "MlMNewCSS", {}, [this] { NewStyleSheet(); });
    AddAction(create, "MlMNewZMP", {}, [this] { NewProject(); });
    AddAction(file, "MlMImport", {}, nullptr);
    file->addSeparator();
    AddAction(file, "MlMOpenFile", QKeySequence(Qt::SHIFT | Qt::Key_F5),
              [this] { CommandOpenFile(); });
    AddAction(file, "MlMOpenProject", QKeySequence(Qt::CTRL | Qt::Key_F5),
              [this] { CommandOpenProject(); });
    file->addSeparator();
    AddAction(file, "MlMSave", {}, [this] {
        if (MText* document = ActiveDocument())
            document->Save();
        UpdateSaveState();
    });
    // Save As belongs to the format actions, so SetFormattingEnabled switches it together with the
    // formatting buttons.
    FFormatActions.push_back(AddAction(file, "MlMSaveAs", {}, [this] { CommandSaveAs(); }));
    FProjectActions.push_back(AddAction(file, "MlMSaveProjectAs", {}, [this] {
        // The project is written and the title renewed only when SaveProjectAs reports success.
        // The empty title makes SetTitle show the project's name.
        if (CurrentProject() && CurrentProject()->SaveProjectAs()) {
            CurrentProject()->SaveProject();
            SetTitle(LString());
        }
    }));
    AddAction(file, "MlMSaveAll", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveAll(); });
    file->addSeparator();
    AddAction(file, "MlMClose", QKeySequence(Qt::CTRL | Qt::Key_F4), [this] {
        if (MText* document = ActiveDocument())
            CloseDocument(document);
    });
    AddAction(file, "MlMCloseAll", {}, [this] { CloseAll(); });
    FProjectActions.push_back(AddAction(file, "MlMCloseProject", {}, [this] { CloseProject(); }));
    // The two separators enclose the recently used files; RebuildReopenMenu inserts its items
    // before the second one.
    FReopenBegin = file->addSeparator();
    FReopenBegin->setObjectName("ReOpenBegin");
    FReopenEnd = file->addSeparator();
    FReopenEnd->setObjectName("ReOpenEnd");
    AddAction(file, "MlMExit", QKeySequence(Qt::ALT | Qt::Key_X), [this] { close(); });

    QMenu* edit = submenu(nullptr, "MlMEdit");
    AddAction(edit, "MlMUndo", QKeySequence(Qt::CTRL | Qt::Key_Z),
              editor(&editor::EditorCore::Undo));
    AddAction(edit, "MlMRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
              editor(&editor::EditorCore::Redo));
    edit->addSeparator();
    // Actions in FSelectionActions are enabled only while the active page has a selection;
    // SetSelectionState switches them as one group.
    FSelectionActions.push_back(AddAction(edit, "MlMCut", QKeySequence(Qt::CTRL | Qt::Key_X),
                                          editor(&editor::EditorCore::CutToClipboard)));
    FSelectionActions.push_back(AddAction(edit, "MlMCopy", QKeySequence(Qt::CTRL | Qt::Key_C),
                                          editor(&editor::EditorCore::CopyToClipboard)));
    FEditorActions.push_back(AddAction(edit, "MlMPaste", QKeySequence(Qt::CTRL | Qt::Key_V),
                                       editor(&editor::EditorCore::PasteFromClipboard)));
    FSelectionActions.push_back(AddAction(edit, "MlMDelete", {}, [this] {
        if (MText* document = ActiveDocument())
            document->Editor->ClearSelection();
    }));
    FEditorActions.push_back(AddAction(edit, "MlMSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A),
                                       editor(&editor::EditorCore::SelectAll)));
    edit->addSeparator();
    FEditorActions.push_back(
        AddAction(edit, "MlMSearch", QKeySequence(Qt::CTRL | Qt::Key_F), nullptr));
    FEditorActions.push_back(AddAction(edit, "MlMSearchAgain", QKeySequence(Qt::Key_F3), nullptr));
    AddAction(edit, "MlMSearchInFiles", {}, nullptr);
    FEditorActions.push_back(
        AddAction(edit, "MlMReplace", QKeySequence(Qt::CTRL | Qt::Key_R), nullptr));
    AddAction(edit, "MlMReplaceInFiles", {}, nullptr);
    edit->addSeparator();
    QAction* wrap =
        AddAction(edit, "MlMWordWrap", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), nullptr);
    wrap->setCheckable(true);
    // AddAction has connected the "not available" box, which would otherwise appear on each
    // toggle.
    disconnect(wrap, &QAction::triggered, this, nullptr);
    connect(wrap, &QAction::triggered, this, [this](bool on) {
        if (MText* document = ActiveDocument())
            document->Editor->SetWordWrap(on);
        // The button is made later, in CreateStatusBar, hence the test. Its setChecked does not
        // raise clicked, so menu and button do not call each other in a circle.
        if (FWrapButton)
            FWrapButton->setChecked(on);
    });
    FEditorActions.push_back(wrap);

    QMenu* insert = submenu(nullptr, "MlMInsert");
    FInsertActions.push_back(
        AddAction(insert, "MlMInsImage", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q), nullptr));
    FInsertActions.push_back(
        AddAction(insert, "MlMInsDoc", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), nullptr));
    FInsertActions.push_back(
        AddAction(insert, "MlMInsURL", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), nullptr));
    FInsertActions.push_back(AddAction(insert, "MlMInsColor",
                                       QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
                                       [this] { CommandInsertColor(); }));

    QMenu* selection = submenu(nullptr, "MlMSelection");
    // Makes an upper and a lower item for one kind of conversion. With wholeText the LString
    // functions convert the selection and `convert` is not called, so it may be null there.
    auto caseMenu = [&](const char* name, void (*convert)(LString&, bool), bool wholeText) {
        QMenu* menu = submenu(selection, name);
        for (const bool upper : {true, false}) {
            QAction* action = AddAction(menu, upper ? "MlMToUpper" : "MlMToLower", {},
                                        [this, convert, upper, wholeText] {
                                            MText* document = ActiveDocument();
                                            if (!document)
                                                return;
                                            // The selection is passed back as the middle part with
                                            // nothing before or after it, so only its letters
                                            // change.
                                            LString text = document->SelectedText();
                                            if (wholeText)
                                                text = upper ? text.UpperCase() : text.LowerCase();
                                            else
                                                convert(text, upper);
                                            document->ReplaceSelection(LString(), text, LString());
                                        });
            // Both items come from AddAction under names shared by the three menus. The menu's
            // name makes them distinct, for example "MlMCTagCaseUpper".
            action->setObjectName(QString::fromLatin1(name) + (upper ? "Upper" : "Lower"));
            FSelectionActions.push_back(action);
        }
    };
    caseMenu("MlMCTextCase", &TextCase, false);
    caseMenu("MlMCTagCase", &TagCase, false);
    caseMenu("MlMCAllTextCase", nullptr, true);
    QMenu* align = submenu(selection, "MlMAlign");
    // The order must be that of FAlignActions, since the index picks the button. The buttons are
    // made later in CreateToolBars, so the handler reads the vector only when triggered.
    const char* alignNames[] = {"MlMAlLeft", "MlMAlCenter", "MlMAlRight", "MlMAlJustify"};
    const Qt::Key alignKeys[] = {Qt::Key_L, Qt::Key_E, Qt::Key_T, Qt::Key_J};
    // The items press the alignment buttons.
    for (int i = 0; i < 4; ++i)
        FFormatActions.push_back(
            AddAction(align, alignNames[i], QKeySequence(Qt::CTRL | alignKeys[i]),
                      [this, i] { FAlignActions[static_cast<size_t>(i)]->trigger(); }));

    QMenu* project = submenu(nullptr, "MlMProject");
    // Make and Build share one method and differ only in the flag handed to MakeProject.
    QAction* make =
        AddAction(project, "MlMPMake", QKeySequence(Qt::CTRL | Qt::Key_F9), [this] { Make(true); });
    QAction* build = AddAction(project, "MlMPBuild", QKeySequence(Qt::SHIFT | Qt::Key_F9),
                               [this] { Make(false); });
    QAction* compile =
        AddAction(project, "MlMPCompile", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9),
                  [this] { CompileActive(); });
    FProjectActions.insert(FProjectActions.end(), {make, build, compile});
    project->addSeparator();
    FProjectActions.push_back(AddAction(project, "MlMPList", QKeySequence(Qt::Key_F5),
                                        [this] { CommandProjectWindow(); }));
    FViewActions.push_back(AddAction(project, "MlMPView", QKeySequence(Qt::Key_F9),
                                     [this] { FToolCommands->View(); }));
    AddAction(project, "MlMPViewLast", QKeySequence(Qt::Key_F10), [this] {
        FToolCommands->ViewLast();
    })->setEnabled(false);
    project->addSeparator();
    FProjectActions.push_back(
        AddAction(project, "MlMVerifySite", {}, [this] { CommandVerifySite(); }));
    FProjectActions.push_back(AddAction(project, "MlMPPublish", {}, [this] {
        // The publish command gets Make as a callback, so a run started from there passes the same
        // busy checks as one from the menu.
        RunPublishCommand(this, [this](bool make) { return Make(make); });
    }));
    FProjectActions.push_back(
        AddAction(project, "MlMPOptions", {}, [this] { CommandProjectOptions(); }));

    QMenu* view = submenu(nullptr, "MlMView");
    QMenu* bars = submenu(view, "MlMViewToolBar");
    QAction* all = AddAction(bars, "MlMBarAll", {}, nullptr);
    all->setCheckable(true);
    disconnect(all, &QAction::triggered, this, nullptr);
    bars->addSeparator();
    for (const BarKeys& keys : Bars) {
        QAction* item = AddAction(bars, keys.item, {}, nullptr);
        item->setCheckable(true);
        disconnect(item, &QAction::triggered, this, nullptr);
        // The lambda copies two pointers to string literals, which stay valid for the life of the
        // program.
        const char* key = keys.visible;
        const char* name = keys.name;
        connect(item, &QAction::triggered, this, [this, key, name](bool on) {
            // The choice goes into the configuration in memory at once and reaches the disk with
            // the next SaveConfig.
            if (QToolBar* bar = ToolBar(name))
                bar->setVisible(on);
            SetConfigBool(key, on);
        });
    }
    // The master switch leaves the keys of the single bars alone. If the font bar was off,
    // switching all bars off and on again leaves it off while the others return. The single items
    // are disabled meanwhile, because they would have no visible effect.
    connect(all, &QAction::triggered, this, [this](bool on) {
        for (const BarKeys& keys : Bars) {
            if (QToolBar* bar = ToolBar(keys.name))
                bar->setVisible(on && GetConfigBool(keys.visible, true));
            Action(keys.item)->setEnabled(on);
        }
        SetConfigBool("ControlBar", on);
    });
    QAction* tagBar = AddAction(view, "MlMViewTagBar", {}, nullptr);
    tagBar->setCheckable(true);
    // The same key and default decide in the constructor whether the panel is visible, so check
    // mark and panel agree from the start.
    tagBar->setChecked(GetConfigBool("ViewTagBar", true));
    disconnect(tagBar, &QAction::triggered, this, nullptr);
    connect(tagBar, &QAction::triggered, this, [this](bool on) {
        FPanelTool->setVisible(on);
        SetConfigBool("ViewTagBar", on);
    });
    view->addSeparator();
    AddAction(view, "MlMVConsole", QKeySequence(Qt::Key_F12), [this] {
        ShowConsole();
    })->setProperty("helpContext", 401);
    AddAction(view, "MlMVGEdit", {}, [this] {
        // The table editor is built on first use, with the window as parent, and then shown again
        // with its state kept.
        if (!FTableEditor)
            FTableEditor = new TFormGEdit(this);
        FTableEditor->show();
        FTableEditor->raise();
    })->setProperty("helpContext", 402);

    QMenu* options = submenu(nullptr, "MlMOptions");
    QAction* here = AddAction(options, "MlMOVHere", {}, nullptr);
    here->setCheckable(true);
    here->setChecked(FViewHere);
    disconnect(here, &QAction::triggered, this, nullptr);
    // The active page is activated anew so that it takes up the changed mode; other pages get
    // their turn when their tab is chosen.
    connect(here, &QAction::triggered, this, [this](bool on) {
        FViewHere = on;
        if (MText* document = ActiveDocument())
            document->Activate(true);
    });
    QMenu* tagCase = submenu(options, "MlMTagCase");
    // The group is exclusive, so one of the two items is checked at a time and TagCaseUpper needs
    // to read only the upper one. The choice is written to the configuration in StoreWindowState,
    // not on the click.
    auto* group = new QActionGroup(this);
    QAction* upper = AddAction(tagCase, "MTagCaseUpper", {}, nullptr);
    QAction* lower = AddAction(tagCase, "MTagCaseLower", {}, nullptr);
    upper->setText(ToQString(MenuCaption("MlMUpper")));
    lower->setText(ToQString(MenuCaption("MlMLower")));
    for (QAction* a : {upper, lower}) {
        a->setCheckable(true);
        disconnect(a, &QAction::triggered, this, nullptr);
        group->addAction(a);
    }
    (GetConfigBool("TagCaseUpper", true) ? upper : lower)->setChecked(true);
    options->addSeparator();
    AddAction(options, "MlMOEnvOptions", {}, [this] { OptionsDialog()->Execute(); });
    AddAction(options, "MlMDictionary", {}, [this] { CommandDictionary(); });
    AddAction(options, "MlMDictInstall", {}, [this] {
        // InstallDictionary gets two callbacks, one that asks for the file and one that keeps the
        // window responding during the work. The dictionary command is enabled only after success,
        // since a cancelled choice may leave no dictionary.
        const bool installed = InstallDictionary(
            [] {
                return UserInterface().ChooseFileToOpen(MesName("DictFilter") + " (*.dat)|*.dat", 1,
                                                        LString(), ProgramDir(), LString());
            },
            [] { UserInterface().ProcessEvents(); });
        if (installed)
            Action("MlMDictionary")->setEnabled(true);
    });

    QMenu* tools = submenu(nullptr, "MlMTools");
    AddAction(tools, "MlMTConfigure", {}, [this] { FToolCommands->Configure(); });
    tools->addSeparator();

    // This caption is fixed text, so the menu is made here and not through `submenu`, which looks
    // its caption up.
    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->setObjectName("MenuHelp");
    AddAction(help, "MlMHContents", QKeySequence(Qt::Key_F1), [this] { ShowHelpContents(this); });
    AddAction(help, "MlMHIndex", QKeySequence(Qt::CTRL | Qt::Key_F1),
              [this] { ShowHelpIndex(this); });
    help->addSeparator();
    AddAction(help, "MlMHAbout", {}, [this] { ShowAbout(); });

    // The text pop-up menu of the documents and the results list's one.
    FTextMenu = new QMenu(this);
    FTextMenu->setObjectName("PopupText");
    // The pop-up menu uses the actions of the main menus, so enabling, shortcuts and handlers are
    // the same in both. They must have been added above.
    for (const char* name : {"MlMCut", "MlMCopy", "MlMPaste"})
        FTextMenu->addAction(Action(name));
    FTextMenu->addSeparator();
    for (const char* name : {"MlMInsImage", "MlMInsDoc", "MlMInsURL", "MlMInsColor"})
        FTextMenu->addAction(Action(name));
    FTextMenu->addSeparator();
    FTextMenu->addAction(Action("MlMSave"));
    FTextMenu->addAction(Action("MlMClose"));
    FAddWordSeparator = FTextMenu->addSeparator();
    FAddWordSeparator->setObjectName("AddInVocR");
    FAddWord = AddAction(FTextMenu, "AddInVoc", {}, [this] { AddWordToVocabulary(); });
    // Hidden until ShowTextMenu finds a word to offer.
    FAddWordSeparator->setVisible(false);
    FAddWord->setVisible(false);
    // With no row chosen currentRow is -1, so "next" goes to the first result and "previous" asks
    // for -2, which GoToResult ignores.
    QAction* next = AddAction(nullptr, "MlMGotoNext", QKeySequence(Qt::ALT | Qt::Key_F8),
                              [this] { GoToResult(FResults->currentRow() + 1); });
    QAction* previous = AddAction(nullptr, "MlMGotoPrev", QKeySequence(Qt::ALT | Qt::Key_F7),
                                  [this] { GoToResult(FResults->currentRow() - 1); });
    for (QAction* a : {next, previous}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // These actions are in no menu of the window, and a shortcut works only for an action that
        // some widget holds. Adding them to the list as well makes them its context menu.
        addAction(a);
        FResults->addAction(a);
    }
}

void TFormMain::CreateToolBars() {
    struct Button {
        const char* bar;
        const char* action;
        const char* hint;
    };
    // Buttons appear in this order within their bar. A row with a null action stands for a
    // separator, and its hint is not read.
    const Button buttons[] = {
        {"ToolBarFile", "MlMOpenProject", "HintOpenProject"},
        {"ToolBarFile", "MlMSaveAll", "HintSaveAll"},
        {"ToolBarFile", "MlMOpenFile", "HintOpenFile"},
        {"ToolBarFile", "MlMSave", "HintSaveFile"},
        {"ToolBarEdit", "MlMCut", "HintCut"},
        {"ToolBarEdit", "MlMCopy", "HintCopy"},
        {"ToolBarEdit", "MlMPaste", "HintPaste"},
        {"ToolBarEdit", nullptr, nullptr},
        {"ToolBarEdit", "MlMUndo", "HintUndo"},
        {"ToolBarEdit", "MlMRedo", "HintRedo"},
        {"ToolBarProject", "MlMPList", "HintProjectWindow"},
        {"ToolBarProject", "MlMPMake", "HintMake"},
        {"ToolBarProject", "MlMPBuild", "HintBuild"},
        {"ToolBarProject", "MlMPCompile", "HintCompile"},
        {"ToolBarFont", "MlMBold", "HintBold"},
        {"ToolBarFont", "MlMItalic", "HintItalic"},
        {"ToolBarFont", "MlMUnderline", "HintUnderline"},
        {"ToolBarInsert", "MlMInsImage", "HintIImage"},
        {"ToolBarInsert", "MlMInsDoc", "HintIDoc"},
        {"ToolBarInsert", "MlMInsURL", "HintIUrl"},
        {"ToolBarInsert", "MlMInsColor", "HintIColor"},
        {"ToolBarAlign", "AlLeft", "HintAlLeft"},
        {"ToolBarAlign", "AlCenter", "HintAlCenter"},
        {"ToolBarAlign", "AlRight", "HintAlRight"},
        {"ToolBarAlign", "AlJustify", "HintAlJustify"},
        {"ToolBarTool", "MlMOVHere", "HintCompileDis"},
        {"ToolBarTool", "MlMPView", "HintView"},
        {"ToolBarTool", "MlMPViewLast", "HintViewPrec"},
    };
    // The formatting buttons wrap the selection in tags.
    struct Wrap {
        const char* name;
        const char* before;
        const char* after;
    };
    // These actions have no menu entry. They are made here, ahead of the loop over `buttons`,
    // because that loop finds its actions by name.
    for (const Wrap w : {Wrap{"MlMBold", "<B>", "</B>"}, Wrap{"MlMItalic", "<I>", "</I>"},
                         Wrap{"MlMUnderline", "<U>", "</U>"}}) {
        const LString before = w.before, after = w.after;
        FFormatActions.push_back(AddAction(nullptr, w.name, {}, [this, before, after] {
            if (MText* document = ActiveDocument())
                WrapSelection(before, document->SelectedText(), after);
        }));
    }
    auto* alignGroup = new QActionGroup(this);
    // At most one alignment is pressed, and pressing it again releases it. A plain exclusive group
    // would not let the last one go.
    alignGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const char* alignValues[] = {"LEFT", "CENTER", "RIGHT", "JUSTIFY"};
    const char* alignNames[] = {"AlLeft", "AlCenter", "AlRight", "AlJustify"};
    for (int i = 0; i < 4; ++i) {
        QAction* action = AddAction(nullptr, alignNames[i], {}, nullptr);
        disconnect(action, &QAction::triggered, this, nullptr);
        action->setText(QString::fromLatin1(alignValues[i]));
        action->setCheckable(true);
        alignGroup->addAction(action);
        const LString value = alignValues[i];
        // A released button passes an empty value to SetTagAlign. When the page is no HTML editor
        // or the call fails, the button is let go again, so it does not show an alignment the text
        // lacks.
        connect(action, &QAction::triggered, this, [this, action, value](bool on) {
            auto* html =
                ActiveDocument() ? qobject_cast<THTMLEdit*>(ActiveDocument()->Editor) : nullptr;
            if (!html || !html->SetTagAlign(on ? value : LString()))
                action->setChecked(false);
        });
        // FAlignActions serves the lookups by index, while FFormatActions enables and disables the
        // buttons with the other formatting.
        FAlignActions.push_back(action);
        FFormatActions.push_back(action);
    }
    // A make button beside the project window's.
    for (const BarKeys& keys : Bars) {
        // The object name is more than a label: ToolBar finds the bar by it, and Qt's saveState
        // and restoreState match bars by it. A changed name loses the stored position.
        auto* bar = new QToolBar(this);
        bar->setObjectName(keys.name);
        bar->setWindowTitle(Text(keys.item));
        bar->setIconSize(QSize(22, 22));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        addToolBar(Qt::TopToolBarArea, bar);
        FToolBars.push_back(bar);
    }
    // Runs after all bars and actions exist, since neither lookup is tested for null here.
    for (const Button& b : buttons) {
        QToolBar* bar = ToolBar(b.bar);
        if (!b.action) {
            bar->addSeparator();
            continue;
        }
        QAction* action = Action(b.action);
        const QIcon icon = ThemeIcon(b.action);
        if (!icon.isNull())
            action->setIcon(icon);
        action->setToolTip(ToQString(LString(b.hint)));
        bar->addAction(action);
        // The bar shows icons only, so a button without a picture is set to text by itself. Its
        // widget exists only once the action has been added.
        if (icon.isNull())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // The same rule as in the menu handler: a bar is visible when both the master switch and its
    // own key are on.
    const bool all = GetConfigBool("ControlBar", true);
    Action("MlMBarAll")->setChecked(all);
    for (const BarKeys& keys : Bars) {
        const bool visible = GetConfigBool(keys.visible, true);
        Action(keys.item)->setChecked(visible);
        Action(keys.item)->setEnabled(all);
        ToolBar(keys.name)->setVisible(all && visible);
    }
}

void TFormMain::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    FWrapButton = new QToolButton(bar);
    FWrapButton->setObjectName("BtnWordWrap");
    FWrapButton->setCheckable(true);
    FWrapButton->setAutoRaise(true);
    FWrapButton->setFixedSize(20, 20);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("format-justify-fill"));
    if (icon.isNull())
        FWrapButton->setText(QStringLiteral("W"));
    else
        FWrapButton->setIcon(icon);
    FWrapButton->setToolTip(Text("BtnWordWrap"));
    connect(FWrapButton, &QToolButton::clicked, this, [this](bool on) {
        // Setting the check mark does not trigger the action, so word wrap is set only once, by
        // the lines below.
        Action("MlMWordWrap")->setChecked(on);
        if (MText* document = ActiveDocument())
            document->Editor->SetWordWrap(on);
    });
    bar->addWidget(FWrapButton);
    // Panels count from 1 to 4; slot 0 stays null and the range tests of SetStatusPanel and
    // StatusPanel keep callers away from it.
    FPanels[0] = nullptr;
    for (int i = 1; i < 5; ++i) {
        FPanels[i] = new QLabel(bar);
        FPanels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        FPanels[i]->setMinimumWidth(80);
        bar->addWidget(FPanels[i]);
    }
}

// ------------------------------------------------------ documents: state

void TFormMain::AddDocumentPage(MText* document) {
    const int index = FTabs->addTab(document, QString());
    // Making the page current raises currentChanged, so TabChanged runs before this call returns.
    // For the very first page addTab already does that, which means the page must be ready for
    // Activated before it is added.
    FTabs->setCurrentIndex(index);
}

void TFormMain::SetDocumentCaption(MText* document, const LString& name, bool modified) {
    // A page that is not among the tabs is passed over, so a document may report its caption
    // before it is added or after it is removed.
    const int index = FTabs->indexOf(document);
    if (index < 0)
        return;
    QString caption = ToQString(name);
    if (modified)
        caption += QLatin1String(" *");
    if (FTabs->tabText(index) != caption)
        FTabs->setTabText(index, caption);
}

void TFormMain::SetStatusPanel(int panel, const LString& text) {
    if (panel < 1 || panel > 4)
        return;
    const QString value = ToQString(text);
    // Unchanged text is not set again, which spares the status bar a new layout on frequent
    // updates.
    if (FPanels[panel]->text() != value)
        FPanels[panel]->setText(value);
}

QString TFormMain::StatusPanel(int panel) const {
    return panel >= 1 && panel <= 4 ? FPanels[panel]->text() : QString();
}

void TFormMain::SetSaveEnabled(bool enabled) {
    // "Save" concerns the active page alone, "Save all" the project and all pages, so the second
    // is worked out anew and not copied from `enabled`.
    Action("MlMSave")->setEnabled(enabled);
    UpdateSaveState();
}

void TFormMain::UpdateSaveState() {
    // One modified item is enough: the loop stops at the first, and is not entered when the
    // project itself is modified.
    bool any = Project::IsModified();
    for (int i = 0; i < DocumentCount() && !any; ++i)
        any = Document(i)->IsModified();
    Action("MlMSaveAll")->setEnabled(any);
}

void TFormMain::SetUndoState(bool canUndo, bool canRedo) {
    Action("MlMUndo")->setEnabled(canUndo);
    Action("MlMRedo")->setEnabled(canRedo);
}

void TFormMain::SetSelectionState(bool hasSelection) {
    // Without a page the actions stay off even when the caller reports a selection.
    SetEnabled(FSelectionActions, hasSelection && ActiveDocument());
}

void TFormMain::SetWordWrapState(bool wrap) {
    Action("MlMWordWrap")->setChecked(wrap);
    FWrapButton->setChecked(wrap);
}

void TFormMain::SetFormattingEnabled(bool enabled) {
    SetEnabled(FFormatActions, enabled);
    // Disabled alignment buttons are also released, so none stays pressed for a page it does not
    // describe.
    if (!enabled)
        for (QAction* a : FAlignActions)
            a->setChecked(false);
}

void TFormMain::SetInsertionEnabled(bool enabled) {
    SetEnabled(FInsertActions, enabled);
    // Paste, search and the like need only a page, whatever `enabled` says: a page that takes no
    // insertions can still be edited.
    SetEnabled(FEditorActions, ActiveDocument() != nullptr);
}

void TFormMain::SetViewEnabled(bool enabled) {
    SetEnabled(FViewActions, enabled);
}

void TFormMain::SetTitle(const LString& name) {
    QString title;
    // A given name wins, then the project's name, then the program's. Callers pass an empty string
    // to fall back to the latter two.
    if (!name.IsEmpty())
        title = ToQString(name);
    else if (TProject* project = CurrentProject())
        title = ToQString(project->ProjectName());
    else
        title = ToQString(ProgramTitle());
    if (windowTitle() != title)
        setWindowTitle(title);
}

void TFormMain::ShowTextMenu(const QPoint& globalPosition) {
    // The spelling items when the checker offered a word under the press.
    const LString word = THTMLEdit::WordToAdd();
    FAddWordSeparator->setVisible(!word.IsEmpty());
    FAddWord->setVisible(!word.IsEmpty());
    if (!word.IsEmpty())
        FAddWord->setText(ToQString(FormatMes(75, word)));
    // popup returns at once. The word is therefore not passed along but read again in
    // AddWordToVocabulary when the item is chosen.
    FTextMenu->popup(globalPosition);
}

// The index follows the order left, centre, right, justify; a value outside 0 to 3 releases all
// four. setChecked does not raise triggered, so the text is not touched.
void TFormMain::SetAlignButtons(int alignment) {
    for (int i = 0; i < 4; ++i)
        FAlignActions[static_cast<size_t>(i)]->setChecked(i == alignment);
}

bool TFormMain::TagCaseUpper() const {
    return Action("MTagCaseUpper")->isChecked();
}

void TFormMain::ModuleTextChanged() {
    // Modules may be in use by a run, so they are only marked here and cleared by SetEngineBusy
    // when the run ends.
    if (FEngineBusy)
        FModulesStale = true;
    else
        Engine::ClearModules();
}

// ------------------------------------------------ documents: collection

int TFormMain::DocumentCount() const {
    return FTabs->count();
}

MText* TFormMain::Document(int index) const {
    // An index out of range gives no widget and the cast passes the null on. ActiveDocument relies
    // on this: with no page the current index is -1.
    return qobject_cast<MText*>(FTabs->widget(index));
}

MText* TFormMain::ActiveDocument() const {
    return Document(FTabs->currentIndex());
}

void TFormMain::ActivateDocument(MText* document) {
    FTabs->setCurrentWidget(document);
    document->Editor->setFocus();
}

MText* TFormMain::FindDocument(const LString& path) const {
    // Pages without a file name do not take part, so an empty path cannot match one of them.
    for (int i = 0; i < DocumentCount(); ++i)
        if (!Document(i)->FileName.IsEmpty() && SameDocument(Document(i)->FileName, path))
            return Document(i);
    return nullptr;
}

MText* TFormMain::OpenDocument(const LString& path) {
    // An untitled request makes a new page each time, so it must not reach the search for an open
    // one.
    if (IsUntitledRequest(path))
        return MText::Create(*this, path);
    // A file that is already open is only brought to the front; two editors on one file would
    // overwrite each other's changes.
    if (MText* open = FindDocument(path)) {
        ActivateDocument(open);
        return open;
    }
    // A file of the project folder goes by its project name.
    LString name = path;
    if (CurrentProject() && platform::IsAbsoluteProgramPath(path)) {
        // With the project in C:\Site, C:\Site\pages\a.rm becomes pages\a.rm. A result that starts
        // with ".." or is still absolute lies outside the project folder, and then the full path
        // is kept.
        const LString relative = RelativePath(path, CurrentProject()->GetFolder());
        if (!relative.View().starts_with("..") && !platform::IsAbsoluteProgramPath(relative))
            name = relative;
    }
    return MText::Create(*this, name);
}

void TFormMain::OpenAny(const LString& path) {
    // Tries three ways in turn: a page of the editor, a label of the "%edit" module, and the
    // associated program of the desktop. Only the "not text" error moves an editable file on to
    // the next way; other errors go to the caller.
    if (IsEditableFile(path)) {
        try {
            OpenDocument(path);
            return;
        } catch (const Exception& error) {
            // Bytes that are not text go to the desktop's program below.
            if (error.Message() != NotTextError(DocumentPath(path)).Message())
                throw;
        }
    }
    const LString full = DocumentPath(path);
    CheckRegularFile(full);
    // The text after the last dot, in capitals. Without a dot rfind gives npos, and adding 1 wraps
    // it to 0, so the whole name is taken: "readme" becomes "README".
    const LString extension = LString(platform::ExtractName(path).View().substr(
                                          platform::ExtractName(path).View().rfind('.') + 1))
                                  .UpperCase();
    // While a run holds the engine, the desktop's program opens the file.
    if (!FEngineBusy && platform::Exists(Engine::ModuleFilePath("%edit"))) {
        // A label named like the extension handles files of that type and gets the path as its
        // argument. Without such a label the desktop's program opens the file.
        TCode& module = Engine::GetModule("%edit");
        if (module.FindLabel(extension.View())) {
            // The flag bars closing the project and starting another run while this one polls for
            // events. It is taken back on both ways out; left set, it would block them for good.
            SetEngineBusy(true);
            try {
                Engine::ResetScopes();
                Engine::Run(module, extension, {path}, [] { return UserInterface().PollBreak(); });
            } catch (...) {
                SetEngineBusy(false);
                throw;
            }
            SetEngineBusy(false);
            return;
        }
    }
    int error = 0;
    if (!UserInterface().OpenWithAssociatedProgram(full, Project::GetFolder(), error))
        ErrorBox(52, ShownNativePath(full), LString(error));
}

void TFormMain::OpenByPath(const LString& path) {
    LString name = path;
    const LString folder = platform::ExtractFolder(path);
    // A file of the library folder is opened as "%" plus its name, one of the project's folder by
    // its bare name, others by full path. The library is tested first, so it wins when both
    // folders are the same.
    if (!LibraryFolder().IsEmpty() && EqualNoCase(folder.View(), LibraryFolder().View()))
        name = LString("%") + platform::ExtractName(path);
    else if (EqualNoCase(folder.View(), Project::GetFolder().View()))
        name = platform::ExtractName(path);
    OpenAny(name);
    // The full path is kept, because the short names depend on the folders of the moment. When
    // OpenAny throws, nothing is added.
    AddToReopen(path);
}

void TFormMain::AddToReopen(const LString& path) {
    FReopen.Add(path);
    RebuildReopenMenu();
}

void TFormMain::RebuildReopenMenu() {
    for (QAction* item : FReopenItems)
        delete item;
    FReopenItems.clear();
    const int count = static_cast<int>(FReopen.Items().size());
    // Without items the second separator is hidden, so the menu does not show two in a row.
    FReopenEnd->setVisible(count > 0);
    QAction* before = FReopenEnd;
    // Built from the last item up, each inserted before the one made previously, so the menu reads
    // from 1 downwards. Inserting at the front keeps FReopenItems in the same order.
    for (int k = count; k >= 1; --k) {
        auto* item = new QAction(ToQString(FReopen.Caption(k)), this);
        item->setObjectName(QStringLiteral("Reopen%1").arg(k));
        // The handler keeps its own copy of the path, since numbers in the list shift when another
        // file is added.
        const LString path = FReopen.ItemFor(k);
        connect(item, &QAction::triggered, this, [this, path] {
            Guarded([this, path] {
                const std::string_view name = platform::ExtractName(path).View();
                const size_t dot = name.rfind('.');
                if (dot != std::string_view::npos && EqualNoCase(name.substr(dot + 1), "ZMP")) {
                    // A project is opened only after the current one has closed; a cancelled close
                    // ends the command.
                    if (CloseProject())
                        OpenProject(path);
                } else
                    OpenByPath(path);
            });
        });
        FFileMenu->insertAction(before, item);
        before = item;
        FReopenItems.insert(FReopenItems.begin(), item);
    }
}

// Neither asks nor saves, so callers must have settled unsaved changes before.
void TFormMain::CloseTabOnly(MText* document) {
    FTabs->removeTab(FTabs->indexOf(document));
    // removeTab does not delete the page. The deletion waits for the event loop, because the close
    // may have been started from one of the page's own events.
    document->deleteLater();
    document->hide();
    // With no page left there is no document to set the states, so commands and status panels are
    // reset here.
    if (DocumentCount() == 0) {
        SetTitle(LString());
        SetFormattingEnabled(false);
        SetInsertionEnabled(false);
        SetViewEnabled(false);
        SetSaveEnabled(false);
        SetUndoState(false, false);
        SetSelectionState(false);
        for (int i = 1; i < 5; ++i)
            SetStatusPanel(i, LString());
    }
}

bool TFormMain::CloseDocument(MText* document) {
    TProject* project = CurrentProject();
    // A page of the project is stored without a question; only pages outside it are asked about.
    // Any answer besides yes and no keeps the page open and returns false.
    if (project && project->Contains(document->FileName)) {
        document->StoreState();
    } else if (document->IsModified()) {
        ActivateDocument(document);
        switch (MText::AskSaveChanges(document->FileName)) {
        case MessageBoxFlags::IdYes:
            // A Save that throws skips the closing below, so the text stays on screen.
            document->Save();
            break;
        case MessageBoxFlags::IdNo:
            break;
        default:
            return false;
        }
    }
    CloseTabOnly(document);
    UpdateSaveState();
    return true;
}

bool TFormMain::StoreProjectDocuments() {
    TProject* project = CurrentProject();
    if (!project)
        return true;
    // The project is saved on both sides of the loop: first what was already pending, then any
    // change that storing its pages brings. Failures come as exceptions; the result is true on
    // each path.
    project->SaveIfModified();
    for (int i = 0; i < DocumentCount(); ++i)
        if (project->Contains(Document(i)->FileName))
            Document(i)->StoreState();
    project->SaveIfModified();
    return true;
}

bool TFormMain::SaveAll() {
    // Pages of the project are stored first, and the loop then saves those still modified, which
    // includes pages outside the project.
    StoreProjectDocuments();
    for (int i = 0; i < DocumentCount(); ++i) {
        MText* document = Document(i);
        if (document->IsModified())
            document->Save();
    }
    SetSaveEnabled(false);
    UpdateSaveState();
    return true;
}

bool TFormMain::CloseAll() {
    StoreProjectDocuments();
    TProject* project = CurrentProject();
    // All questions are asked before the first page is closed, so a cancel at the third page
    // leaves every tab in place. Pages already answered with yes have been saved by then.
    for (int i = 0; i < DocumentCount(); ++i) {
        MText* document = Document(i);
        if ((project && project->Contains(document->FileName)) || !document->IsModified())
            continue;
        ActivateDocument(document);
        const int answer = MText::AskSaveChanges(document->FileName);
        if (answer == MessageBoxFlags::IdYes)
            document->Save();
        else if (answer != MessageBoxFlags::IdNo)
            return false;
    }
    // Removing a tab moves the others down, so index 0 is taken until none is left.
    while (DocumentCount() > 0)
        CloseTabOnly(Document(0));
    UpdateSaveState();
    return true;
}

bool TFormMain::CloseProject() {
    // A run still uses the project and its tables, so the close is refused without a message.
    if (FEngineBusy)
        return false;
    TProject* project = CurrentProject();
    if (project) {
        // One question covers the project: it is asked when the project or any open page is
        // modified. Pages outside the project get their own question further down.
        bool anyModified = project->IsModified();
        for (int i = 0; i < DocumentCount() && !anyModified; ++i)
            anyModified = Document(i)->IsModified();
        if (anyModified) {
            const int answer = MText::AskSaveChanges(project->ProjectName());
            if (answer == MessageBoxFlags::IdYes) {
                // Errors are caught here and not left to Guarded, because callers need false to
                // stop what they planned next, such as opening another project or closing the
                // window.
                try {
                    StoreProjectDocuments();
                } catch (const ESaveCancelled&) {
                    return false;
                } catch (const Exception& error) {
                    ErrorBox(error.Message());
                    return false;
                }
            } else if (answer != MessageBoxFlags::IdNo)
                return false;
            else
                project->SetModified(false);
        }
    }
    ClearResults();
    for (int i = 0; i < DocumentCount(); ++i) {
        MText* document = Document(i);
        if ((project && project->Contains(document->FileName)) || !document->IsModified())
            continue;
        // The page is brought to the front so that the user sees which text the question is about.
        ActivateDocument(document);
        const int answer = MText::AskSaveChanges(document->FileName);
        if (answer == MessageBoxFlags::IdYes) {
            try {
                document->Save();
            } catch (const ESaveCancelled&) {
                return false;
            } catch (const Exception& error) {
                ErrorBox(error.Message());
                return false;
            }
        } else if (answer != MessageBoxFlags::IdNo)
            return false;
    }
    while (DocumentCount() > 0)
        CloseTabOnly(Document(0));
    // Tables are closed after the last question, when nothing can stop the close any more, and
    // before the project goes.
    Engine::TableFiles().CloseTables();
    if (project) {
        // The commands are switched off first, since some handlers work on the current project.
        ProjectCommandsEnabled(false);
        CloseCurrentProject();
        FViewHere = true;
        Action("MlMOVHere")->setChecked(true);
    }
    SetTitle(LString());
    UpdateSaveState();
    return true;
}

void TFormMain::OpenProject(const LString& path) {
    Action("MlMSaveAll")->setEnabled(false);
    // The project is built in full before it becomes current. When its constructor throws, the
    // steps below do not run. Callers close the former project first.
    SetCurrentProject(std::make_unique<TProject>(path));
    ClearResults();
    ProjectCommandsEnabled(true);
    FViewHere = false;
    Action("MlMOVHere")->setChecked(false);
    SetTitle(LString());
    AddToReopen(CurrentProject()->FilePath());
}

void TFormMain::ProjectCommandsEnabled(bool enabled) {
    // A run overrules the request; SetEngineBusy enables the commands again when it ends and a
    // project is there.
    SetEnabled(FProjectActions, enabled && !FEngineBusy);
}

void TFormMain::ApplyTabSize() {
    for (int i = 0; i < DocumentCount(); ++i)
        Document(i)->Editor->SetTabSize(GetTabSize());
}

void TFormMain::ApplyEditorFont() {
    for (int i = 0; i < DocumentCount(); ++i)
        Document(i)->Editor->SetEditorFont(GetEditFont(), GetEditFontSize());
}

void TFormMain::RenameDocuments(const LString& oldName, const LString& newName) {
    for (int i = 0; i < DocumentCount(); ++i)
        if (Document(i)->FileName == oldName) {
            Document(i)->FileName = newName;
            SetDocumentCaption(Document(i), platform::ExtractName(newName),
                               Document(i)->IsModified());
        }
}

std::vector<LString> TFormMain::ListDocuments() const {
    std::vector<LString> names;
    for (int i = 0; i < DocumentCount(); ++i)
        names.push_back(Document(i)->FileName);
    return names;
}

LString TFormMain::SelectedText() const {
    return ActiveDocument() ? ActiveDocument()->SelectedText() : LString();
}

void TFormMain::ReplaceSelection(const LString& before, const LString& middle,
                                 const LString& after) {
    if (MText* document = ActiveDocument())
        document->ReplaceSelection(before, middle, after);
}

void TFormMain::WrapSelection(const LString& before, const LString& middle, const LString& after) {
    LString joined = before + middle + after;
    // The case is applied to the joined text, so tags inside the selection follow too, and the
    // result is cut at the old lengths. "<B>", "word" and "</B>" make 11 characters, cut at 1, 4
    // and 8. This holds because changing case keeps the length.
    TagCase(joined, TagCaseUpper());
    ReplaceSelection(joined.SubString(1, before.Length()),
                     joined.SubString(before.Length() + 1, middle.Length()),
                     joined.SubString(before.Length() + middle.Length() + 1,
                                      joined.Length() - before.Length() - middle.Length()));
}

void TFormMain::TabChanged() {
    // There is no document after the last tab has gone, yet the signal still comes.
    if (MText* document = ActiveDocument())
        document->Activated();
    CheckDocumentsChanged();
}

void TFormMain::CheckDocumentsChanged() {
    // The boxes below run their own event loop, and closing one can make the application active
    // again, which calls this method. The flag stops that second pass.
    if (FChecking)
        return;
    FChecking = true;
    for (int i = 0; i < DocumentCount(); ++i) {
        MText* document = Document(i);
        if (document->FileName.IsEmpty())
            continue;
        switch (CheckDocumentFile(document->FullPath(), document->FileState)) {
        case FileCheck::Unchanged:
            break;
        case FileCheck::Vanished:
            WarningBox(FormatMes(MesName("FileVanished"), ShownNativePath(document->FullPath())));
            // The text now exists only in the editor, so the page is marked as modified and can be
            // saved back.
            SetDocumentCaption(document, platform::ExtractName(document->FileName), true);
            if (document == ActiveDocument())
                SetSaveEnabled(true);
            UpdateSaveState();
            break;
        case FileCheck::Changed:
        case FileCheck::Reappeared:
            // The page is reloaded only on a yes. Guarded shows a failed reload and lets the loop
            // go on, so FChecking is reset in the end.
            if (UserInterface().AskYesNo(FormatMes(90, document->FileName), false))
                Guarded([document] { document->Reload(); });
            break;
        }
    }
    FChecking = false;
}

// --------------------------------------------------------------- results

void TFormMain::ShowPosition(const LString& file, int line, int column, int length) {
    Guarded([&] {
        MText* document = OpenDocument(file);
        if (!document)
            return;
        const int position = document->Editor->Position(line, column);
        // A negative position means that the place is not in the text; the page stays open with
        // its selection untouched.
        if (position < 0)
            return;
        // Start before length, because the length counts from the start.
        document->Editor->SetSelStart(position);
        document->Editor->SetSelLength(length);
        raise();
        activateWindow();
    });
}

void TFormMain::AddResult(const UiHost::TPosLength& result) {
    // A result with a file reads like "index.rm(12): text", one without a file is the bare text.
    LString text = result.File.IsEmpty()
                       ? result.Text
                       : result.File + "(" + LString(result.Line) + "): " + result.Text;
    auto* item = new QListWidgetItem(ToQString(text), FResults);
    // The target travels with the item in four roles: file, line, column and length. GoToResult
    // reads them back by the same offsets, so both places must change together.
    item->setData(Qt::UserRole, ToQString(result.File));
    item->setData(Qt::UserRole + 1, result.Line);
    item->setData(Qt::UserRole + 2, result.Column);
    item->setData(Qt::UserRole + 3, result.Length);
}

void TFormMain::ClearResults() {
    FResults->clear();
    const QList<int> sizes = FSplitter->sizes();
    // The sizes are shares, and at 100000 to 1 the list falls to its minimum height whatever the
    // window's size.
    FSplitter->setSizes({std::max(sizes.value(0) + sizes.value(1) - ResultsClosedHeight, 100000),
                         ResultsClosedHeight});
}

int TFormMain::ResultCount() const {
    return FResults->count();
}

void TFormMain::ResultsActivated(int row) {
    GoToResult(row);
}

void TFormMain::GoToResult(int index) {
    // The range test also serves the next and previous commands, which may step past either end.
    if (index < 0 || index >= FResults->count())
        return;
    QList<int> sizes = FSplitter->sizes();
    // A closed list is opened so that the chosen row can be seen: {449, 1} becomes {400, 50}. A
    // list of 16 pixels or more keeps its height.
    if (sizes.value(1) < 16) {
        const int total = sizes.value(0) + sizes.value(1);
        FSplitter->setSizes({total - ResultsOpenHeight, ResultsOpenHeight});
    }
    QListWidgetItem* item = FResults->item(index);
    FResults->setCurrentRow(index);
    const LString file = FromQString(item->data(Qt::UserRole).toString());
    // A result without a file has nowhere to go, so only the window is raised.
    if (file.IsEmpty()) {
        raise();
        return;
    }
    Guarded([&] {
        MText* document = OpenDocument(file);
        if (!document)
            return;
        const int position = document->Editor->Position(item->data(Qt::UserRole + 1).toInt(),
                                                        item->data(Qt::UserRole + 2).toInt());
        if (position < 0)
            return;
        document->Editor->SetSelStart(position);
        document->Editor->SetSelLength(item->data(Qt::UserRole + 3).toInt());
        document->Editor->setFocus();
    });
}

// --------------------------------------------------------------- compile

TFCompile* TFormMain::CompileDialog() {
    // Built on first use and kept for later runs; the window is its parent and destroys it.
    // Console and OptionsDialog work the same way.
    if (!FCompile)
        FCompile = new TFCompile(this);
    return FCompile;
}

TConsole* TFormMain::Console() {
    if (!FConsole)
        FConsole = new TConsole(this);
    return FConsole;
}

void TFormMain::ShowConsole() {
    TConsole* console = Console();
    console->show();
    console->raise();
    console->activateWindow();
    console->SetCommandMode(true);
    console->Editor()->setFocus();
}

void TFormMain::SetEngineBusy(bool busy) {
    // A flag and not a count, so runs must not nest: whoever sets it tests it first, as Make does,
    // or the end of the inner run would release the outer one.
    FEngineBusy = busy;
    if (!busy && FCloseAfterRun) {
        FCloseAfterRun = false;
        // The close goes through the event loop, so the run's callers can return before the window
        // starts to close.
        QTimer::singleShot(0, this, [this] { close(); });
    }
    // The project may not close or move under a run.
    SetEnabled(FProjectActions, !busy && CurrentProject());
    // The module clearing that ModuleTextChanged put off is done now that no run holds the
    // modules.
    if (!busy && FModulesStale) {
        FModulesStale = false;
        Engine::ClearModules();
    }
}

bool TFormMain::Make(bool make) {
    // False stands for a refused run as well as for one that did not succeed, so callers cannot
    // tell the two apart.
    if (FEngineBusy || !CurrentProject())
        return false;
    TCompileProcess process(*CompileDialog());
    SetEngineBusy(true);
    bool result = false;
    try {
        result = process.MakeProject(make);
    } catch (...) {
        // The flag is taken down before the exception goes on; otherwise no later run could start
        // and the window could not close.
        SetEngineBusy(false);
        throw;
    }
    SetEngineBusy(false);
    return result;
}

LString TFormMain::CompileFileOf(const LString& path) {
    // A refused run gives an empty name, and CompileActive then shows nothing.
    if (FEngineBusy || !CurrentProject())
        return LString();
    TCompileProcess process(*CompileDialog());
    SetEngineBusy(true);
    LString output;
    try {
        output = process.CompileFile(path);
    } catch (...) {
        SetEngineBusy(false);
        throw;
    }
    SetEngineBusy(false);
    return output;
}

void TFormMain::RebuildHighlighting() {
    // Only HTML pages have this colouring; for other editors the cast gives null.
    for (int i = 0; i < DocumentCount(); ++i)
        if (auto* html = qobject_cast<THTMLEdit*>(Document(i)->Editor))
            html->HL_Rebuild();
}

TFormOptions* TFormMain::OptionsDialog() {
    if (!FOptions)
        FOptions = new TFormOptions(this);
    return FOptions;
}

void TFormMain::CompileActive() {
    MText* document = ActiveDocument();
    if (FEngineBusy || !CurrentProject() || !document)
        return;
    const LString output = CompileFileOf(document->FileName);
    // The message leaves the status bar after 5000 milliseconds.
    if (!output.IsEmpty())
        statusBar()->showMessage(ToQString(FormatMes(MesName("CompiledTo"), output)), 5000);
}

// -------------------------------------------------------- other commands

void TFormMain::CommandOpenFile() {
    const LString chosen = UserInterface().ChooseFileToOpen(SourceFilter(), 1, LString(),
                                                            Project::GetFolder(), LString());
    if (chosen.IsEmpty())
        return;
    OpenByPath(chosen);
    // Without a project, the folder of the last opened file becomes the default. It is set after
    // the opening, so a file that fails to open does not change it.
    if (!CurrentProject())
        TProject::SetDefaultFolder(platform::ExtractFolder(chosen));
}

void TFormMain::CommandOpenProject() {
    const LString chosen = UserInterface().ChooseFileToOpen(
        "Zimra Project (*.zmp)|*.zmp", 1, LString(), Project::GetFolder(), Mes(70));
    // The file is chosen before anything is closed, so a cancelled choice leaves the current
    // project as it was.
    if (chosen.IsEmpty() || !CloseProject())
        return;
    TProject::SetDefaultFolder(platform::ExtractFolder(chosen));
    OpenProject(chosen);
}

void TFormMain::CommandSaveAs() {
    MText* document = ActiveDocument();
    if (!document || !document->SaveAs())
        return;
    // The name is copied before the page is given up. Closing and opening again builds a new page
    // for the new name, and DocumentPath supplies the full path that OpenByPath compares with its
    // folders.
    const LString name = document->FileName;
    CloseTabOnly(document);
    OpenByPath(DocumentPath(name));
    UpdateSaveState();
}

void TFormMain::CommandInsertColor() {
    unsigned colour = 0;
    if (!ActiveDocument() || !UserInterface().ChooseColor(colour))
        return;
    // Red is in the lowest byte, while HTML wants it first: 0x3366FF gives FF, 66 and 33, so
    // "#FF6633" is inserted.
    const LString hex = LString::Hex(colour & 0xFF, 2) + LString::Hex((colour >> 8) & 0xFF, 2) +
                        LString::Hex((colour >> 16) & 0xFF, 2);
    ReplaceSelection(LString(), LString("#") + hex.UpperCase(), LString());
}

void TFormMain::CommandDictionary() {
    OpenAny(platform::JoinPath(ProgramDir(), "Voc.dat"));
}

void TFormMain::ShowAbout() {
    QDialog about(this);
    about.setObjectName("TFAbout");
    // The menu caption serves as title once its shortcut mark and dots are removed.
    about.setWindowTitle(Text("MlMHAbout").remove(QLatin1Char('&')).remove(QLatin1String("...")));
    auto* layout = new QVBoxLayout(&about);
    auto* name = new QLabel(QStringLiteral("Zimra"), &about);
    name->setObjectName("LblProduct");
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    name->setFont(bold);
    layout->addWidget(name);
    auto* version = new QLabel(
        ToQString(LString("Version ") + VersionText() + " (build " + LString(Version::Build) + ")"),
        &about);
    version->setObjectName("LblVersion");
    layout->addWidget(version);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
}

void TFormMain::AddWordToVocabulary() {
    const LString word = THTMLEdit::WordToAdd();
    if (word.IsEmpty())
        return;
    // The vocabulary is written only when VocAdd reports a change.
    if (VocAdd(word.View()))
        VocSave();
    // WordToAdd gives a reference, so this empties the shared word and the menu stops offering it.
    // The pages are then coloured anew with the enlarged vocabulary.
    THTMLEdit::WordToAdd() = LString();
    for (int i = 0; i < DocumentCount(); ++i)
        if (auto* html = qobject_cast<THTMLEdit*>(Document(i)->Editor))
            html->HL_Rebuild();
}

// ------------------------------------------------------------- start-up

void TFormMain::SetStartRequest(const LString& request) {
    // Only stored here; the timer hands it to StartUpTick once the event loop runs.
    FStartRequest = request;
    FTipTimer->start();
}

void TFormMain::StartUpTick() {
    FTipTimer->stop();
    if (GetConfigInt("Tip", 0) < 1) {
        // The first run: the help's first topic, and the tool bars in rows.
        SetConfigInt("Tip", GetConfigInt("Tip", 0) + 1);
        // Saved at once, so the first-run steps do not come again if the program ends early. A
        // failed save shows its message and the start goes on.
        Guarded([] { SaveConfig(); });
        ShowHelpTopic(0, this);
        LayOutToolBarsInRows();
    }
    LString path, startFolder;
    SplitStartRequest(FStartRequest, path, startFolder);
    if (path.IsEmpty()) {
        // Nothing named: the choice of what to create (unless switched off).
        Guarded([this] {
            if (RunNewDialog() == -10)
                close();
        });
        return;
    }
    const std::string_view name = platform::ExtractName(path).View();
    const size_t dot = name.rfind('.');
    const bool project = dot != std::string_view::npos && EqualNoCase(name.substr(dot + 1), "ZMP");
    if (project) {
        // When a project named at the start cannot be opened, the window closes, silently if the
        // user cancelled. A single file that fails below leaves the window open.
        try {
            TProject::SetDefaultFolder(platform::ExtractFolder(path));
            OpenProject(path);
        } catch (const EProjectCancel&) {
            close();
        } catch (const Exception& error) {
            ErrorBox(error.Message());
            close();
        }
        return;
    }
    if (IsEditableFile(path)) {
        // A bare file name has no folder of its own, so the folder from the start request becomes
        // the default.
        const LString folder = path.View().find('\\') != std::string_view::npos
                                   ? platform::ExtractFolder(path)
                                   : startFolder;
        TProject::SetDefaultFolder(folder);
        try {
            OpenAny(path);
        } catch (const Exception& error) {
            ErrorBox(FormatMes(2, ShownNativePath(path)) + "\n" + error.Message());
        }
        return;
    }
    ErrorBox(FormatMes(1, ShownNativePath(path)));
    close();
}

void TFormMain::LayOutToolBarsInRows() {
    // Old breaks go first, or they would add to those worked out below.
    for (QToolBar* bar : FToolBars)
        removeToolBarBreak(bar);
    int left = 0;
    for (QToolBar* bar : FToolBars) {
        if (bar->isHidden())
            continue;
        const int width = bar->sizeHint().width();
        // In a window 640 wide, bars of 300 and 250 share a row; one of 200 would end at 750, so
        // it starts the next row. The test on `left` keeps a bar wider than the window from
        // getting a break before it in an empty row.
        if (left > 0 && left + width > this->width()) {
            insertToolBarBreak(bar);
            left = 0;
        }
        left += width;
    }
}

void TFormMain::ShowAsConfigured() {
    // No stored state means that the window was never closed with its state saved, and it then
    // starts maximized.
    if (!GetConfig("WindowState").IsEmpty()) {
        const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        QRect bounds(GetConfigInt("WindowLeft", 0), GetConfigInt("WindowTop", 0),
                     GetConfigInt("WindowWidth", 640), GetConfigInt("WindowHeight", 480));
        // Bounds are clipped to the screen plus 50 pixels on each side. A window stored at left
        // 2500 has nothing in common with a 1920 wide screen, so the size test fails and it comes
        // up at 640 by 480 in the corner.
        bounds = bounds.intersected(available.adjusted(-50, -50, 50, 50));
        if (bounds.width() < 200 || bounds.height() < 150)
            bounds = QRect(available.topLeft(), QSize(640, 480));
        setGeometry(bounds);
        // The configuration holds text, so Qt's binary state is kept as hexadecimal digits.
        const QByteArray state = QByteArray::fromHex(GetConfig("ToolBarState").c_str());
        if (!state.isEmpty())
            restoreState(state);
        // The codes are those of StoreWindowState: 2 for maximized, 1 for minimized, 0 for normal.
        switch (GetConfigInt("WindowState", 0)) {
        case 2:
            showMaximized();
            break;
        case 1:
            showMinimized();
            break;
        default:
            show();
            break;
        }
    } else
        showMaximized();
}

void TFormMain::StoreWindowState() {
    SetConfigBool("TagCaseUpper", TagCaseUpper());
    SetConfig("DefDir", Project::GetFolder());
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    // For a maximized window this is the size it returns to, so the full-screen size is not stored
    // as the normal one.
    const QRect bounds = normalGeometry().isValid() ? normalGeometry() : geometry();
    SetConfigInt("WindowWidth", bounds.width());
    SetConfigInt("WindowHeight", bounds.height());
    SetConfigInt("WindowTop", bounds.top());
    SetConfigInt("WindowLeft", bounds.left());
    SetConfigInt("WindowState", state);
    for (QToolBar* bar : FToolBars) {
        const LString name = FromQString(bar->objectName());
        SetConfigInt(name + "_T", bar->y());
        SetConfigInt(name + "_L", bar->x());
    }
    SetConfig("ToolBarState", LString(saveState().toHex().toStdString()));
    // The calls above change only memory; this one writes the file and may raise an error, which
    // closeEvent shows.
    SaveConfig();
}

// ----------------------------------------------------------------- events

void TFormMain::closeEvent(QCloseEvent* event) {
    if (FConsole && FConsole->InputActive()) {
        // The waiting run ends with error 11; the close follows its end.
        FCloseAfterRun = true;
        FConsole->AbortInput();
        event->ignore();
        return;
    }
    // Stays false when CloseProject throws, because Guarded takes the exception, and the window
    // then remains open.
    bool mayClose = false;
    Guarded([&] { mayClose = !FEngineBusy && CloseProject(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // A failure to store the state is shown but does not keep the window from closing.
    Guarded([this] { StoreWindowState(); });
    // These are windows of their own and would otherwise stay on the screen after the main window
    // has closed.
    if (FCompile)
        FCompile->hide();
    if (FConsole)
        FConsole->hide();
    event->accept();
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt sends no drop, so dropEvent sees only data that carries URLs.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls)
        if (url.isLocalFile()) {
            const LString path = FromNativeDisplayPath(url.toLocalFile());
            // Each file is guarded by itself, so one that fails shows its message and the rest
            // still open. A failed file is not added to the recent ones.
            Guarded([&] {
                OpenAny(path);
                AddToReopen(path);
            });
        }
    event->acceptProposedAction();
}
