#include "app/DesktopEntry.h"

#include "app/HeadlessSetup.h"
#include "app/ProvisionalWindow.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "editor/ui/QtText.h"
#include "html/TagDatabase.h"
#include "platform/FileSystem.h"

#include <QApplication>
#include <QMessageBox>

int ZimraRunDesktop(int* argc, char** argv) {
    QApplication application(*argc, argv);
    // The two start-up failures have fixed texts: without the files there
    // are no messages to show.
    bool configReadable = true;
    try {
        LoadConfig();
    } catch (const Exception&) {
        configReadable = false;
    }
    if (!configReadable || !LoadProgramFiles()) {
        QMessageBox::critical(nullptr, QStringLiteral("Zimra"),
                              configReadable ? QStringLiteral("Can't load message file")
                                             : QStringLiteral("Can't load CFG file"));
        return 1;
    }
    try {
        LoadTagDatabase();
    } catch (const Exception& e) {
        QMessageBox::critical(nullptr, ToQString(ProgramTitle()), ToQString(e.Message()));
        return 1;
    }
    ProvisionalWindow window;
    for (int i = 1; i < *argc; ++i)
        window.OpenFile(platform::FromNativePath(argv[i]));
    if (window.TabCount() == 0)
        return 1;
    window.show();
    return application.exec();
}
