/*
 * Edits one project entry, or the settings of the open project, in a modal dialog. Both dialogs
 * load their fields, run modally and write back only when confirmed, after their accept override
 * has checked the input; a failed check shows its message and leaves the dialog open. The entry
 * dialog builds a new line from a copy of the caller's line, while the project dialog reads and
 * sets the current project directly.
 */
#include "shell/project/PropertyDialogs.h"

#include "base/Errors.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "editor/ui/QtText.h"
#include "project/CurrentProject.h"
#include "project/OutputName.h"
#include "project/ProjectEntry.h"
#include "project/ProjectList.h"
#include "shell/WidgetLocalize.h"
#include "shell/help/HelpWindow.h"

#include <QRadioButton>

#include "ui_TFormFP.h"
#include "ui_TFormPP.h"

namespace {

// The label text without "&" and a final ":", for messages.
LString FieldCaption(const QString& label) {
    QString text = label;
    text.remove('&');
    return FromQString(text.trimmed());
}

} // namespace

// ------------------------------------------------------------------ TFormFP

TFormFP::TFormFP(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui_TFormFP>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->ChbNoCompile, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(2001, this); });
}

TFormFP::~TFormFP() = default;

// The module field needs both compiling and the extension ZMT. For "page.zmt" FExtension is "ZMT"
// and the field is enabled, for "page.htm" it stays grey, and ticking ChbNoCompile greys it for
// both.
void TFormFP::UpdateEnabled() {
    const bool compile = !FUi->ChbNoCompile->isChecked();
    FUi->EdOutput->setEnabled(compile);
    FUi->LblOutput->setEnabled(compile);
    FUi->ChbCA->setEnabled(compile);
    const bool module = compile && FExtension == "ZMT";
    FUi->EdLib->setEnabled(module);
    FUi->LblLib->setEnabled(module);
}

bool TFormFP::EditEntry(LString& line) {
    FLine = line;
    FSourcePath = EntryFieldOf(line, EntryField::Source);
    const size_t dot = FSourcePath.View().find_last_of('.');
    FExtension = dot == std::string_view::npos
                     ? LString()
                     : LString(FSourcePath.View().substr(dot + 1)).UpperCase();
    setWindowTitle(ToQString(FormatMes(62, FSourcePath)));
    FUi->EdOutput->setText(ToQString(EntryFieldOf(line, EntryField::Output)));
    FUi->EdLib->setText(ToQString(EntryFieldOf(line, EntryField::StartModule)));
    FUi->ChbCA->setChecked(IsFlagSet(EntryFieldOf(line, EntryField::CompileAlways)));
    FUi->ChbNoCompile->setChecked(IsFlagSet(EntryFieldOf(line, EntryField::CompileDisabled)));
    // Needed even after setChecked, which emits toggled only when the box changes: otherwise the
    // module field could keep the state that suited the previous extension.
    UpdateEnabled();
    FUi->EdOutput->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    line = EditedLine();
    return true;
}

// Raises at the first field that fails; an empty output name skips CheckOutputName. Disabled
// fields are read and checked as well. The result starts from the unedited FLine, so repeated
// calls do not build on each other.
LString TFormFP::EditedLine() const {
    const LString output = FromQString(FUi->EdOutput->text());
    const LString module = StripModuleExtension(FromQString(FUi->EdLib->text()));
    CheckEntryFieldText(output, FieldCaption(FUi->LblOutput->text()));
    CheckEntryFieldText(module, FieldCaption(FUi->LblLib->text()));
    if (!output.IsEmpty())
        CheckOutputName(output, FSourcePath);
    return EditedEntryLine(FLine, output, module, FUi->ChbCA->isChecked(),
                           FUi->ChbNoCompile->isChecked());
}

void TFormFP::accept() {
    try {
        // Called only for its exceptions: the result is dropped, and EditEntry builds the line
        // again once exec has returned.
        EditedLine();
    } catch (const Exception& error) {
        ErrorBox(error.Message());
        FUi->EdOutput->setFocus();
        return;
    }
    QDialog::accept();
}

// ------------------------------------------------------------------ TFormPP

TFormPP::TFormPP(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui_TFormPP>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(307, this); });
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormPP::~TFormPP() = default;

bool TFormPP::EditProject() {
    TProject& project = Project::Current();
    FUi->EditDst->setText(ToQString(project.Destination()));
    FUi->Library->setText(ToQString(project.Library()));
    QRadioButton* styles[] = {FUi->Style0, FUi->Style1, FUi->Style2};
    const int style = project.SaveStyle();
    // A style outside 0 to 2 would index past the array, so it is shown as 0: 2 checks Style2, 5
    // checks Style0. Confirming without another choice then stores 0.
    styles[style >= 0 && style <= 2 ? style : 0]->setChecked(true);
    if (exec() != QDialog::Accepted)
        return false;
    project.SetDestination(FromQString(FUi->EditDst->text()));
    project.SetLibrary(StripModuleExtension(FromQString(FUi->Library->text())));
    project.SetSaveStyle(FUi->Style2->isChecked() ? 2 : FUi->Style1->isChecked() ? 1 : 0);
    // Comes after the setters, so that it finds the new destination in the project.
    project.CleanDestination();
    return true;
}

void TFormPP::accept() {
    try {
        CheckEntryFieldText(FromQString(FUi->Library->text()),
                            FieldCaption(FUi->LblDefLibrary->text()));
    } catch (const Exception& error) {
        ErrorBox(error.Message());
        FUi->Library->setFocus();
        return;
    }
    QDialog::accept();
}
