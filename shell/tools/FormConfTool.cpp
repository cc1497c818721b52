/*
 * Edits the list of configured tools through a list dialog and a properties dialog for a single
 * tool. Execute of the list dialog reads the tools into FTools, and Add, Change and Delete alter
 * only that working copy, refilling the list so that row numbers match positions in it. Accepting
 * writes the copy to the configuration and saves it, while cancelling leaves the configuration
 * alone. The properties dialog is one reused object: Load puts a record into the controls, and
 * Record builds a new one from them.
 */
#include "shell/tools/FormConfTool.h"

#include "ui_TFormConfTool.h"
#include "ui_TFormToolProp.h"

#include "common/Config.h"
#include "common/Messages.h"
#include "editor/ui/QtText.h"
#include "shell/WidgetLocalize.h"
#include "shell/help/HelpWindow.h"
#include "shell/tools/ToolCommands.h"

#include <QFileDialog>

TFormToolProp::TFormToolProp(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormToolProp>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    // The radio buttons' initial texts are message names, so they are replaced once here, after
    // setupUi.
    for (QRadioButton* item : {FUi->RdoFile0, FUi->RdoFile1, FUi->RdoFile2})
        item->setText(ToQString(MesName(FromQString(item->text()))));
    FUi->BtnOk->setDefault(true);
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(2005, this); });
    connect(FUi->BtnBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), FUi->Exe->text());
        // A cancelled file dialog returns an empty string, which must not erase the path already
        // entered.
        if (!chosen.isEmpty())
            FUi->Exe->setText(chosen);
    });
    for (QLineEdit* edit : {FUi->Descr, FUi->Exe, FUi->CmLine})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateState(); });
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
             FUi->RdoFile0, FUi->RdoFile1, FUi->RdoFile2, FUi->ChbCapture, FUi->ChbOpen})
        connect(box, &QAbstractButton::toggled, this, [this] { UpdateState(); });
    // No key without a modifier, and no Shift alone.
    connect(FUi->HotKey, &QKeySequenceEdit::keySequenceChanged, this,
            [this](const QKeySequence& sequence) {
                // Calling clear below emits this signal again with an empty sequence; returning
                // here ends that second pass.
                if (sequence.isEmpty())
                    return;
                const int key = sequence[0].toCombined();
                const int modifiers = key & static_cast<int>(Qt::KeyboardModifierMask);
                // A key that QtKeyToShortcut maps to 0 is refused too, since 0 is the value Record
                // stores for no hot key.
                if (modifiers == 0 || modifiers == static_cast<int>(Qt::SHIFT) ||
                    QtKeyToShortcut(key) == 0)
                    FUi->HotKey->clear();
                else if (sequence.count() > 1)
                    FUi->HotKey->setKeySequence(QKeySequence(sequence[0]));
            });
}

TFormToolProp::~TFormToolProp() = default;

int TFormToolProp::Kind() const {
    return FUi->RdoFile2->isChecked() ? 2 : FUi->RdoFile1->isChecked() ? 1 : 0;
}

void TFormToolProp::UpdateState() {
    // A tool needs a description and at least one of program and command line before OK is
    // available.
    FUi->BtnOk->setEnabled(!FUi->Descr->text().isEmpty() &&
                           (!FUi->Exe->text().isEmpty() || !FUi->CmLine->text().isEmpty()));
    const bool compiled = Kind() == 2;
    FUi->ChbCapture->setEnabled(compiled);
    FUi->ChbOpen->setEnabled(compiled);
    // The result name is editable only for kind 2 with capture or open checked. Disabling a
    // control keeps its value, and Record still reads it.
    const bool result = compiled && (FUi->ChbCapture->isChecked() || FUi->ChbOpen->isChecked());
    FUi->ResultName->setEnabled(result);
    FUi->LblResultName->setEnabled(result);
}

// Sets each control that Record reads, so nothing of the previously edited tool remains in the
// reused dialog.
void TFormToolProp::Load(const ToolRecord& record) {
    FUi->Descr->setText(ToQString(record.Description));
    FUi->Exe->setText(ToQString(record.Program));
    FUi->StartFolder->setText(ToQString(record.StartFolder));
    FUi->CmLine->setText(ToQString(record.CommandLine));
    FUi->ChbOpen->setChecked(record.OpenResult);
    FUi->ResultName->setText(ToQString(record.ResultName));
    FUi->ChbButton->setChecked(record.Button);
    // A key of 0 means no hot key and gives an empty sequence. Other values also pass through the
    // filter connected in the constructor.
    const int key = ShortcutToQtKey(record.HotKey);
    FUi->HotKey->setKeySequence(key ? QKeySequence(key) : QKeySequence());
    (record.Kind == 2   ? FUi->RdoFile2
     : record.Kind == 1 ? FUi->RdoFile1
                        : FUi->RdoFile0)
        ->setChecked(true);
    FUi->ChbCapture->setChecked(record.Capture);
    FUi->Exts->setText(ToQString(record.Extensions));
    // The setters signal only when a value really changes, so the states are brought up to date
    // explicitly at the end.
    UpdateState();
}

