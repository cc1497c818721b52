/*
 * Holds one open document per page: an editor, its file and the main window's buttons and status
 * panels for it. Create picks the kind from the file name, and Construct then loads or first saves
 * the file, restores the stored caret and connects the editor's events. From then on those events
 * drive the main window's state. The kinds at the end vary the editor, the filters, the character
 * conversion and which commands are enabled. FileState and FLoaded carry what is known of the file
 * on disk between loading and saving.
 */
#include "shell/documents/MText.h"

#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "common/UiHost.h"
#include "editor/ui/HTMLEdit.h"
#include "editor/ui/LEdit.h"
#include "editor/ui/QtText.h"
#include "engine/Modules.h"
#include "html/Charset.h"
#include "project/CurrentProject.h"
#include "shell/MainWindow.h"

#include <QVBoxLayout>

namespace {

std::unique_ptr<MText> NewOfKind(TFormMain& main, DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Zimra:
        return std::make_unique<MTextZIMRA>(main);
    case DocumentKind::Html:
        return std::make_unique<MTextHTML>(main);
    case DocumentKind::Module:
        return std::make_unique<MTextRM>(main);
    case DocumentKind::Css:
        return std::make_unique<MTextCSS>(main);
    case DocumentKind::Text:
        break;
    }
    return std::make_unique<MTextTXT>(main);
}

} // namespace

MText* MText::Create(TFormMain& main, const LString& path) {
    // A request for a new document carries only an extension, so a made-up name such as
    // "untitled.css" is used to find its kind.
    const LString kindPath =
        IsUntitledRequest(path) ? LString("untitled.") + UntitledExtension(path) : path;
    std::unique_ptr<MText> document = NewOfKind(main, DocumentKindOf(kindPath));
    // Until release the pointer owns the document, so a cancelled first save or an exception while
    // loading destroys it.
    if (!document->Construct(path))
        return nullptr;
    return document.release(); // the page control owns it now
}

MText::MText(TFormMain& main) : FMain(main) {
    setObjectName("MText");
}

MText::~MText() = default;

TLEdit* MText::CreateEditor() {
    return new TLEdit(this);
}

// Separate from the constructor because it calls virtual methods such as CreateEditor and Decode,
// which reach the derived kind only once the object is complete.
bool MText::Construct(const LString& path) {
    FileName = path;
    Editor = CreateEditor();
    Editor->setParent(this);
    Editor->setObjectName("Editor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Editor);
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    ApplySettings();

    // The request is not a real file name. It is cleared after its extension and filter are taken
    // over for the save dialog.
    if (IsUntitledRequest(FileName)) {
        const LString extension = UntitledExtension(FileName);
        FileName = LString();
        DefaultExt = extension;
        Filter = UntitledFilter(extension);
    }
    bool isNew = false;
    // A new document is saved at once, so it has a name and a file before its page appears.
    // Cancelling the dialog gives the document up.
    if (FileName.IsEmpty()) {
        if (!SaveAs())
            return false;
        isNew = true;
    }
    ChangeTime = platform::Now();
    if (!isNew)
        Load();
    if (CurrentProject() && !isNew) {
        bool wrap = false;
        LString position;
        Project::GetEditorState(FileName, wrap, position);
        Editor->SetWordWrap(wrap);
        // The stored position is "caret/top": "120/80" puts the caret at 120 and the top of the
        // view at 80. Without a slash the top part is empty, fails to convert and is ignored.
        const int slash = static_cast<int>(position.View().find('/'));
        if (!position.IsEmpty()) {
            const LString before =
                slash >= 0 ? LString(position.View().substr(0, slash)) : position;
            const LString after =
                slash >= 0 ? LString(position.View().substr(slash + 1)) : LString();
            int selStart = 0, top = 0;
            bool ok = false;
            selStart = QString::fromLatin1(before.c_str()).toInt(&ok);
            // The file may have become shorter since the position was stored, so values beyond the
            // text are skipped.
            if (ok && selStart >= 0 && selStart <= Editor->GetTextSize())
                Editor->SetSelStart(selStart);
            top = QString::fromLatin1(after.c_str()).toInt(&ok);
            if (ok && top >= 0 && top <= Editor->GetTextSize())
                Editor->SetTopPos(top);
        }
    }

    // The events are connected after the text, wrap and caret are in place, so setting those up
    // does not report through them.
    Editor->OnEnter = [this] { Activated(); };
    Editor->OnExit = [this] {
        Activate(false);
        FMain.SetSaveEnabled(false);
    };
    Editor->OnChange = [this] { TextChanged(); };
    Editor->OnCaretPosChange = [this] {
        const editor::TextPoint caret = Editor->GetCaretPos();
        FMain.SetStatusPanel(1, LString(caret.y + 1) + ": " + LString(caret.x + 1));
    };
    Editor->OnSelectionChange = [this] { SelectionChanged(); };
    Editor->OnReplaceModeChange = [this] {
        FMain.SetStatusPanel(4, MesName(Editor->GetReplaceMode() ? "Replace" : "Insert"));
    };
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FMain.ShowTextMenu(Editor->mapToGlobal(at)); });

    FMain.AddDocumentPage(this);
    UpdateCaption();
    Editor->setFocus();
    // Called directly because Qt can defer the focus change, and the panels have to match this
    // document now.
    Activated();
    return true;
}

