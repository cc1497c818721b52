/*
 * Runs the window program from start to exit: it loads the configuration and messages, works out
 * the path to open, offers it to a running copy and otherwise sets up the engine and the main
 * window and enters the event loop. The order of the setup matters, and the shutdown at the end
 * largely reverses it.
 */
#include "app/DesktopEntry.h"

#include "app/HeadlessSetup.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileHelpers.h"
#include "common/MessageBoxes.h"
#include "common/Messages.h"
#include "common/SpecialFolders.h"
#include "editor/ui/QtText.h"
#include "engine/Engine.h"
#include "engine/FlushTimer.h"
#include "engine/TableRegistry.h"
#include "html/TagDatabase.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/DocumentRules.h"
#include "project/EngineProjectAccess.h"
#include "shell/MainWindow.h"
#include "shell/QtUiHost.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>
#include <string_view>

namespace {

// The command line after the program name, taken whole: spaces belong to
// the path.
LString Argument(int argc, char** argv) {
    LString text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += platform::FromNativePath(argv[i]);
    }
    return text;
}

// The folder the program starts in: DefDir, else the user's documents
// folder, else where it was started.
void SetDefaultFolder() {
    LString folder = GetConfig("DefDir");
    if (folder.IsEmpty())
        folder = SpecialFolder(SpecialFolderId::Documents);
    // A configured folder that does not exist leads straight to the current folder; the documents
    // folder is tried only when DefDir is empty.
    if (folder.IsEmpty() || !platform::IsFolder(folder))
        folder = platform::CurrentFolder();
    platform::SetCurrentFolder(folder);
    TProject::SetDefaultFolder(platform::CurrentFolder());
}

} // namespace

int ZimraRunDesktop(int* argcPointer, char** argv) {
    int& argc = *argcPointer;
    // Relative names on the command line are the user's, so they are taken
    // against this folder before anything can change the current folder.
    const LString startFolder = platform::StartingFolder();
    // Qt removes its own options from argc and argv, so the code below sees what is left. It keeps
    // a reference to argc, which therefore refers to the caller's variable.
    QApplication application(argc, argv);
    if (!LoadProgramFiles()) {
        bool configReadable = true;
        // The failure above does not tell which file was at fault, so the configuration is loaded
        // once more to choose the message.
        try {
            LoadConfig();
        } catch (const Exception&) {
            configReadable = false;
        }
        QMessageBox::critical(nullptr, QStringLiteral("Zimra"),
                              configReadable ? QStringLiteral("Can't load message file")
                                             : QStringLiteral("Can't load CFG file"));
        return 1;
    }
    QtUiHost ui;
    SetUi(&ui);
    // Declared after `ui` and so destroyed before it: on every return from here on, the pointer is
    // cleared while the object still exists.
    struct UiReset {
        ~UiReset() { SetUi(nullptr); }
    } uiReset;

    // Setup and uninstall come with a later version.
    const std::string_view mode = argc >= 2 ? std::string_view(argv[1]) : std::string_view();
    if ((argc == 2 && mode == "/setup") || mode == "/uninstall") {
        ErrorBox(MesName("NotAvailableYet"));
        return 1;
    }
    LString path;
    try {
        path = StartPathFromArgument(Argument(argc, argv), startFolder);
    } catch (const Exception& error) {
        ErrorBox(error.Message());
        return 1;
    }
    // When a running copy has taken the path, this one ends before the engine is initialised.
    if (IsHandedOver(path) && SingleInstance::HandOver(path))
        return 0;

    Project::SetDestination(GetTempDir());
    SetDefaultFolder();
    Engine::Initialize();
    Engine::InstallTableFiles();
    InstallEngineProjectAccess();
    FlushTimer tables(Engine::TableFiles());
    int status = 0;
    {
        TFormMain window(&tables);
        ui.SetMainWindow(&window);
        SingleInstance instance;
        // The result tells whether the file was opened; after an error it is false and the path is
        // not added to the files to reopen. The window comes forward in both cases. `instance` is
        // declared after `window`, so it is destroyed first and the captured reference stays
        // valid.
        instance.Listen([&window](const LString& handed) {
            bool opened = false;
            try {
                window.OpenAny(handed);
                window.AddToReopen(handed);
                opened = true;
            } catch (const Exception& error) {
                ErrorBox(error.Message());
            }
            // Minimised and restored, so the desktop brings it to the front.
            const bool maximized = window.isMaximized();
            window.showMinimized();
            if (maximized)
                window.showMaximized();
            else
                window.showNormal();
            window.raise();
            window.activateWindow();
            return opened;
        });
        // A failure is shown, but the program starts all the same.
        try {
            LoadTagDatabase();
        } catch (const Exception& error) {
            ErrorBox(error.Message());
        }
        window.ShowAsConfigured();
        window.SetStartRequest(StartRequest(path, startFolder));
        status = application.exec();
        // `ui` outlives the window, so its pointer is cleared before the window is destroyed.
        ui.SetMainWindow(nullptr);
        CloseCurrentProject();
    }
    // Comes after the project is closed and the window destroyed, and before the table store is
    // taken from the engine.
    tables.FlushAtExit();
    Engine::SetTableStore(nullptr);
    return status;
}
