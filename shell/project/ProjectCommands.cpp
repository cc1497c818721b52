// The main window's commands of the project window, new documents and site
// verification.

#include "base/Errors.h"
#include "common/MessageBoxes.h"
#include "common/PathHelpers.h"
#include "editor/ui/QtText.h"
#include "engine/Engine.h"
#include "project/CurrentProject.h"
#include "shell/MainWindow.h"
#include "shell/documents/MText.h"
#include "shell/project/NewDialogs.h"
#include "shell/project/ProjectWindow.h"
#include "shell/project/PropertyDialogs.h"
#include "shell/project/VerifyDialog.h"

void TFormMain::CommandProjectWindow() {
    if (!CurrentProject())
        return;
    // The lambda becomes the action behind the window's New button; TFormList::NewFile ignores the
    // bool it returns.
    const LString chosen =
        ChooseProjectFile(this, 0, LString(), LString(), [this] { return RunNewFileDialog(); });
    // An empty result means nothing was chosen. The project is asked for again after the modal
    // window, because the entry path is completed with the folder of the project that is current
    // now.
    if (!chosen.IsEmpty() && CurrentProject())
        OpenAny(EntryFilePath(chosen, CurrentProject()->GetFolder()));
}

void TFormMain::CommandProjectOptions() {
    if (!CurrentProject())
        return;
    TFormPP dialog(this);
    dialog.setObjectName("TFormPP");
    try {
        dialog.EditProject();
    } catch (const Exception& error) {
        // The settings stay stored when only the clean-up refused.
        ErrorBox(error.Message());
    }
    // Stands outside the try, so it also runs after a caught error; an exception of its own goes
    // to the caller.
    CurrentProject()->SaveIfModified();
}

void TFormMain::CommandVerifySite() {
    if (!CurrentProject())
        return;
    TFormVerifing dialog(this);
    dialog.setObjectName("TFormVerifing");
    dialog.VerifySite();
}

bool TFormMain::RunNewFileDialog() {
    TFormNewFile dialog(this);
    dialog.setObjectName("TFormNewFile");
    return dialog.Run();
}

int TFormMain::RunNewDialog() {
    TFormNew dialog(this);
    dialog.setObjectName("TFormNew");
    return dialog.Run();
}

bool TFormMain::NewPage() {
    LString result;
    try {
        result = Engine::CallModuleLabel("%NewHTML", LString(), {SelectedText()});
    } catch (const MError& error) {
        // Only an error that carries a place in a file moves the editor there; the error goes on
        // to the caller in either case.
        if (error.Located && !error.File.IsEmpty())
            ShowPosition(error.File, error.Line, error.Column, error.Length);
        throw;
    }
    if (result.IsEmpty())
        return false;
    TWizNewHTML& wizard = NewPageWizard(this);
    // ".zmt" needs both the macro box and an open project. With the box checked but no project, a
    // chosen ".html" opens "*.html".
    const LString kind =
        wizard.MacroChecked() && CurrentProject() ? LString(".zmt") : wizard.ChosenType();
    OpenDocument("*" + kind);
    // SelectedText() was read before OpenDocument, from the document active then; the three items
    // go in only once the new document is open.
    WrapSelection(result.Item(1), result.Item(2), result.Item(3));
    return true;
}

void TFormMain::NewStyleSheet() {
    // Opened before the label runs, unlike in NewPage, so an empty result leaves the new document
    // without inserted text.
    OpenDocument("*.css");
    LString result;
    try {
        result = Engine::CallModuleLabel("%NewCSS", LString());
    } catch (const MError& error) {
        if (error.Located && !error.File.IsEmpty())
            ShowPosition(error.File, error.Line, error.Column, error.Length);
        throw;
    }
    if (!result.IsEmpty())
        WrapSelection(result.Item(1), LString(), result.Item(2));
}

void TFormMain::NewProject() {
    if (!CloseProject())
        return;
    OpenProject(LString());
    // OpenProject may leave no current project, hence the test; the new-file dialog is offered in
    // both cases.
    if (CurrentProject())
        CurrentProject()->SaveProject();
    RunNewFileDialog();
}