void MText::ApplySettings() {
    Editor->SetEditorFont(GetEditFont(), GetEditFontSize());
    Editor->SetTabSize(GetTabSize());
}

void MText::Load() {
    // The file is checked and read in full before the editor is touched, so a refused file leaves
    // the present text as it was. Reload depends on this too.
    const LString path = FullPath();
    CheckRegularFile(path);
    // FLoaded is not changed here: a file that never existed counts as unmodified until edited,
    // one that vanished after loading counts as modified.
    if (!platform::Exists(path)) {
        // A named file that does not exist yet: the first save creates it.
        FileState = DocumentFileState{};
        FileState.missing = true;
        return;
    }
    LString bytes;
    const platform::FileTime time = editor::EditorCore::ReadFile(path, bytes);
    // The test sees the raw bytes, before Decode may convert them.
    if (!LooksLikeText(bytes.View()))
        throw NotTextError(path);
    Decode(bytes);
    Editor->LoadText(std::move(bytes));
    FileState.known = time;
    FileState.missing = false;
    FLoaded = true;
}

void MText::UpdateCaption() {
    FMain.SetDocumentCaption(this, platform::ExtractName(FileName), IsModified());
}

bool MText::IsModified() const {
    // A file that vanished after it was loaded still needs its text saved.
    return Editor && (Editor->GetModified() || (FileState.missing && FLoaded));
}

void MText::TextChanged() {
    const bool modified = IsModified();
    // The time moves only while there is something to save, so a change that leaves the text
    // unmodified keeps the old one.
    if (modified)
        ChangeTime = platform::Now();
    FMain.SetSaveEnabled(modified);
    FMain.SetUndoState(Editor->GetCanUndo(), Editor->GetCanRedo());
    UpdateCaption();
    RefreshStatus();
}

void MText::SelectionChanged() {
    FMain.SetSelectionState(Editor->GetSelLength() != 0);
}

void MText::RefreshStatus() {
    FMain.SetStatusPanel(2, IsModified() ? MesName("Changed1") : LString());
    const bool inProject = CurrentProject() && CurrentProject()->Contains(FileName);
    FMain.SetStatusPanel(3, MesName(inProject ? "InTheProject" : "OutTheProject"));
}

// Several documents share the main window's buttons and panels, so all of them are set again from
// this editor whenever it gets the focus.
void MText::Activated() {
    FMain.SetSaveEnabled(IsModified());
    FMain.SetWordWrapState(Editor->GetWordWrap());
    RefreshStatus();
    Activate(true);
    const editor::TextPoint caret = Editor->GetCaretPos();
    FMain.SetStatusPanel(1, LString(caret.y + 1) + ": " + LString(caret.x + 1));
    FMain.SetStatusPanel(4, MesName(Editor->GetReplaceMode() ? "Replace" : "Insert"));
    FMain.SetUndoState(Editor->GetCanUndo(), Editor->GetCanRedo());
    FMain.SetSelectionState(Editor->GetSelLength() != 0);
    FMain.SetTitle(FileName);
}

