/*
 * Lets the user create, open, browse and drop tables and edit their records, writing each change
 * to the engine's table as it is made. A chosen or newly created name goes to OpenView, which
 * reads the structure stored under the empty index, builds the columns from it and adds one row
 * per record. Record commands then work on the current row: EditItem moves texts between the row
 * and a modal dialog, and StoreRecord carries the row into the table. FTable and FStructure
 * describe the open view and are set and cleared together with the rows, an empty FTable meaning
 * that no table is open.
 */
#include "shell/tables/TableEditor.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/UiHost.h"
#include "editor/ui/QtText.h"
#include "engine/ProjectAccess.h"
#include "engine/TableRegistry.h"
#include "platform/FileSystem.h"
#include "shell/WidgetLocalize.h"
#include "shell/help/HelpWindow.h"

#include "ui_TFormGEdit.h"
#include "ui_TFormNewTable.h"
#include "ui_TFormOpenTable.h"
#include "ui_TFormREdit.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <set>

namespace {

// Column 0 shows the formatted index, while this role keeps the record's raw key on the same item.
// Lookups and removals use the raw key, not the text.
constexpr int KeyRole = Qt::UserRole;

// The button's current text is itself the message name to look up, so this must run once, after
// setupUi; a second call would look up the translated text.
void Localize(QAbstractButton* button) {
    button->setText(ToQString(MesName(FromQString(button->text()))));
}

QString Shown(const LString& text) {
    return ToQString(text);
}

// Reads the key back with its explicit length, so a zero byte inside it does not cut it short. An
// item that was never given a key yields an empty one.
LString KeyOf(const QTreeWidgetItem* item) {
    const QByteArray bytes = item->data(0, KeyRole).toByteArray();
    return LString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void SetKey(QTreeWidgetItem* item, const LString& key) {
    item->setData(0, KeyRole, QByteArray(key.Data(), key.Length()));
}

} // namespace

// ------------------------------------------------------------ TFormNewTable

TFormNewTable::TFormNewTable(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormNewTable>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    setWindowTitle(ToQString(MesName("NewTable")));
    FUi->GrdType->setTitle(ToQString(MesName("GrdTableType")));
    Localize(FUi->WithDelimiter);
    Localize(FUi->WithStringLength);
    connect(FUi->WithDelimiter, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    connect(FUi->Fields, &QListWidget::currentRowChanged, this, [this] { UpdateEnabled(); });
    connect(FUi->BtnAdd, &QPushButton::clicked, this, [this] {
        LString name;
        if (::UserInterface().InputQuery(MesName("NewField"), MesName("Name"), name) &&
            !name.IsEmpty())
            AddField(name);
    });
    connect(FUi->BtnDelete, &QPushButton::clicked, this, [this] {
        // takeItem hands ownership of the item to the caller, hence the delete. With no current
        // row it returns null, and deleting null does nothing.
        delete FUi->Fields->takeItem(FUi->Fields->currentRow());
        UpdateEnabled();
    });
    // accept is virtual, so this connection runs the override below and the dialog stays open
    // while the definition is refused.
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(8001, this); });
    UpdateEnabled();
}

TFormNewTable::~TFormNewTable() = default;

void TFormNewTable::AddField(const LString& name) {
    FUi->Fields->addItem(Shown(name));
    UpdateEnabled();
}

// Has to run after each change of record type or current field; the constructor, Run and AddField
// also call it directly, because not every change there emits a signal.
void TFormNewTable::UpdateEnabled() {
    const bool delimited = FUi->WithDelimiter->isChecked();
    FUi->Delimiter->setEnabled(delimited);
    FUi->LblDelimiter->setEnabled(delimited);
    FUi->BtnDelete->setEnabled(FUi->Fields->currentRow() >= 0);
}

// Just two record types can be created here. FreeForm and Unknown occur only when an existing
// table is opened.
int TFormNewTable::Type() const {
    return FUi->WithDelimiter->isChecked() ? TableStructure::Delimited : TableStructure::Packed;
}

std::vector<LString> TFormNewTable::FieldNames() const {
    std::vector<LString> names;
    for (int i = 0; i < FUi->Fields->count(); ++i)
        names.push_back(FromQString(FUi->Fields->item(i)->text()));
    return names;
}

void TFormNewTable::accept() {
    // CheckNewTable gives null when the definition is acceptable, otherwise the name of the
    // message that explains the refusal.
    if (const char* refusal =
            CheckNewTable(Type(), FromQString(FUi->Delimiter->text()), FieldNames())) {
        WarningBox(MesName(refusal));
        return;
    }
    QDialog::accept();
}

