#pragma once

#include "base/LString.h"
#include "common/UiHost.h"
#include "project/DocumentRules.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class FlushTimer;
class MText;
class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TConsole;
class TFCompile;
class TLBar;
class TFormOptions;
class TToolCommands;
class TFormGEdit;
class TLEdit;
class TVocabularyNotifier;

// The main window: tool bars, document tabs, the results list under a
// splitter and the status bar; the commands of its menus; the one place that
// opens and closes documents and the project.
class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    // `tables` is the table-file save timer the window's QTimer drives
    // (null: none).
    explicit TFormMain(FlushTimer* tables = nullptr, QWidget* parent = nullptr);
    ~TFormMain() override;

    // ------------------------------------------------ documents and project
    MText* OpenDocument(const LString& path);
    void OpenAny(const LString& path);
    void OpenByPath(const LString& path);
    MText* FindDocument(const LString& path) const;
    void OpenProject(const LString& path);
    bool CloseProject();
    // Closes one document with the save question; false when cancelled.
    bool CloseDocument(MText* document);
    bool SaveAll();
    bool CloseAll();
    void AddToReopen(const LString& path);
    const ReopenList& Reopen() const { return FReopen; }
    void ApplyTabSize();
    void ApplyEditorFont();
    void RenameDocuments(const LString& oldName, const LString& newName);
    std::vector<LString> ListDocuments() const;
    int DocumentCount() const;
    MText* Document(int index) const;
    MText* ActiveDocument() const;
    void ActivateDocument(MText* document);
    LString SelectedText() const;
    void ReplaceSelection(const LString& before, const LString& middle, const LString& after);
    void WrapSelection(const LString& before, const LString& middle, const LString& after);
    // The activation check: files changed or gone outside the program.
    void CheckDocumentsChanged();

    // ------------------------------------------------------ results list
    void ShowPosition(const LString& file, int line, int column, int length);
    void AddResult(const UiHost::TPosLength& result);
    void ClearResults();
    void GoToResult(int index);
    int ResultCount() const;
    QListWidget* Results() const { return FResults; }

    // --------------------------------------------------------- compile
    // Make (true) or Build; false when it failed or could not start.
    bool Make(bool make);
    // Compiles the active document's file (make mode) and tells its output.
    void CompileActive();
    // Makes the project and gives the output name of `path` (empty when
    // there is none or the make failed).
    LString CompileFileOf(const LString& path);
    // Every open HTML document colours its text again with the settings.
    void RebuildHighlighting();
    TToolCommands* ToolCommands() const { return FToolCommands; }
    TFormOptions* OptionsDialog();
    bool EngineBusy() const { return FEngineBusy; }
    // A run of the engine (a compile, a console line) starts or ends; a close
    // asked for while a run waited in the console follows its end.
    void SetEngineBusy(bool busy);
    // The console tool window, created on first use.
    TConsole* Console();
    void ShowConsole();
    TFCompile* CompileDialog();
    void ModuleTextChanged();

    // ------------------------------------------- state the documents set
    void AddDocumentPage(MText* document);
    void SetDocumentCaption(MText* document, const LString& name, bool modified);
    void SetStatusPanel(int panel, const LString& text);
    QString StatusPanel(int panel) const;
    void SetSaveEnabled(bool enabled);
    void UpdateSaveState();
    void SetUndoState(bool canUndo, bool canRedo);
    void SetSelectionState(bool hasSelection);
    void SetWordWrapState(bool wrap);
    void SetFormattingEnabled(bool enabled);
    void SetInsertionEnabled(bool enabled);
    void SetViewEnabled(bool enabled);
    bool ViewWithoutCompiling() const { return FViewHere; }
    void SetTitle(const LString& name);
    void ShowTextMenu(const QPoint& globalPosition);
    void SetAlignButtons(int alignment);
    bool TagCaseUpper() const;

    // ------------------------------------------------------- start-up
    // The path, "*", the start folder; opened by the start-up timer.
    void SetStartRequest(const LString& request);
    // The first tick of the start-up timer.
    void StartUpTick();
    // Restores the bounds and bar layout kept in ZIMRA.cfg and shows the
    // window.
    void ShowAsConfigured();
    // Places the shown tool bars in rows that fit the window's width (the
    // first run does it).
    void LayOutToolBarsInRows();
    // Writes window and tool-bar state into the configuration (SaveConfig).
    void StoreWindowState();

    // ----------------------------- project window, new documents, verification
    void CommandProjectWindow();
    void CommandProjectOptions();
    void CommandVerifySite();
    // The new-file dialog of the project window; true when a document was made.
    bool RunNewFileDialog();
    // The start-up dialog (TFormNew::Run).
    int RunNewDialog();
    // The new-page wizard and the library module %NewHTML; true when made.
    bool NewPage();
    void NewStyleSheet();
    void NewProject();

    QAction* Action(const char* name) const;
    QToolBar* ToolBar(const char* name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void RebuildReopenMenu();
    QAction* AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut,
                       std::function<void()> handler);
    void NotAvailable();
    // Runs a command, showing any error it raises.
    void Guarded(const std::function<void()>& command);
    void ProjectCommandsEnabled(bool enabled);
    void TabChanged();
    void ResultsActivated(int row);
    void CommandOpenFile();
    void CommandOpenProject();
    void CommandSaveAs();
    void CommandInsertColor();
    void CommandDictionary();
    void ShowAbout();
    void AddWordToVocabulary();
    void CloseTabOnly(MText* document);
    void UpdateDocumentTitle();
    bool StoreProjectDocuments();

    FlushTimer* FTables;
    QTabWidget* FTabs = nullptr;
    QListWidget* FResults = nullptr;
    QSplitter* FSplitter = nullptr;
    QLabel* FPanels[5] = {};
    QToolButton* FWrapButton = nullptr;
    QWidget* FPanelTool = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FTextMenu = nullptr;
    QAction* FAddWordSeparator = nullptr;
    QAction* FAddWord = nullptr;
    TLBar* FTagBar = nullptr;
    QAction* FReopenBegin = nullptr;
    QAction* FReopenEnd = nullptr;
    std::vector<QAction*> FReopenItems;
    std::map<std::string, QAction*> FActions;
    std::vector<QToolBar*> FToolBars;
    std::vector<QAction*> FProjectActions;
    std::vector<QAction*> FFormatActions;
    std::vector<QAction*> FInsertActions;
    std::vector<QAction*> FEditorActions;
    std::vector<QAction*> FSelectionActions;
    std::vector<QAction*> FViewActions;
    std::vector<QAction*> FAlignActions;
    ReopenList FReopen;
    TFCompile* FCompile = nullptr;
    TFormOptions* FOptions = nullptr;
    TToolCommands* FToolCommands = nullptr;
    TConsole* FConsole = nullptr;
    TFormGEdit* FTableEditor = nullptr;
    QTimer* FFlushTimer = nullptr;
    QTimer* FTipTimer = nullptr;
    TVocabularyNotifier* FVocabulary = nullptr;
    LString FStartRequest;
    bool FViewHere = true;
    bool FEngineBusy = false;
    bool FModulesStale = false;
    bool FChecking = false;
    bool FCloseAfterRun = false;
};