void MText::Save() {
    Editor->SetSaveStyle(editor::SaveStyleFromNumber(GetConfigInt("SaveStyle", 0)));
    // The table is cleared before PrepareSave so that one left from an earlier save is not applied
    // again; PrepareSave sets a new one where the kind needs it.
    Editor->SetCharTable(LString());
    PrepareSave();
    const LString path = FullPath();
    CheckRegularFile(path);
    // Only a file that was loaded and still existed has a known time to compare. The check works
    // on a copy, so refusing to overwrite leaves FileState as it was. The refusal is raised as an
    // exception, which also stops callers such as StoreState.
    if (FLoaded && !FileState.missing) {
        DocumentFileState now = FileState;
        if (CheckDocumentFile(path, now) == FileCheck::Changed &&
            !UserInterface().AskYesNo(FormatMes(MesName("OverwriteChanged"), ShownNativePath(path)),
                                      false))
            throw ESaveCancelled();
    }
    const platform::FileTime time = Editor->SaveToFile(path, platform::Backup::Keep);
    // Taking over the new file time keeps the next save from mistaking this write for a change
    // made elsewhere.
    FileState.known = time;
    FileState.missing = false;
    FMain.SetSaveEnabled(false);
    FMain.UpdateSaveState();
    UpdateCaption();
    RefreshStatus();
}

bool MText::SaveAs() {
    // The dialog returns until a name is accepted or it is cancelled, which gives an empty name.
    for (;;) {
        UiHost::SaveFileRequest request;
        if (FileName.IsEmpty()) {
            request.title = FormatMes(54, GetTypeName());
        } else {
            request.title = FormatMes(55, FileName);
            request.proposedName = platform::ExtractName(FileName);
        }
        request.filter = GetFilter();
        request.defaultExtension = GetDefaultExt();
        request.startFolder = Project::GetFolder();
        request.promptOverwrite = true;
        const LString chosen = UserInterface().ChooseSaveFile(request);
        if (chosen.IsEmpty())
            return false;
        LString name = chosen;
        // With a project open the name is kept relative to the project folder, and the project
        // must accept it before FileName changes. If it refuses, a warning appears and the user
        // chooses again.
        if (TProject* project = CurrentProject()) {
            name = RelativePath(chosen, project->GetFolder());
            if (!project->RenameFile(FileName, name)) {
                WarningBox(3);
                continue;
            }
        }
        FileName = name;
        UpdateCaption();
        Save();
        return true;
    }
}

void MText::Reload() {
    const int caret = Editor->GetCaret();
    Load();
    // The caret returns to its old offset only if the new text still reaches that far.
    if (caret <= Editor->GetTextSize())
        Editor->SetSelStart(caret);
    ChangeTime = platform::Now();
    UpdateCaption();
    RefreshStatus();
    Editor->update();
}

// Editor state is stored only for files of the project, in the "caret/top" form that Construct
// reads. It is stored before the save, so it is kept even if the save is refused.
bool MText::StoreState() {
    if (TProject* project = CurrentProject())
        if (project->Contains(FileName))
            project->SetEditorState(FileName, Editor->GetWordWrap(),
                                    LString(Editor->GetCaret()) + "/" +
                                        LString(Editor->GetTopPos()));
    if (IsModified())
        Save();
    return true;
}

int MText::AskSaveChanges(const LString& fileName) {
    using namespace MessageBoxFlags;
    return UserInterface().MessageBox(FormatMes(22, fileName), ProgramTitle(),
                                      YesNoCancel | IconQuestion);
}

LString MText::SelectedText() const {
    return Editor->GetSelText();
}

void MText::ReplaceSelection(const LString& before, const LString& middle, const LString& after) {
    // The smaller value is the left end of the selection, whichever side the caret is on.
    const int start = std::min(Editor->GetSelStart(), Editor->GetCaret());
    Editor->SetSelTextBuf((before + middle + after).View());
    // The middle part ends up selected: at 10, "<b>", "text" and "</b>" select 4 characters from
    // 13.
    Editor->SetSelStart(start + before.Length());
    Editor->SetSelLength(middle.Length());
}

bool MText::FindText(int start, const LString& text, bool matchCase) {
    // Find counts from 1 and the editor from 0, hence the shifts: start 0 searches from 1, and a
    // hit at 6 selects from 5. The document comes to the front only after a hit.
    const int found = Editor->Text().Find(text, start + 1, matchCase);
    if (found <= 0)
        return false;
    FMain.ActivateDocument(this);
    Editor->SetSelStart(found - 1);
    Editor->SetSelLength(text.Length());
    return true;
}

