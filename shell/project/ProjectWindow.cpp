/*
 * Shows the entries of the current project as a filtered, sorted list in which one can be chosen,
 * added, edited or deleted. Each row carries its raw project line, and lookups and changes work
 * from that line, not from the shown text. ChooseProjectFile makes the window, ChooseFile sets up
 * the boxes and runs it, and Refill rebuilds the rows. A worker thread finds the titles and puts
 * them into FFound under FFoundLock; a timer in the GUI thread moves them into the rows. Before
 * rows are destroyed, the thread must be stopped and an edited remark stored, so Refill and done
 * keep that order.
 */
#include "shell/project/ProjectWindow.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/MessageBoxes.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "common/UiHost.h"
#include "editor/ui/QtText.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/ProjectEntry.h"
#include "shell/WidgetLocalize.h"
#include "shell/help/HelpWindow.h"
#include "shell/project/PropertyDialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>

#include "ui_TFormList.h"

namespace {

// Column 0 holds the entry's line under this role. Code that changes an entry in the project must
// write the new line here too, since SetRemark, ReplaceEntry and RemoveEntry are called with it.
constexpr int LineRole = Qt::UserRole;

// A byte array keeps the line's bytes as they are, with no character set conversion, and copies
// them, so the row does not depend on the LString.
QByteArray LineBytes(const LString& line) {
    return QByteArray(line.Data(), line.Length());
}

LString ItemLineOf(const QTreeWidgetItem* item) {
    const QByteArray bytes = item->data(0, LineRole).toByteArray();
    return LString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace

TFormList::TFormList(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui_TFormList>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    QTreeWidget* list = FUi->List;
    // The order comes only from sortItems in Refill. With sorting enabled the tree could move rows
    // by itself, while FItemIndex is a row position.
    list->header()->setSectionsClickable(false);
    list->setSortingEnabled(false);
    FUi->BtnImport->setEnabled(false); // import comes with its own dialog later
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(2003, this); });

    // The position in these arrays is the index into choice.kinds, with All at 0. ApplyCheckBoxes
    // and ReadCheckBoxes repeat the same order, so the lists must change together.
    QCheckBox* boxes[] = {FUi->ChbAll, FUi->ChbZMT, FUi->ChbHTML,   FUi->ChbRM,
                          FUi->ChbTXT, FUi->ChbCSS, FUi->ChbImages, FUi->ChbCustom};
    QPushButton* kinds[] = {FUi->BtnAll, FUi->BtnZMT, FUi->BtnHTML,   FUi->BtnRM,
                            FUi->BtnTXT, FUi->BtnCSS, FUi->BtnImages, FUi->BtnCustom};
    for (int i = 0; i < ListKindCount; ++i) {
        connect(boxes[i], &QCheckBox::toggled, this, [this] {
            if (!FSettingBoxes)
                FilterChanged();
        });
        connect(kinds[i], &QPushButton::clicked, this, [this, i] { KindButton(i); });
    }
    // textEdited comes from typing, not from setText, so the caller's filter set in ChooseFile
    // holds until the user edits the masks.
    connect(FUi->CustomFilter, &QLineEdit::textEdited, this, [this] { FCallerFilter.Clear(); });
    connect(FUi->CustomFilter, &QLineEdit::returnPressed, this, [this] {
        if (FUi->ChbCustom->isChecked())
            FilterChanged();
    });
    connect(FUi->ChbShowFull, &QCheckBox::toggled, this, [this] {
        if (!FSettingBoxes)
            FilterChanged();
    });
    connect(FUi->qgo, &QLineEdit::textEdited, this, &TFormList::QuickSearch);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TFormList::SelectionChanged);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (FUi->BtnOk->isEnabled())
            accept();
    });
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->BtnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(FUi->BtnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(FUi->BtnProp, &QPushButton::clicked, this, [this] { Properties(); });
    connect(FUi->BtnProjectProp, &QPushButton::clicked, this, [this] { ProjectProperties(); });
    connect(FUi->BtnNew, &QPushButton::clicked, this, [this] { NewFile(); });
    FUi->qgo->installEventFilter(this);
    list->installEventFilter(this);
    FTitleTimer = new QTimer(this);
    FTitleTimer->setInterval(30);
    connect(FTitleTimer, &QTimer::timeout, this, [this] { TakeTitles(); });
}