LString TFormNewTable::Run() {
    // A dialog object may be run again, so the field list and the record type are reset first; the
    // delimiter text is left as it was.
    FUi->Fields->clear();
    FUi->WithStringLength->setChecked(true);
    UpdateEnabled();
    if (exec() != QDialog::Accepted)
        return LString();
    // Declared outside the loop so that a refused name is handed to the next prompt. Cancelling
    // the prompt drops the whole definition, as nothing has been written yet.
    LString name;
    for (;;) {
        if (!::UserInterface().InputQuery(MesName("NewTable"), MesName("Name"), name))
            return LString();
        if (IsTableNameForDialog(name))
            break;
        WarningBox(MesName("TableBadName"));
    }
    const LString structure =
        FormatTableStructure(Type(), FromQString(FUi->Delimiter->text()), FieldNames());
    // The structure is stored as the value of the empty index. OpenView reads it from there and
    // leaves that entry out of the rows.
    Engine::TableFiles().OpenTable(name).Set("", structure);
    // The flush is repeated until it reports true, so the name is returned only after that.
    while (!Engine::TableFiles().FlushTables()) {
    }
    return name;
}

// ----------------------------------------------------------- TFormOpenTable

TFormOpenTable::TFormOpenTable(const LString& title, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormOpenTable>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    setWindowTitle(ToQString(title));
    auto update = [this] { FUi->BtnOk->setEnabled(FUi->List->currentItem() != nullptr); };
    connect(FUi->List, &QListWidget::currentRowChanged, this, update);
    connect(FUi->List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (const LString& name : TableNames())
        FUi->List->addItem(Shown(name));
    // Filling the list need not select a row, so the first one is chosen here. For an empty list
    // no row signal comes, and the direct call of update is what disables OK.
    if (FUi->List->count() > 0)
        FUi->List->setCurrentRow(0);
    update();
}

TFormOpenTable::~TFormOpenTable() = default;

std::vector<LString> TFormOpenTable::TableNames() {
    std::vector<LString> names;
    // Holds upper-cased names, so names differing only in case count as one table. With "Users" in
    // the project folder and "USERS" in the library folder, the list has just "Users", because the
    // project folder is read first.
    std::set<std::string> seen;
    for (const LString& folder : {Engine::Project().Folder(), LibraryFolder()}) {
        if (folder.IsEmpty())
            continue;
        const QDir dir(QString::fromStdString(platform::NativePath(folder)));
        for (const QString& file :
             dir.entryList({QStringLiteral("*.^")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            // The "*.^" filter guarantees a dot in the file name, so indexOf finds one and the
            // text before the first dot becomes the name.
            const LString name = FromQString(file.left(file.indexOf(QLatin1Char('.'))));
            // Only names the engine opens; others could not be the table's.
            if (IsTableNameForDialog(name) && seen.insert(name.UpperCase().ToStdString()).second)
                names.push_back(name);
        }
    }
    return names;
}

LString TFormOpenTable::Run() {
    // Acceptance without a current item is treated like a cancel, so callers need to test only for
    // an empty name.
    if (exec() != QDialog::Accepted || !FUi->List->currentItem())
        return LString();
    return FromQString(FUi->List->currentItem()->text());
}

// --------------------------------------------------------------- TFormREdit

TFormREdit::TFormREdit(const std::vector<QString>& captions, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormREdit>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    setWindowTitle(ToQString(MesName("EditRecord")));
    // The height below the index is shared equally by the columns; with no
    // data column there is only the index.
    for (size_t i = 0; i < captions.size(); ++i) {
        // Slots is the Qt parent of both widgets and deletes them; FMemos merely refers to the
        // memos, in column order. Fields and SetFields rely on that order.
        auto* label = new QLabel(captions[i], FUi->Slots);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        auto* memo = new QPlainTextEdit(FUi->Slots);
        memo->setObjectName(QStringLiteral("Memo%1").arg(i));
        memo->setMinimumHeight(12);
        FUi->SlotLayout->addWidget(label);
        FUi->SlotLayout->addWidget(memo, 1);
        FMemos.push_back(memo);
    }
    if (captions.empty())
        FUi->Slots->hide();
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FUi->Index->setFocus();
}

TFormREdit::~TFormREdit() = default;

QString TFormREdit::Index() const {
    return FUi->Index->text();
}

void TFormREdit::SetIndex(const QString& index) {
    FUi->Index->setText(index);
}

std::vector<QString> TFormREdit::Fields() const {
    std::vector<QString> fields;
    for (const QPlainTextEdit* memo : FMemos)
        fields.push_back(memo->toPlainText());
    return fields;
}

// Memos beyond the end of the given list are emptied, and surplus texts are ignored. With three
// memos and two texts, the third memo becomes blank.
void TFormREdit::SetFields(const std::vector<QString>& fields) {
    for (size_t i = 0; i < FMemos.size(); ++i)
        FMemos[i]->setPlainText(i < fields.size() ? fields[i] : QString());
}

// The index is tested before Check runs, and either failure leaves the dialog open with the typed
// text intact. The parsed key is not kept; StoreRecord parses the index again from the row.
void TFormREdit::accept() {
    LString key;
    if (!ParseRecordIndex(FromQString(Index()), key)) {
        WarningBox(4);
        return;
    }
    if (Check && !Check(*this))
        return;
    QDialog::accept();
}

// --------------------------------------------------------------- TFormGEdit

std::function<void(TFormREdit&)>& TFormGEdit::DialogHook() {
    static std::function<void(TFormREdit&)> hook;
    return hook;
}

TFormGEdit::TFormGEdit(QWidget* parent)
    : QMainWindow(parent, Qt::Window), FUi(std::make_unique<Ui_TFormGEdit>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    LocalizeMenuBar(FUi->MainMenu);
    for (QPushButton* button : {FUi->BtnNew, FUi->BtnOpen, FUi->BtnNR, FUi->BtnER, FUi->BtnDR})
        (void)button;
    FUi->MenuRecordNew->setShortcut(QKeySequence(Qt::Key_Insert));
    FUi->MenuRecordDel->setShortcut(QKeySequence(Qt::Key_Delete));
    // Wraps a command so that an Exception ends in an error box instead of leaving a Qt slot. The
    // enabled states are refreshed afterwards in both cases, since a command may have changed the
    // view before it failed.
    auto guarded = [this](void (TFormGEdit::*command)()) {
        return [this, command] {
            try {
                (this->*command)();
            } catch (const Exception& error) {
                ErrorBox(error.Message());
            }
            UpdateEnabled();
        };
    };
    connect(FUi->BtnNew, &QPushButton::clicked, this, guarded(&TFormGEdit::NewTable));
    connect(FUi->MenuTableNew, &QAction::triggered, this, guarded(&TFormGEdit::NewTable));
    connect(FUi->BtnOpen, &QPushButton::clicked, this, guarded(&TFormGEdit::OpenTable));
    connect(FUi->MenuTableOpen, &QAction::triggered, this, guarded(&TFormGEdit::OpenTable));
    connect(FUi->MenuTableDelete, &QAction::triggered, this, guarded(&TFormGEdit::DeleteTable));
    connect(FUi->MenuExit, &QAction::triggered, this, &QWidget::close);
    connect(FUi->BtnNR, &QPushButton::clicked, this, guarded(&TFormGEdit::NewRecord));
    connect(FUi->MenuRecordNew, &QAction::triggered, this, guarded(&TFormGEdit::NewRecord));
    connect(FUi->BtnER, &QPushButton::clicked, this, guarded(&TFormGEdit::EditRecord));
    connect(FUi->MenuRecordEdit, &QAction::triggered, this, guarded(&TFormGEdit::EditRecord));
    connect(FUi->Table, &QTreeWidget::itemDoubleClicked, this, guarded(&TFormGEdit::EditRecord));
    connect(FUi->BtnDR, &QPushButton::clicked, this, guarded(&TFormGEdit::DeleteRecord));
    connect(FUi->MenuRecordDel, &QAction::triggered, this, guarded(&TFormGEdit::DeleteRecord));
    connect(FUi->Table, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateEnabled(); });
    // The tree handles key presses itself, so Enter has to be caught by a filter before the tree
    // sees it.
    FUi->Table->installEventFilter(this);
    // Sets the title, the hidden tree and the disabled commands of the state without a table. It
    // needs the widgets made by setupUi.
    CloseView();
}

bool TFormGEdit::event(QEvent* event) {
    // Accepting ShortcutOverride makes Qt deliver F1 as an ordinary key press instead of firing a
    // shortcut. Help is shown only for the KeyPress that follows, so one stroke opens it once.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                ShowHelpTopic(8000, this);
            return true;
        }
    }
    return QMainWindow::event(event);
}