// ------------------------------------------------------------------ kinds

TLEdit* MTextZIMRA::CreateEditor() {
    return new THTMLEdit(this);
}

void MTextZIMRA::TextChanged() {
    // A change here affects more than this page, so the main window is told before the usual
    // update.
    FMain.ModuleTextChanged();
    MText::TextChanged();
}

LString MTextZIMRA::GetFilter() const {
    return MesName("FilterZMT") + " (*.zmt)|*.zmt";
}

LString MTextZIMRA::GetTypeName() const {
    return MesName("TypeNameM");
}

void MTextZIMRA::Activate(bool on) {
    FMain.SetFormattingEnabled(on);
    FMain.SetInsertionEnabled(on);
    // Viewing needs a compiled result here, so it is off when the main window views without
    // compiling or the file is excluded from compiling.
    FMain.SetViewEnabled(on && !FMain.ViewWithoutCompiling() &&
                         !Project::IsCompileDisabled(FileName));
}

MTextHTML::MTextHTML(TFormMain& main) : MText(main) {
    Filter = HTMLFilter();
}

TLEdit* MTextHTML::CreateEditor() {
    return new THTMLEdit(this);
}

void MTextHTML::Decode(LString& bytes) {
    // The "::" calls the free function; the plain name is this object's field.
    DeclaredCharset = ::DeclaredCharset(bytes);
    LString table;
    // Text is converted only when the declared charset differs from the configured one and its
    // table can be loaded. Otherwise the bytes stay as they are.
    if (DeclaredCharset != GetConfig("CharSet") && LoadCharsetTable(DeclaredCharset, table))
        bytes.Recode(table);
}

void MTextHTML::PrepareSave() {
    // The charset is read again from the present text, since an edit may have changed the
    // declaration. The inverted table undoes what Decode did; with the configured charset the
    // empty table set by Save stays.
    DeclaredCharset = ::DeclaredCharset(Editor->Text());
    if (DeclaredCharset == GetConfig("CharSet"))
        return;
    LString table;
    if (LoadCharsetTable(DeclaredCharset, table))
        Editor->SetCharTable(InvertCharsetTable(table));
}

void MTextHTML::Activate(bool on) {
    FMain.SetFormattingEnabled(on);
    FMain.SetInsertionEnabled(on);
    // Unlike a ZIMRA document, a page can be shown as it stands, so viewing without compiling
    // enables it even when compiling is off for the file.
    FMain.SetViewEnabled(on &&
                         (FMain.ViewWithoutCompiling() || !Project::IsCompileDisabled(FileName)));
}

void MTextRM::TextChanged() {
    FMain.ModuleTextChanged();
    MText::TextChanged();
}

LString MTextRM::GetFilter() const {
    return MesName("FilterRM") + " (*.rm)|*.rm";
}

LString MTextRM::GetTypeName() const {
    return MesName("TypeNameR");
}

void MTextRM::Activate(bool on) {
    FMain.SetFormattingEnabled(false);
    FMain.SetInsertionEnabled(on);
    FMain.SetViewEnabled(!Project::IsCompileDisabled(FileName));
}

MTextTXT::MTextTXT(TFormMain& main) : MText(main) {
    // A starting value: Construct replaces it when the document comes from an untitled request.
    Filter = TextFilter();
}

LString MTextTXT::GetTypeName() const {
    return MesName("TypeNameT");
}

void MTextTXT::Activate(bool on) {
    FMain.SetFormattingEnabled(false);
    FMain.SetInsertionEnabled(on);
    // External tools come later, so no tool is registered for any output.
    FMain.SetViewEnabled(false);
}

// Being an override, this gives the same filter for new and existing files, whatever Construct put
// into Filter.
LString MTextCSS::GetFilter() const {
    return MesName("FilterCSS") + " (*.css)|*.css";
}

LString MTextCSS::GetTypeName() const {
    return MesName("TypeNameC");
}

// Style sheets take insertions while active, but formatting and viewing stay off in both
// directions.
void MTextCSS::Activate(bool on) {
    FMain.SetFormattingEnabled(false);
    FMain.SetInsertionEnabled(on);
    FMain.SetViewEnabled(false);
}
