/*
 * Shows text files in editor tabs and takes them from loading through saving to closing. OpenFile
 * chooses the editor control, loads the file and records its path and line-end style in FPages
 * under the editor's pointer; saving, closing, captions and the status line look that record up
 * again. Editor callbacks and the tab change signal lead to UpdateTab and UpdateStatus, which keep
 * captions, labels and title in step with the editors. Failures and the save question go through
 * two replaceable function members.
 */
#include "app/ProvisionalWindow.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "editor/ui/HTMLEdit.h"
#include "editor/ui/LEdit.h"
#include "editor/ui/QtText.h"
#include "editor/ui/VocabularyNotifier.h"
#include "platform/FileSystem.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>
#include <string_view>

namespace {

QString Caption(const char* key) {
    return ToQString(MesName(key));
}

// Looks at the file name alone, so a dot in a folder's name does not count. Only the part after
// the last dot is compared, and a name without a dot has no extension.
bool HasExtension(const LString& path, std::string_view extension) {
    const LString name = platform::ExtractName(path);
    const size_t dot = name.View().rfind('.');
    return dot != std::string_view::npos && EqualNoCase(name.View().substr(dot + 1), extension);
}

// The status is refreshed on every caret move; unchanged texts stay put.
void SetText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

} // namespace

ProvisionalWindow::ProvisionalWindow(QWidget* parent)
    : QMainWindow(parent), FTabs(new QTabWidget(this)), FPosition(new QLabel(this)),
      FModified(new QLabel(this)), FMode(new QLabel(this)),
      FVocabulary(new TVocabularyNotifier(this)) {
    setObjectName("ProvisionalWindow");
    setWindowTitle(ToQString(ProgramTitle()));
    FTabs->setDocumentMode(true);
    setCentralWidget(FTabs);
    statusBar()->addWidget(FPosition);
    statusBar()->addWidget(FModified);
    statusBar()->addWidget(FMode);
    // Creates FWordWrap, which UpdateStatus sets as soon as an editor is active, so this has to
    // run before the first tab is added.
    CreateMenus();
    connect(FTabs, &QTabWidget::currentChanged, this, [this] { UpdateStatus(); });
    resize(800, 600);
    connect(FVocabulary, &TVocabularyNotifier::VocabularyLoaded, this, [this] {
        // Tabs with the plain editor fail the cast and are passed over.
        for (int index = 0; index < FTabs->count(); ++index)
            if (auto* html = qobject_cast<THTMLEdit*>(Editor(index)))
                html->HL_Rebuild();
    });

    ShowError = [this](const QString& text) {
        QMessageBox::critical(this, ToQString(ProgramTitle()), text);
    };
    AskSaveChanges = [this](const QString& path) {
        QMessageBox box(QMessageBox::Question, ToQString(ProgramTitle()), Caption("AskSaveFile"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setInformativeText(path);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec();
    };
    // Calls the window's ShowError as it is at that moment, so a replacement assigned later gets
    // the notifier's texts too.
    FVocabulary->ShowError = [this](const LString& text) { ShowError(ToQString(text)); };
}

bool ProvisionalWindow::OpensAsHtml(const LString& path) {
    return IsHTMLFile(path) || HasExtension(path, "zmt") || HasExtension(path, "rm");
}

void ProvisionalWindow::CreateMenus() {
    QMenu* file = menuBar()->addMenu(Caption("MlMFile"));
    QAction* save = file->addAction(Caption("MlMSave"), this, [this] { SaveCurrent(); });
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* close = file->addAction(Caption("MlMClose"), this, [this] {
        // MayClose saves the file first if the user wants that; after Cancel or a failed save the
        // tab stays.
        if (FTabs->currentIndex() >= 0 && MayClose(FTabs->currentIndex()))
            CloseTab(FTabs->currentIndex());
    });
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    file->addSeparator();
    // Goes through closeEvent, so modified files are asked about. The call is qualified because
    // the local variable close hides the method of that name.
    QAction* exit = file->addAction(Caption("MlMExit"), this, [this] { QMainWindow::close(); });
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

    QMenu* edit = menuBar()->addMenu(Caption("MlMEdit"));
    // Makes a menu handler from an editor method. The editor is looked up when the action is
    // triggered, so the command reaches the tab active then and does nothing without one.
    auto onEditor = [this](void (editor::EditorCore::*operation)()) {
        return [this, operation] {
            if (TLEdit* editor = CurrentEditor())
                (editor->*operation)();
        };
    };
    edit->addAction(Caption("MlMUndo"), this, onEditor(&editor::EditorCore::Undo))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addAction(Caption("MlMRedo"), this, onEditor(&editor::EditorCore::Redo))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    // Ctrl+X, Ctrl+C and Ctrl+V are the editor's own keys.
    edit->addAction(Caption("MlMCut"), this, onEditor(&editor::EditorCore::CutToClipboard));
    edit->addAction(Caption("MlMCopy"), this, onEditor(&editor::EditorCore::CopyToClipboard));
    edit->addAction(Caption("MlMPaste"), this, onEditor(&editor::EditorCore::PasteFromClipboard));
    edit->addAction(Caption("MlMSelectAll"), this, onEditor(&editor::EditorCore::SelectAll))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));

    QMenu* view = menuBar()->addMenu(Caption("MlMView"));
    FWordWrap = view->addAction(Caption("MlMWordWrap"), this, [this] {
        // The action has already switched its check mark when this runs, so isChecked gives the
        // wanted new state.
        if (TLEdit* editor = CurrentEditor())
            editor->SetWordWrap(FWordWrap->isChecked());
    });
    FWordWrap->setCheckable(true);
    FWordWrap->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
}