TFormGEdit::~TFormGEdit() = default;

bool TFormGEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FUi->Table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Going through the action keeps Enter consistent with the menu: the guarded handler
            // runs, and a disabled action ignores the trigger.
            FUi->MenuRecordEdit->trigger();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormGEdit::UpdateEnabled() {
    const bool open = !FTable.IsEmpty();
    // The current item can remain after its selection is removed, so both are required before a
    // record may be edited or deleted.
    const bool selected =
        open && FUi->Table->currentItem() && FUi->Table->currentItem()->isSelected();
    FUi->MenuRecord->setEnabled(open);
    FUi->MenuRecordNew->setEnabled(open);
    FUi->BtnNR->setEnabled(open);
    for (QAction* action : {FUi->MenuRecordEdit, FUi->MenuRecordDel})
        action->setEnabled(selected);
    FUi->BtnER->setEnabled(selected);
    FUi->BtnDR->setEnabled(selected);
}

void TFormGEdit::UpdateStatus() {
    FUi->StatusBar->showMessage(ToQString(FormatMes(64, LString(RecordCount()))));
}

int TFormGEdit::RecordCount() const {
    return FUi->Table->topLevelItemCount();
}

void TFormGEdit::NewTable() {
    TFormNewTable dialog(this);
    const LString name = dialog.Run();
    if (!name.IsEmpty())
        OpenView(name);
}