ToolRecord TFormToolProp::Record() const {
    ToolRecord record;
    record.Description = FromQString(FUi->Descr->text());
    record.Program = FromQString(FUi->Exe->text());
    record.StartFolder = FromQString(FUi->StartFolder->text());
    record.CommandLine = FromQString(FUi->CmLine->text());
    record.OpenResult = FUi->ChbOpen->isChecked();
    record.ResultName = FromQString(FUi->ResultName->text());
    record.Button = FUi->ChbButton->isChecked();
    const QKeySequence sequence = FUi->HotKey->keySequence();
    record.HotKey = sequence.isEmpty() ? 0 : QtKeyToShortcut(sequence[0].toCombined());
    record.Kind = Kind();
    record.Capture = FUi->ChbCapture->isChecked();
    record.Extensions = FromQString(FUi->Exts->text());
    return record;
}

// The caller's record is replaced only on OK. After a cancel it keeps its former contents.
bool TFormToolProp::Execute(ToolRecord& record) {
    Load(record);
    if (exec() != QDialog::Accepted)
        return false;
    record = Record();
    return true;
}

// The properties dialog has this dialog as its Qt parent, which deletes it, so FProperties is a
// plain pointer.
TFormConfTool::TFormConfTool(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TFormConfTool>()),
      FProperties(new TFormToolProp(this)) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    FUi->BtnOk->setDefault(true);
    connect(FUi->BtnOk, &QPushButton::clicked, this, &TFormConfTool::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(605, this); });
    connect(FUi->BtnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(FUi->BtnProp, &QPushButton::clicked, this, [this] { Change(); });
    connect(FUi->BtnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(FUi->ListTools, &QListWidget::itemDoubleClicked, this, [this] { Change(); });
    connect(FUi->ListTools, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

TFormConfTool::~TFormConfTool() = default;

// Rebuilding the list drops the selection, so both buttons end up disabled until a row is selected
// again. Add and Change therefore set the current row after calling this.
void TFormConfTool::Fill() {
    FUi->ListTools->clear();
    for (const ToolRecord& tool : FTools)
        FUi->ListTools->addItem(ToQString(tool.Description));
    UpdateButtons();
}

void TFormConfTool::UpdateButtons() {
    const bool selected = !FUi->ListTools->selectedItems().isEmpty();
    FUi->BtnProp->setEnabled(selected);
    FUi->BtnDelete->setEnabled(selected);
}

void TFormConfTool::Add() {
    ToolRecord record;
    if (!FProperties->Execute(record))
        return;
    FTools.push_back(record);
    Fill();
    FUi->ListTools->setCurrentRow(static_cast<int>(FTools.size()) - 1);
}

void TFormConfTool::Change() {
    const int row = FUi->ListTools->currentRow();
    // A current row may exist without being selected, so both are tested; a double click also
    // reaches this method without the button's enabled state.
    if (row < 0 || FUi->ListTools->selectedItems().isEmpty())
        return;
    // Works on a copy, and the entry in FTools is overwritten only after the properties dialog was
    // accepted.
    ToolRecord record = FTools[static_cast<size_t>(row)];
    if (!FProperties->Execute(record))
        return;
    FTools[static_cast<size_t>(row)] = record;
    Fill();
    FUi->ListTools->setCurrentRow(row);
}

void TFormConfTool::Delete() {
    const int row = FUi->ListTools->currentRow();
    if (row < 0 || FUi->ListTools->selectedItems().isEmpty())
        return;
    // The row number serves directly as the index into FTools, which holds because Fill adds the
    // tools in order.
    FTools.erase(FTools.begin() + row);
    Fill();
}

bool TFormConfTool::Execute() {
    // Read anew on each run, which discards changes left in FTools by an earlier cancelled run.
    FTools = ReadTools();
    Fill();
    return exec() == QDialog::Accepted;
}

void TFormConfTool::accept() {
    // The tools must be written into the configuration before SaveConfig, or the save would miss
    // them.
    WriteTools(FTools);
    SaveConfig();
    QDialog::accept();
}