bool ProvisionalWindow::OpenFile(const LString& path) {
    // The editor has no parent until addTab takes it over, so the failure path below has to delete
    // it itself.
    TLEdit* editor = OpensAsHtml(path) ? new THTMLEdit : new TLEdit;
    editor->SetEditorFont(GetEditFont(), GetEditFontSize());
    editor->SetTabSize(GetConfigInt("TabSize", 4));
    Page page;
    page.path = platform::AbsoluteProgramPath(path);
    // The configured style serves new files and files in which loading found no line ends;
    // otherwise the loaded style replaces it.
    page.style = editor::SaveStyleFromNumber(GetConfigInt("SaveStyle", 0));
    int error = 0;
    // An error while checking does not prove the file absent. Loading is tried then as well, so
    // that a failure can be shown instead of an empty tab that a save would write over the file.
    if (platform::Exists(page.path, &error) || error != 0) {
        try {
            editor->LoadFromFile(page.path);
        } catch (const Exception& e) {
            delete editor;
            ShowError(ToQString(e.Message()));
            return false;
        }
        if (editor->LoadedLineEnds())
            page.style = *editor->LoadedLineEnds();
    }
    // The record must exist before addTab: the first tab becomes current at once, and the signal
    // runs UpdateStatus, whose FPages.at would throw without it.
    FPages[editor] = page;
    ConnectEditor(editor);
    const int index = FTabs->addTab(editor, QString());
    UpdateTab(index);
    FTabs->setCurrentIndex(index);
    editor->setFocus();
    UpdateStatus();
    return true;
}

// The callbacks keep the editor and not its index, because indexes shift when a tab before it is
// closed. A background editor refreshes only its caption, the active one the status line too.
void ProvisionalWindow::ConnectEditor(TLEdit* editor) {
    auto refresh = [this, editor] {
        UpdateTab(FTabs->indexOf(editor));
        if (editor == CurrentEditor())
            UpdateStatus();
    };
    editor->OnChange = refresh;
    editor->OnCaretPosChange = refresh;
    editor->OnReplaceModeChange = refresh;
}