void TFormGEdit::OpenTable() {
    TFormOpenTable dialog(MesName("OpenTable"), this);
    const LString name = dialog.Run();
    if (!name.IsEmpty())
        OpenView(name);
}

// The name comes from the chooser and need not be the table on view. If it is, ignoring case, the
// view is closed first so that no row or FTable still refers to the dropped table.
void TFormGEdit::DeleteTable() {
    TFormOpenTable dialog(MesName("DeleteTable"), this);
    const LString name = dialog.Run();
    if (name.IsEmpty() || !AskYesNo(63, name, false))
        return;
    if (EqualNoCase(name.View(), FTable.View()))
        CloseView();
    Engine::TableFiles().DropTable(name);
}

void TFormGEdit::OpenView(const LString& name) {
    // Opened before the old view is closed: if this throws, the previous table stays on display.
    GArray& table = Engine::TableFiles().OpenTable(name);
    CloseView();
    FStructure = ParseTableStructure(table.Get(""));
    QStringList headers{ToQString(MesName("Index"))};
    // A free-form table gets a single data column, other known types one per field, and an unknown
    // structure shows the index alone.
    if (FStructure.Type == TableStructure::FreeForm)
        headers << ToQString(MesName("Data"));
    else if (FStructure.Type != TableStructure::Unknown)
        for (const LString& field : FStructure.Fields)
            headers << Shown(field);
    FUi->Table->setColumnCount(static_cast<int>(headers.size()));
    FUi->Table->setHeaderLabels(headers);
    FTable = name;
    setWindowTitle(ToQString(LString("^") + name));
    int count = 0;
    for (const auto& [key, value] : table.Items()) {
        // The entry under the empty index is the structure description, not a record.
        if (key.IsEmpty())
            continue;
        auto* item = new QTreeWidgetItem(FUi->Table);
        item->setText(0, Shown(FormatRecordIndex(key.View())));
        SetKey(item, key);
        const std::vector<LString> fields = SplitRecord(FStructure, value);
        // Field i belongs in column i + 1 because column 0 is the index. With three headers,
        // fields 0 and 1 are shown and further ones are left out.
        for (size_t i = 0; i < fields.size() && static_cast<int>(i) + 1 < headers.size(); ++i)
            item->setText(static_cast<int>(i) + 1, Shown(fields[i]));
        // Refreshes the count during long loads. For 250 records it is set at 100 and 200, and the
        // call after the loop sets the final number.
        if (++count % 100 == 0)
            UpdateStatus();
    }
    FUi->Table->show();
    UpdateStatus();
    UpdateEnabled();
}

void TFormGEdit::CloseView() {
    FUi->Table->hide();
    FUi->Table->clear();
    // FTable is emptied before UpdateEnabled runs, because that is what turns the record commands
    // off.
    FTable.Clear();
    FStructure = TableStructure();
    setWindowTitle(ToQString(Mes(21)));
    UpdateEnabled();
}

// A linear search by raw key, ignoring case; null when no row matches.
QTreeWidgetItem* TFormGEdit::ItemOfKey(const LString& key) const {
    for (int i = 0; i < FUi->Table->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FUi->Table->topLevelItem(i);
        if (EqualNoCase(KeyOf(item).View(), key.View()))
            return item;
    }
    return nullptr;
}

