// The project window offscreen on a project of 10,000 entries (pages with
// titles, images and style sheets): the time until the list is shown, and
// until the title thread has read every title.
#include "app/HeadlessSetup.h"
#include "common/Config.h"
#include "engine/Engine.h"
#include "engine/TableRegistry.h"
#include "html/TagDatabase.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/EngineProjectAccess.h"
#include "shell/project/ProjectWindow.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// An output stream does not create folders, so the parents come first. The temporary stream closes
// at the end of its statement, so the file is complete on return.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path MakeSite(int entries) {
    // The process id keeps two runs at the same time apart. Removing the folder first clears what
    // an earlier process with the same id may have left.
    const fs::path site =
        fs::temp_directory_path() / ("zimra-list-bench-" + std::to_string(getpid()));
    fs::remove_all(site);
    std::string project;
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        std::string name;
        // Two of the four cases are pages, so 10000 entries give 5000 files with a title, 2500
        // images and 2500 style sheets.
        switch (i % 4) {
        case 0:
        case 1:
            name = "pages\\p" + n + ".html";
            WriteFile(site / "pages" / ("p" + n + ".html"),
                      "<html><head><title>Page " + n + "</title></head><body>" +
                          std::string(2000, 'x') + "</body></html>");
            break;
        case 2:
            name = "img\\i" + n + ".gif";
            // The length is given because the data contains zero bytes: built from the pointer
            // alone, the string would end after seven bytes instead of 13.
            WriteFile(site / "img" / ("i" + n + ".gif"),
                      std::string("GIF89a\x10\x00\x20\x00\x00\x00\x00", 13));
            break;
        default:
            name = "css\\s" + n + ".css";
            WriteFile(site / "css" / ("s" + n + ".css"), "p {}");
            break;
        }
        // The output name is what follows the first backslash, so pages\p0.html gives the line
        // pages\p0.html*p0.html**0.
        project += name + "*" + name.substr(name.find('\\') + 1) + "**0\r\n";
    }
    project += "*DST=out\r\n";
    WriteFile(site / "site.zmp", project);
    fs::create_directories(site / "out");
    return site;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetProgramDir(platform::FromNativePath(ZIMRA_BIN_DIR));
    LoadProgramFiles();
    LoadTagDatabase();
    Engine::Initialize();
    InstallEngineProjectAccess();
    // A first argument that is no number gives 0 and with it a project without entries.
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path site = MakeSite(entries);
    SetCurrentProject(
        std::make_unique<TProject>(platform::FromNativePath((site / "site.zmp").string())));
    // Each run makes a new window on the same open project, so the later runs show how much the
    // first one pays for cold caches.
    for (int run = 0; run < 3; ++run) {
        TFormList window;
        double shown = 0, titles = 0;
        int titled = 0;
        const Clock::time_point start = Clock::now();
        // The timer can fire only when an event loop runs, which is the one ChooseFile keeps going
        // until reject ends it. So shown is taken at the first turn of that loop. The lambda holds
        // the local variables by reference, which works because they outlive the call.
        QTimer::singleShot(0, &window, [&] {
            shown = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            window.WaitForTitles();
            titles = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // Counting comes after both times were taken, so it does not add to them.
            for (int i = 0; i < window.ItemCount(); ++i)
                titled += window.ItemText(i, 1).isEmpty() ? 0 : 1;
            window.reject();
        });
        window.ChooseFile(1, LString(), LString());
        std::printf("%d entries: list shown after %.1f ms, all titles after %.1f ms (%d titles)\n",
                    entries, shown, titles, titled);
    }
    // The project is closed before its folder is deleted from under it.
    CloseCurrentProject();
    fs::remove_all(site);
    return 0;
}
