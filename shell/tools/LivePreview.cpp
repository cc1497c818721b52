/*
 * Serves the open project's destination folder on the local machine and compiles the first entry
 * again when a watched folder changes. Start sets up the server and the watch, compiles once and
 * arms the timer; each Poll that finds a change compiles and passes the outcome to the server
 * through SiteChanged. Stop releases both objects.
 */
#include "shell/tools/LivePreview.h"

#include "common/Config.h"
#include "editor/ui/QtText.h"
#include "platform/FileSystem.h"
#include "platform/FileWatch.h"
#include "preview/PreviewServer.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "shell/CompileDialog.h"
#include "shell/MainWindow.h"

#include <QTimer>

namespace {

constexpr int PollMs = 100;

} // namespace

TLivePreview::TLivePreview(TFormMain* main) : QObject(main), FMain(main), FTimer(new QTimer(this)) {
    FTimer->setInterval(PollMs);
    connect(FTimer, &QTimer::timeout, this, [this] { Poll(); });
}

TLivePreview::~TLivePreview() = default;

bool TLivePreview::Start() {
    if (!CurrentProject())
        return false;
    Stop();
    const TProject& project = Project::Current();
    const std::string destination = platform::NativePath(project.GetDestFolder());
    auto watch = std::make_unique<platform::FileWatch>();
    // The compile writes here; counting its output as a change would set off another compile.
    watch->Skip(destination);
    watch->WatchTree(platform::NativePath(project.GetFolder()));
    if (!LibraryFolder().IsEmpty())
        watch->WatchTree(platform::NativePath(LibraryFolder()));
    FServer = std::make_unique<preview::PreviewServer>(destination, 0);
    FWatch = std::move(watch);
    if (project.EntryCount() > 0)
        FMain->CompileFileOf(project.EntryPath(0));
    FWatch->Drain();
    FServer->SiteChanged(std::string());
    FTimer->start();
    return true;
}

void TLivePreview::Stop() {
    FTimer->stop();
    FServer.reset();
    FWatch.reset();
}

// Needs a running server, since the port is read from it. "sub\a.html" is addressed as
// /sub/a.html.
LString TLivePreview::UrlOf(const LString& output) const {
    QString path = ToQString(output);
    path.replace('\\', '/');
    return LString("http://127.0.0.1:") + LString(static_cast<int>(FServer->Port())) + "/" +
           FromQString(path);
}

void TLivePreview::Poll() {
    // Tested before Wait, so changes that arrive while the engine is busy stay unread until a
    // later tick.
    if (!FServer || FMain->EngineBusy() || !CurrentProject())
        return;
    if (FWatch->Wait(0).empty())
        return;
    const TProject& project = Project::Current();
    if (project.EntryCount() == 0)
        return;
    FTimer->stop();
    const LString output = FMain->CompileFileOf(project.EntryPath(0));
    FWatch->Drain();
    std::string error;
    // An empty output alone is no error; it counts only when the dialog's label is bold.
    if (output.IsEmpty() && FMain->CompileDialog()->LabelIsBold())
        error = FMain->CompileDialog()->LabelText().toStdString();
    if (FServer) {
        FServer->SiteChanged(error);
        FTimer->start();
    }
}