// Edits only the row's texts and leaves the table alone; the caller stores the row afterwards.
// False means the dialog was cancelled and the row is unchanged.
bool TFormGEdit::EditItem(QTreeWidgetItem* item) {
    std::vector<QString> captions;
    for (int i = 1; i < FUi->Table->columnCount(); ++i)
        captions.push_back(FUi->Table->headerItem()->text(i));
    TFormREdit dialog(captions, this);
    dialog.SetIndex(item->text(0));
    std::vector<QString> fields;
    for (int i = 1; i < FUi->Table->columnCount(); ++i)
        fields.push_back(item->text(i));
    dialog.SetFields(fields);
    // Tries the join while the dialog is still open, so a field text that contains the delimiter
    // can be corrected rather than lost.
    dialog.Check = [this](TFormREdit& form) {
        std::vector<LString> texts;
        for (const QString& text : form.Fields())
            texts.push_back(FromQString(text));
        LString value;
        if (JoinRecord(FStructure, texts, value))
            return true;
        WarningBox(FormatMes(MesName("TableFieldHoldsDelimiter"), FStructure.Delimiter));
        return false;
    };
    if (DialogHook())
        DialogHook()(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    item->setText(0, dialog.Index());
    const std::vector<QString> typed = dialog.Fields();
    for (size_t i = 0; i < typed.size(); ++i)
        item->setText(static_cast<int>(i) + 1, typed[i]);
    return true;
}

// Writes the row's texts to the table under the index in column 0. oldKey matters only with
// removeOld, when the record may have moved to another index.
bool TFormGEdit::StoreRecord(QTreeWidgetItem* item, const LString& oldKey, bool removeOld) {
    GArray& table = Engine::TableFiles().OpenTable(FTable);
    std::vector<LString> fields;
    for (int i = 1; i < FUi->Table->columnCount(); ++i)
        fields.push_back(FromQString(item->text(i)));
    LString value;
    LString key;
    // Both conversions come before the first change to the table, so a false result leaves the
    // table untouched.
    if (!JoinRecord(FStructure, fields, value) ||
        !ParseRecordIndex(FromQString(item->text(0)), key))
        return false;
    // Without this a changed index would leave a copy under the old one. A change of case alone is
    // not treated as a move.
    if (removeOld && !EqualNoCase(oldKey.View(), key.View()))
        table.Remove(oldKey.View());
    // Blanking this row's key keeps the search from finding the row itself. If A is re-indexed to
    // an existing B, the search finds B's old row and deletes it, the Set replaces B's value, and
    // this row takes key B.
    SetKey(item, LString());
    if (QTreeWidgetItem* other = ItemOfKey(key))
        if (other != item)
            delete other;
    table.Set(key.View(), value);
    SetKey(item, key);
    // Shows the index in its standard form, which may differ from what was typed.
    item->setText(0, Shown(FormatRecordIndex(key.View())));
    return true;
}

void TFormGEdit::NewRecord() {
    if (FTable.IsEmpty())
        return;
    // The row is created first because EditItem and StoreRecord both work on a row. It is deleted
    // again if the dialog is cancelled or storing fails.
    auto* item = new QTreeWidgetItem(FUi->Table);
    FUi->Table->setCurrentItem(item);
    if (!EditItem(item) || !StoreRecord(item, LString(), false)) {
        delete item;
        UpdateEnabled();
        return;
    }
    UpdateStatus();
}

void TFormGEdit::EditRecord() {
    QTreeWidgetItem* item = FUi->Table->currentItem();
    if (FTable.IsEmpty() || !item)
        return;
    // Must be read before StoreRecord, which replaces the key held by the item.
    const LString oldKey = KeyOf(item);
    if (EditItem(item))
        StoreRecord(item, oldKey, true);
    UpdateStatus();
}

void TFormGEdit::DeleteRecord() {
    QTreeWidgetItem* item = FUi->Table->currentItem();
    if (FTable.IsEmpty() || !item)
        return;
    // The key is taken from the item before the item is deleted, and the table entry goes first,
    // so an exception here leaves the row in place.
    Engine::TableFiles().OpenTable(FTable).Remove(KeyOf(item).View());
    delete item;
    UpdateStatus();
    UpdateEnabled();
}

void TFormGEdit::closeEvent(QCloseEvent* event) {
    CloseView();
    event->accept();
}