int ProvisionalWindow::TabCount() const {
    return FTabs->count();
}

// Null for an index out of range, such as the -1 of a window without tabs; callers test the
// pointer instead of the index.
TLEdit* ProvisionalWindow::Editor(int index) const {
    return qobject_cast<TLEdit*>(FTabs->widget(index));
}

TLEdit* ProvisionalWindow::CurrentEditor() const {
    return Editor(FTabs->currentIndex());
}

bool ProvisionalWindow::SaveCurrent() {
    return FTabs->currentIndex() >= 0 && Save(FTabs->currentIndex());
}

bool ProvisionalWindow::Save(int index) {
    TLEdit* editor = Editor(index);
    if (!editor)
        return false;
    const Page& page = FPages.at(editor);
    // Set before each save, so the file is written with the line ends recorded when it was opened.
    editor->SetSaveStyle(page.style);
    try {
        editor->SaveToFile(page.path, platform::Backup::Keep);
    } catch (const Exception& e) {
        ShowError(ToQString(e.Message()));
        return false;
    }
    UpdateTab(index);
    UpdateStatus();
    return true;
}

// An unmodified editor passes without a question. After Yes the answer is that of Save, so a
// failed save also keeps the file open.
bool ProvisionalWindow::MayClose(int index) {
    TLEdit* editor = Editor(index);
    if (!editor || !editor->GetModified())
        return true;
    // Brings the file to the front, so the user sees what the question is about.
    FTabs->setCurrentIndex(index);
    switch (AskSaveChanges(ToNativeDisplayPath(FPages.at(editor).path))) {
    case QMessageBox::Yes:
        return Save(index);
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void ProvisionalWindow::CloseTab(int index) {
    TLEdit* editor = Editor(index);
    if (!editor)
        return;
    // removeTab takes the page out but does not delete it, hence the delete below. The record is
    // erased only after the tab is gone, since UpdateStatus needs one for the current editor.
    FTabs->removeTab(index);
    FPages.erase(editor);
    delete editor;
    UpdateStatus();
}

void ProvisionalWindow::closeEvent(QCloseEvent* event) {
    // The first refusal keeps the window open. No tab is closed during the questions, so files
    // already answered with No still hold their changes.
    for (int index = 0; index < FTabs->count(); ++index)
        if (!MayClose(index)) {
            event->ignore();
            return;
        }
    event->accept();
}

void ProvisionalWindow::UpdateTab(int index) {
    TLEdit* editor = Editor(index);
    if (!editor)
        return;
    QString caption = ToQString(platform::ExtractName(FPages.at(editor).path));
    if (editor->GetModified())
        caption += QLatin1String(" *");
    if (FTabs->tabText(index) != caption)
        FTabs->setTabText(index, caption);
}

void ProvisionalWindow::UpdateStatus() {
    TLEdit* editor = CurrentEditor();
    if (!editor) {
        setWindowTitle(ToQString(ProgramTitle()));
        FPosition->clear();
        FModified->clear();
        FMode->clear();
        return;
    }
    // The caret counts from 0 and the display from 1: y 4 and x 0 show as "5: 1".
    const editor::TextPoint caret = editor->GetCaretPos();
    SetText(FPosition,
            QString::number(caret.y + 1) + QLatin1String(": ") + QString::number(caret.x + 1));
    SetText(FModified, editor->GetModified() ? Caption("Changed1") : QString());
    SetText(FMode, Caption(editor->GetReplaceMode() ? "Replace" : "Insert"));
    // Takes over the active editor's setting after a tab change. setChecked does not emit
    // triggered, so the menu handler does not run.
    FWordWrap->setChecked(editor->GetWordWrap());
    const QString title = ToQString(ProgramTitle()) + QLatin1String(" - ") +
                          ToNativeDisplayPath(FPages.at(editor).path);
    if (windowTitle() != title)
        setWindowTitle(title);
}