TFormList::~TFormList() {
    // A std::thread that is still joinable when destroyed ends the program, and the worker uses
    // FJobs and FFound, so it is joined before the members go.
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

// ------------------------------------------------------------------ filter

void TFormList::ApplyCheckBoxes(const ListFilterChoice& choice) {
    // setChecked emits toggled; without the flag each changed box would rebuild the whole list.
    FSettingBoxes = true;
    QCheckBox* boxes[] = {FUi->ChbAll, FUi->ChbZMT, FUi->ChbHTML,   FUi->ChbRM,
                          FUi->ChbTXT, FUi->ChbCSS, FUi->ChbImages, FUi->ChbCustom};
    for (int i = 0; i < ListKindCount; ++i)
        boxes[i]->setChecked(choice.kinds[i]);
    FSettingBoxes = false;
    UpdateKindEnabling();
}

ListFilterChoice TFormList::ReadCheckBoxes() const {
    ListFilterChoice choice;
    const QCheckBox* boxes[] = {FUi->ChbAll, FUi->ChbZMT, FUi->ChbHTML,   FUi->ChbRM,
                                FUi->ChbTXT, FUi->ChbCSS, FUi->ChbImages, FUi->ChbCustom};
    for (int i = 0; i < ListKindCount; ++i)
        choice.kinds[i] = boxes[i]->isChecked();
    choice.customMasks = FromQString(FUi->CustomFilter->text());
    choice.callerFilter = FCallerFilter;
    return choice;
}

// While All is checked the other boxes are greyed but keep their marks, so unchecking All brings
// the earlier choice back.
void TFormList::UpdateKindEnabling() {
    const bool all = FUi->ChbAll->isChecked();
    for (QCheckBox* box : {FUi->ChbZMT, FUi->ChbHTML, FUi->ChbRM, FUi->ChbTXT, FUi->ChbCSS,
                           FUi->ChbImages, FUi->ChbCustom})
        box->setEnabled(!all);
}

void TFormList::FilterChanged() {
    UpdateKindEnabling();
    // Built before Refill, which reads FFilter; this also holds when Refill only notes the
    // request. The call fills FCaption too, which is shown unless the caller gave a title.
    FFilter = BuildListFilter(ReadCheckBoxes(), FCaption);
    setWindowTitle(ToQString(FTitle.IsEmpty() ? FCaption : FTitle));
    QTreeWidgetItem* item = Selected();
    Refill(item ? ItemLineOf(item).Field('*', 1) : LString());
}

void TFormList::KindButton(int kind) {
    ListFilterChoice choice = ReadCheckBoxes();
    // The All button toggles its box and leaves the rest alone; another button selects its kind
    // alone. With ZMT and CSS on, BtnHTML (2) leaves just kinds[2] set.
    if (kind == static_cast<int>(ListKind::All)) {
        choice.kinds[0] = !choice.kinds[0];
    } else {
        for (bool& on : choice.kinds)
            on = false;
        choice.kinds[kind] = true;
    }
    ApplyCheckBoxes(choice);
    FilterChanged();
}

// -------------------------------------------------------------- the list

void TFormList::Refill(const LString& selectAsked) {
    // StopTitles handles events while it waits, so a click on a filter box can arrive here from
    // inside that wait. An outer Refill then takes up the request; done() drops it.
    if (FStopping) {
        // Asked for while waiting for the title thread: done after the wait.
        FRefillPending = true;
        FPendingSelect = selectAsked;
        return;
    }
    // Comes first because FJobItems points at rows that clear() deletes, and the worker reads
    // FJobs, which StartTitles fills anew.
    StopTitles();
    // A refill asked for during the wait wins: its filter is in place now.
    LString select = selectAsked;
    if (FRefillPending) {
        FRefillPending = false;
        select = FPendingSelect;
    }
    // Needs the old row still alive, as it reads the line from it and writes the new one back.
    StorePendingRemark();
    QTreeWidget* list = FUi->List;
    // Keeps clear() and the refilling from running SelectionChanged on a half-built list.
    const QSignalBlocker blocker(list);
    FRemarkItem = nullptr;
    list->clear();
    TProject* project = CurrentProject();
    const bool full = FUi->ChbShowFull->isChecked();
    QList<QTreeWidgetItem*> items;
    if (project) {
        const int count = project->EntryCount();
        items.reserve(count);
        for (int i = 0; i < count; ++i) {
            const LString& line = project->EntryLine(i);
            const LString source = EntryFieldOf(line, EntryField::Source);
            if (!MatchFilter(source, FFilter))
                continue;
            auto* item = new QTreeWidgetItem;
            // Sorting and quick search work on this text, so the ShowFull box changes both: with
            // it they go by the whole path, without it by the bare name.
            item->setText(0, ToQString(full ? source : platform::ExtractName(source)));
            item->setText(2,
                          ToQString(RemarkColumnText(EntryFieldsFrom(line, EntryField::Remark))));
            item->setData(0, LineRole, LineBytes(line));
            items.push_back(item);
        }
    }
    list->addTopLevelItems(items);
    list->sortItems(0, Qt::AscendingOrder);

    // When the asked entry is not listed, the old position is used, cut to the last row:
    // FItemIndex 7 with 5 rows left gives min(7, 4) = 4. With no rows it is -1 and the controls
    // are emptied.
    int index = -1;
    for (int i = 0; i < list->topLevelItemCount() && !select.IsEmpty(); ++i)
        if (ItemLineOf(list->topLevelItem(i)).Field('*', 1) == select) {
            index = i;
            break;
        }
    if (index < 0)
        index = std::min(FItemIndex, list->topLevelItemCount() - 1);
    if (index >= 0) {
        QTreeWidgetItem* item = list->topLevelItem(index);
        SelectItem(item, true);
        list->scrollToItem(item);
    } else {
        FUi->qgo->clear();
        SetButtonsEnabled(false);
        ShowRemark(nullptr);
    }
    StartTitles();
}

void TFormList::SelectItem(QTreeWidgetItem* item, bool copyCaption) {
    QTreeWidget* list = FUi->List;
    {
        // Blocked so that SelectionChanged does not copy the row's text into the search field;
        // during a quick search that would overwrite what is being typed.
        const QSignalBlocker blocker(list);
        list->clearSelection();
        if (item) {
            list->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    if (item && copyCaption) {
        FUi->qgo->setText(item->text(0));
        FUi->qgo->selectAll();
    }
    if (item)
        FItemIndex = list->indexOfTopLevelItem(item);
    SetButtonsEnabled(item != nullptr);
    ShowRemark(item);
}

void TFormList::SetButtonsEnabled(bool enabled) {
    // The state of BtnOk also serves as the test for a selected row on double click and Enter.
    FUi->BtnOk->setEnabled(enabled);
    FUi->BtnProp->setEnabled(enabled);
    FUi->BtnDelete->setEnabled(enabled);
    FUi->Remark->setEnabled(enabled);
}

QTreeWidgetItem* TFormList::Selected() const {
    const QList<QTreeWidgetItem*> items = FUi->List->selectedItems();
    return items.isEmpty() ? nullptr : items.front();
}

// Runs for selections made in the list itself; those made by code go through SelectItem with
// signals blocked. With nothing selected FItemIndex stays, so arrow keys go on from the old place.
void TFormList::SelectionChanged() {
    QTreeWidgetItem* item = Selected();
    if (item) {
        FItemIndex = FUi->List->indexOfTopLevelItem(item);
        FUi->qgo->setText(item->text(0));
        FUi->qgo->selectAll();
    }
    SetButtonsEnabled(item != nullptr);
    ShowRemark(item);
}

void TFormList::StorePendingRemark() {
    QTreeWidgetItem* item = FRemarkItem;
    if (!item || !FUi->Remark->document()->isModified() || !CurrentProject())
        return;
    std::vector<LString> lines;
    const QStringList parts = FUi->Remark->toPlainText().split('\n');
    for (const QString& part : parts)
        lines.push_back(FromQString(part));
    // Trailing empty lines are dropped: "a" followed by two line breaks splits into three parts
    // and is stored as one line. A remark of empty lines alone becomes an empty list.
    while (!lines.empty() && lines.back().IsEmpty())
        lines.pop_back();
    const LString line = ItemLineOf(item);
    // The project finds the entry by its line before the change; the same change is then made to
    // the row's copy, so the next lookup matches again.
    CurrentProject()->SetRemark(line, lines);
    const LString updated = WithRemark(line, lines);
    item->setData(0, LineRole, LineBytes(updated));
    item->setText(2, ToQString(RemarkColumnText(EntryFieldsFrom(updated, EntryField::Remark))));
    FUi->Remark->document()->setModified(false);
}

void TFormList::ShowRemark(QTreeWidgetItem* item) {
    // Showing the same row again would replace text being edited. A null item is let through,
    // since after a Refill FRemarkItem is already null and the field must still be emptied.
    if (item == FRemarkItem && item)
        return;
    // Must precede the change of FRemarkItem, or the edited text would be stored with the new
    // row's entry.
    StorePendingRemark();
    FRemarkItem = item;
    QString text;
    if (item) {
        const std::vector<LString> lines = RemarkOf(ItemLineOf(item));
        QStringList parts;
        for (const LString& line : lines)
            parts.push_back(ToQString(line));
        text = parts.join('\n');
    }
    FUi->Remark->setPlainText(text);
    FUi->Remark->document()->setModified(false);
}

void TFormList::QuickSearch(const QString& text) {
    QTreeWidget* list = FUi->List;
    const int count = list->topLevelItemCount();
    // The search begins at the current row and wraps round: with 5 rows and FItemIndex 3 it visits
    // 3, 4, 0, 1, 2. So further letters stay on the current row as long as it matches.
    const int start = std::max(0, FItemIndex);
    for (int k = 0; k < count; ++k) {
        QTreeWidgetItem* item = list->topLevelItem((start + k) % count);
        if (item->text(0).startsWith(text, Qt::CaseInsensitive)) {
            SelectItem(item, false);
            list->scrollToItem(item);
            return;
        }
    }
    {
        // No row matches. FItemIndex is kept, so the next search or arrow key starts from the old
        // row.
        const QSignalBlocker blocker(list);
        list->clearSelection();
    }
    SetButtonsEnabled(false);
    ShowRemark(nullptr);
}

void TFormList::MoveSelection(int delta) {
    QTreeWidget* list = FUi->List;
    const int count = list->topLevelItemCount();
    // std::clamp is undefined when its upper bound is below the lower one, as -1 would be here.
    // Otherwise the ends hold: row 4 of 5 plus 1 stays 4.
    if (count == 0)
        return;
    const int index = std::clamp(FItemIndex + delta, 0, count - 1);
    QTreeWidgetItem* item = list->topLevelItem(index);
    SelectItem(item, true);
    list->scrollToItem(item);
}

bool TFormList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The arrows move the selection in the list while the focus stays in the search field.
        if (watched == FUi->qgo && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            MoveSelection(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (FUi->BtnOk->isEnabled())
                accept();
            // Taken even when OK is disabled, so the key does not reach the dialog and press a
            // default button.
            return true;
        }
        if (watched == FUi->List && key->key() == Qt::Key_Delete) {
            if (FUi->BtnDelete->isEnabled())
                Delete();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ title thread

void TFormList::StartTitles() {
    TProject* project = CurrentProject();
    if (!project)
        return;
    QTreeWidget* list = FUi->List;
    const LString folder = project->GetFolder();
    // FJobs and FJobItems run in parallel: the index that the worker reports leads to the row.
    // Rows without a title job appear in neither.
    FJobs.clear();
    FJobItems.clear();
    const int count = list->topLevelItemCount();
    FJobs.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        TitleJob job = MakeTitleJob(ItemLineOf(item), folder);
        if (job.kind == TitleJob::Kind::None)
            continue;
        if (job.kind == TitleJob::Kind::Page) {
            UiHost::OpenDocument open;
            // For a page open in the editor its current text goes into the job; it is fetched
            // here, in the GUI thread, before the worker starts.
            if (UserInterface().FindOpenDocument(job.filePath, open)) {
                job.open = true;
                job.openText = open.text;
            }
        }
        FJobs.push_back(std::move(job));
        FJobItems.push_back(item);
    }
    // Without jobs no thread is made, and FThread stays unjoinable, which lets StopTitles return
    // at once.
    if (FJobs.empty())
        return;
    FStop = false;
    FThreadDone = false;
    FFound.clear();
    // The previous thread must have been joined by StopTitles, even if it had finished: assigning
    // to a joinable std::thread ends the program.
    FThread = std::thread([this] {
        ComputeTitles(FJobs, FStop,
                      [this](int index, const LString& title, const LString& charset) {
                          const std::lock_guard<std::mutex> lock(FFoundLock);
                          FFound.push_back({index, title, charset});
                      });
        // Set after the last result is stored, so whoever sees true finds all titles in FFound.
        FThreadDone = true;
    });
    FTitleTimer->start();
}

void TFormList::TakeTitles() {
    // Read before the results are taken. Read afterwards, the worker could add a last title and
    // finish in between, and the timer would stop with that title unshown.
    const bool done = FThreadDone.load();
    std::vector<Found> found;
    {
        const std::lock_guard<std::mutex> lock(FFoundLock);
        found.swap(FFound);
    }
    for (const Found& item : found)
        if (item.index >= 0 && item.index < static_cast<int>(FJobItems.size()))
            FJobItems[static_cast<size_t>(item.index)]->setText(
                1, ToQString(RecodedTitle(item.title, item.charset, FCharsetTables)));
    if (done)
        FTitleTimer->stop();
}

void TFormList::StopTitles() {
    // Asked for again while waiting (a close during the wait): the first
    // wait finishes the job.
    if (!FThread.joinable() || FStopping)
        return;
    FStop = true;
    FStopping = true;
    // Short rounds of event handling keep the window alive during the wait. Handlers can therefore
    // run in here; FStopping tells Refill and a nested StopTitles about it.
    while (!FThreadDone.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    FThread.join();
    FStopping = false;
    FTitleTimer->stop();
    {
        // Titles not yet shown belong to the old list.
        const std::lock_guard<std::mutex> lock(FFoundLock);
        FFound.clear();
    }
}

// Lets the worker finish, without setting FStop, and shows the rest of the titles. The thread is
// joined later, by StopTitles or the destructor.
void TFormList::WaitForTitles() {
    while (FThread.joinable() && !FThreadDone.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    TakeTitles();
}

int TFormList::ItemCount() const {
    return FUi->List->topLevelItemCount();
}

// The index must be from 0 to ItemCount() - 1; topLevelItem gives null outside that range.
LString TFormList::ItemLine(int index) const {
    return ItemLineOf(FUi->List->topLevelItem(index));
}

QString TFormList::ItemText(int index, int column) const {
    return FUi->List->topLevelItem(index)->text(column);
}

int TFormList::CurrentIndex() const {
    QTreeWidgetItem* item = Selected();
    return item ? FUi->List->indexOfTopLevelItem(item) : -1;
}

// ----------------------------------------------------------------- buttons

void TFormList::Add() {
    TProject& project = Project::Current();
    const LString chosen = UserInterface().ChooseFileToOpen(
        FFilter, 1, LString(), project.GetFolder(), MesName("AddToProject"));
    if (chosen.IsEmpty())
        return;
    if (!project.AddFile(chosen)) {
        WarningBox(3);
        return;
    }
    // Takes the new entry to be the last one and asks for its path. If the filter hides it, Refill
    // falls back to the old position.
    Refill(project.EntryPath(project.EntryCount() - 1));
}

void TFormList::Delete() {
    QTreeWidgetItem* item = Selected();
    if (!item)
        return;
    FRemarkItem = nullptr; // the entry goes; its remark with it
    Project::Current().RemoveEntry(ItemLineOf(item));
    // An empty path selects by position: after deleting row 2 of 5, the row that moved up to 2 is
    // selected.
    Refill(LString());
}

void TFormList::Properties() {
    QTreeWidgetItem* item = Selected();
    if (!item)
        return;
    // Storing a remark changes the row's line, so it comes before oldLine is read; ReplaceEntry
    // needs the line as the project holds it now.
    StorePendingRemark();
    const LString oldLine = ItemLineOf(item);
    LString line = oldLine;
    TFormFP dialog(this);
    dialog.setObjectName("TFormFP");
    if (!dialog.EditEntry(line))
        return;
    TProject& project = Project::Current();
    project.ReplaceEntry(oldLine, line);
    item->setData(0, LineRole, LineBytes(line));
    // The entry is already replaced at this point; an error in the clean-up is shown and the
    // change stays.
    try {
        project.CleanDestination();
    } catch (const Exception& error) {
        ErrorBox(error.Message());
    }
}

void TFormList::ProjectProperties() {
    TFormPP dialog(this);
    dialog.setObjectName("TFormPP");
    // Nothing is saved here, unlike in CommandProjectOptions; done() saves the project when the
    // window closes.
    try {
        dialog.EditProject();
    } catch (const Exception& error) {
        ErrorBox(error.Message());
    }
}

void TFormList::NewFile() {
    if (!FNewFile)
        return;
    QTreeWidgetItem* item = Selected();
    const LString keep = item ? ItemLineOf(item).Field('*', 1) : LString();
    hide();
    FNewFile();
    // Looked up only after the action, which may have changed the current project; null counts as
    // no entries.
    TProject* project = CurrentProject();
    const int count = project ? project->EntryCount() : 0;
    Refill(count > 0 ? project->EntryPath(count - 1) : keep);
    show();
}

// ---------------------------------------------------------------- opening

bool TFormList::ChooseFile(int filterBits, const LString& title, const LString& customFilter) {
    FChosen.Clear();
    FTitle = title;
    ListFilterChoice choice = ReadCheckBoxes();
    choice.ApplyBits(filterBits);
    FCallerFilter.Clear();
    if (!customFilter.IsEmpty()) {
        // The whole filter is kept for BuildListFilter, while the field shows just its second
        // part: "Styles|*.css" shows "*.css".
        FCallerFilter = customFilter;
        choice.Set(ListKind::Custom, true);
        FSettingBoxes = true;
        FUi->CustomFilter->setText(ToQString(customFilter.Field('|', 2)));
        FSettingBoxes = false;
    }
    // The bools add up to the number of chosen kinds; with none chosen, All is switched on.
    if (choice.kinds[0] + choice.kinds[1] + choice.kinds[2] + choice.kinds[3] + choice.kinds[4] +
            choice.kinds[5] + choice.kinds[6] + choice.kinds[7] ==
        0)
        choice.Set(ListKind::All, true);
    // The filter is not built yet, so the toggled handler must not refill the list here.
    FSettingBoxes = true;
    FUi->ChbShowFull->setChecked(GetConfigBool("ShowFull", false));
    FSettingBoxes = false;
    ApplyCheckBoxes(choice);
    QTreeWidget* list = FUi->List;
    list->setHeaderLabels(
        {ToQString(MesName("File")), ToQString(MesName("Title")), ToQString(MesName("Remark"))});
    list->setColumnWidth(0, GetConfigInt("WColFile", 120));
    list->setColumnWidth(1, GetConfigInt("WColTitle", 130));
    list->setColumnWidth(2, GetConfigInt("WColRemark", 120));
    FFilter = BuildListFilter(ReadCheckBoxes(), FCaption);
    setWindowTitle(ToQString(FTitle.IsEmpty() ? FCaption : FTitle));
    // With position 0 and an empty path, Refill selects the first row.
    FItemIndex = 0;
    Refill(LString());
    FUi->qgo->setFocus();
    // The rows are gone when exec returns, so the choice comes from FChosen, which done() has set.
    const bool ok = exec() == QDialog::Accepted;
    return ok && !FChosen.IsEmpty();
}

void TFormList::done(int result) {
    // Read before StopTitles, whose wait handles events, and before the rows are cleared.
    QTreeWidgetItem* item = Selected();
    if (result == QDialog::Accepted && item)
        FChosen = ItemLineOf(item).Field('*', 1);
    StopTitles();
    FRefillPending = false;
    StorePendingRemark();
    QTreeWidget* list = FUi->List;
    SetConfigInt("WColFile", list->columnWidth(0));
    SetConfigInt("WColTitle", list->columnWidth(1));
    SetConfigInt("WColRemark", list->columnWidth(2));
    SetConfigBool("ShowFull", FUi->ChbShowFull->isChecked());
    // Reset before clear(), whose selection change can lead to ShowRemark and from there to a
    // store through this pointer.
    FRemarkItem = nullptr;
    FJobItems.clear();
    list->clear();
    if (TProject* project = CurrentProject()) {
        // Reached on Cancel as well as on OK, so remarks and entry changes are saved either way. A
        // failed save is shown and the window still closes.
        try {
            project->SaveIfModified();
        } catch (const Exception& error) {
            ErrorBox(error.Message());
        }
    }
    QDialog::done(result);
}

LString ChooseProjectFile(QWidget* parent, int filterBits, const LString& title,
                          const LString& customFilter, std::function<bool()> newFile) {
    // Without a project a plain file dialog takes the place of the window, and newFile is not
    // used.
    if (!CurrentProject()) {
        LString filter;
        if (filterBits == 0) {
            filter = SourceFilter();
        } else {
            ListFilterChoice choice;
            choice.ApplyBits(filterBits);
            choice.callerFilter = customFilter;
            LString caption;
            filter = BuildListFilter(choice, caption);
        }
        const LString folder = Project::GetFolder();
        const LString chosen =
            UserInterface().ChooseFileToOpen(filter, 1, LString(), folder, title);
        if (chosen.IsEmpty())
            return chosen;
        return Project::GetOutputName(RelativePath(chosen, folder));
    }
    // A new window for each call, so the boxes start from the form's own states and ChooseFile
    // applies the caller's bits to those.
    TFormList window(parent);
    window.setObjectName("TFormList");
    window.SetNewFileAction(std::move(newFile));
    return window.ChooseFile(filterBits, title, customFilter) ? window.Chosen() : LString();
}
