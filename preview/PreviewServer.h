#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct MHD_Daemon;
struct MHD_Connection;

namespace preview {

// The file under `root` (a native folder path) that a decoded URL path
// names: a folder stands for its index.html. Empty with `status` 404 when
// there is no such file, 403 when the path leaves the folder (a ".."
// component, or a symbolic link that leads outside it).
std::optional<std::string> ResolvePath(const std::string& root, std::string_view urlPath,
                                       int& status);

// The content type of a file name by its extension.
const char* ContentType(std::string_view name);

// The page with the script that reloads it on the server's events, before
// its closing body tag (at the end when there is none). `generation` is the
// site's state the page was served in.
std::string WithReloadScript(std::string page, unsigned generation);

// The page shown instead of the site while its last make failed.
std::string ErrorPage(const std::string& error, unsigned generation);

// Serves a folder over HTTP on 127.0.0.1 and pushes a "reload" server-sent
// event (at /__zimra/events) to every open page when the site changes.
class PreviewServer {
public:
    // Listens on `port` (0: a free one). Raises Exception when it cannot.
    PreviewServer(std::string root, unsigned short port);
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;
    ~PreviewServer();

    unsigned short Port() const { return FPort; }

    // The site was made again: open pages reload. A non-empty `error`
    // (the failed make's message) is shown instead of every page until the
    // next call.
    void SiteChanged(std::string error);

    unsigned Generation() const;

    // Internal to the HTTP callbacks.
    int Answer(MHD_Connection* connection, const char* url, const char* method);
    // Waits for a generation after `since` (at most `waitMs`); the current
    // generation, or nothing when the server stops.
    std::optional<unsigned> WaitForChange(unsigned since, int waitMs);

private:
    std::string FRoot;
    unsigned short FPort = 0;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    unsigned FGeneration = 1;
    std::string FError;
    bool FStopping = false;
    struct StopDaemon {
        void operator()(MHD_Daemon* daemon) const;
    };
    std::unique_ptr<MHD_Daemon, StopDaemon> FDaemon;
};

} // namespace preview
