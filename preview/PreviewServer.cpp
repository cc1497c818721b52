/*
 * Serves a folder over HTTP to this machine and reloads open HTML pages when the site changes.
 * Each HTML page gets a script that opens an event stream with the generation the page was served
 * at; SiteChanged raises the generation and wakes the streams, which then send a reload event.
 * Requests run on libmicrohttpd's connection threads, where Answer picks between the stream, a
 * file and an error page. FLock guards the generation, the error text and the stop flag, which
 * those threads share with the owner.
 */
#include "preview/PreviewServer.h"

#include "base/Errors.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace preview {

namespace {

const char* const EventsPath = "/__zimra/events";

std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Inside(const std::string& root, const std::string& path) {
    // The character after the root must be a slash: for the root "/site", "/site2/a" has the right
    // prefix but is outside.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root.back() == '/' || path[root.size()] == '/'));
}

bool IsHtml(std::string_view name) {
    const std::string_view type = ContentType(name);
    return type.substr(0, 9) == "text/html";
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

MHD_Result Send(MHD_Connection* connection, unsigned status, std::string body, const char* type) {
    // The body ends with this call and the response may be sent later, so the library must copy
    // it.
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    const MHD_Result result = MHD_queue_response(connection, status, response);
    // Drops only this function's reference; the queued response holds its own.
    MHD_destroy_response(response);
    return result;
}

// The state of one event stream: the generation its page has seen.
struct EventStream {
    PreviewServer* Server;
    unsigned Seen;
    std::string Pending;
};

ssize_t ReadEvents(void* cls, uint64_t, char* buffer, size_t max) {
    auto* stream = static_cast<EventStream*>(cls);
    if (stream->Pending.empty()) {
        // Blocks for at most 10 seconds. On a timeout a comment line goes out, which browsers
        // ignore but which lets a closed connection be noticed. No value means the server is
        // stopping, and the stream ends so its thread can finish.
        const std::optional<unsigned> now = stream->Server->WaitForChange(stream->Seen, 10000);
        if (!now)
            return MHD_CONTENT_READER_END_OF_STREAM;
        if (*now != stream->Seen) {
            stream->Seen = *now;
            stream->Pending = "event: reload\ndata: " + std::to_string(*now) + "\n\n";
        } else {
            stream->Pending = ": waiting\n\n";
        }
    }
    // What does not fit stays in Pending for the next call. Pending holds text here on either
    // path, so the reader has something to return.
    const size_t n = std::min(max, stream->Pending.size());
    std::memcpy(buffer, stream->Pending.data(), n);
    stream->Pending.erase(0, n);
    return static_cast<ssize_t>(n);
}

void FreeEvents(void* cls) {
    std::unique_ptr<EventStream> owned(static_cast<EventStream*>(cls));
}

MHD_Result Handle(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char*, size_t*, void**) {
    return static_cast<PreviewServer*>(cls)->Answer(connection, url, method) ? MHD_YES : MHD_NO;
}

} // namespace

std::optional<std::string> ResolvePath(const std::string& root, std::string_view urlPath,
                                       int& status) {
    // Stays the answer for each early return below that does not set 403.
    status = 404;
    if (urlPath.empty() || urlPath[0] != '/' || urlPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string relative;
    for (size_t at = 1; at <= urlPath.size();) {
        // Backslashes split too, so "/a/..\b" is refused like "/a/../b". Empty and "." parts
        // vanish: "/a//./b" becomes "/a/b".
        size_t end = urlPath.find_first_of("/\\", at);
        if (end == std::string_view::npos)
            end = urlPath.size();
        const std::string_view part = urlPath.substr(at, end - at);
        if (part == "..") {
            status = 403;
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            relative += '/';
            relative += part;
        }
        at = end + 1;
    }
    const std::string realRoot = RealPath(root);
    if (realRoot.empty())
        return std::nullopt;
    std::string path = realRoot + relative;
    if (IsFolder(path))
        path += "/index.html";
    // Resolves symbolic links, so a link inside the root that leads out of it fails the check
    // below, which the test for ".." cannot catch.
    const std::string real = RealPath(path);
    if (real.empty())
        return std::nullopt;
    if (!Inside(realRoot, real)) {
        status = 403;
        return std::nullopt;
    }
    if (IsFolder(real))
        return std::nullopt;
    status = 200;
    return real;
}

const char* ContentType(std::string_view name) {
    static const struct {
        const char* extension;
        const char* type;
    } types[] = {
        {"html", "text/html"},
        {"htm", "text/html"},
        {"shtml", "text/html"},
        {"css", "text/css"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"xml", "application/xml"},
        {"txt", "text/plain"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"svg", "image/svg+xml"},
        {"ico", "image/vnd.microsoft.icon"},
        {"webp", "image/webp"},
        {"pdf", "application/pdf"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"zip", "application/zip"},
    };
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const auto& entry : types)
        if (extension == entry.extension)
            return entry.type;
    return "application/octet-stream";
}

std::string WithReloadScript(std::string page, unsigned generation) {
    const std::string script =
        "<script>(function(){var s=new EventSource('" + std::string(EventsPath) +
        "?since=" + std::to_string(generation) +
        "');s.addEventListener('reload',function(){s.close();location.reload();});})();</script>";
    // The last closing body tag, in any case.
    size_t at = std::string::npos;
    for (size_t i = page.size(); i-- > 0;) {
        // The search runs from the end, so the same text in an earlier script or comment is passed
        // over. Seven bytes are the six compared plus at least one after them.
        if (page[i] == '<' && page.size() - i >= 7 &&
            strncasecmp(page.data() + i, "</body", 6) == 0) {
            at = i;
            break;
        }
    }
    if (at == std::string::npos)
        page += script;
    else
        page.insert(at, script);
    return page;
}

std::string ErrorPage(const std::string& error, unsigned generation) {
    return WithReloadScript("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                                Escaped(error.substr(0, error.find('\n'))) +
                                "</title></head>\n<body><pre style=\"color:#a00\">" +
                                Escaped(error) + "</pre></body></html>\n",
                            generation);
}

void PreviewServer::StopDaemon::operator()(MHD_Daemon* daemon) const {
    MHD_stop_daemon(daemon);
}

PreviewServer::PreviewServer(std::string root, unsigned short port) : FRoot(std::move(root)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A thread per connection lets an event stream block in WaitForChange without holding up other
    // requests. The timeout of 0 switches the idle limit off, as streams stay open for long.
    FDaemon.reset(MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD,
                                   port, nullptr, nullptr, &Handle, this, MHD_OPTION_SOCK_ADDR,
                                   &address, MHD_OPTION_CONNECTION_TIMEOUT, 0u, MHD_OPTION_END));
    if (!FDaemon)
        throw Exception(LString("cannot listen on 127.0.0.1:") + LString(static_cast<int>(port)) +
                        ": " + std::strerror(errno));
    // With port 0 the system picks a free one; the daemon is asked which.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(FDaemon.get(), MHD_DAEMON_INFO_BIND_PORT);
    FPort = info ? info->port : port;
}

PreviewServer::~PreviewServer() {
    {
        std::lock_guard lock(FLock);
        // Set under the lock, so a waiter cannot test the flag, miss the notification and go to
        // sleep.
        FStopping = true;
    }
    // Waiting streams must wake before the daemon stops, because stopping waits for their threads,
    // which could otherwise sleep for up to 10 seconds.
    FChanged.notify_all();
    FDaemon.reset();
}

void PreviewServer::SiteChanged(std::string error) {
    {
        std::lock_guard lock(FLock);
        ++FGeneration;
        FError = std::move(error);
    }
    FChanged.notify_all();
}

unsigned PreviewServer::Generation() const {
    std::lock_guard lock(FLock);
    return FGeneration;
}

std::optional<unsigned> PreviewServer::WaitForChange(unsigned since, int waitMs) {
    std::unique_lock lock(FLock);
    // Returns at once when the generation already differs, so a change before the call is not
    // lost.
    FChanged.wait_for(lock, std::chrono::milliseconds(waitMs),
                      [&] { return FStopping || FGeneration != since; });
    if (FStopping)
        return std::nullopt;
    return FGeneration;
}

int PreviewServer::Answer(MHD_Connection* connection, const char* url, const char* method) {
    // libmicrohttpd leaves out the body for HEAD, so both methods share the code below.
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 &&
        std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
        return Send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "method not allowed\n", "text/plain");
    unsigned generation;
    std::string error;
    {
        // Both are read together and before the file is opened. If the site changes while the file
        // is read, the page carries the older generation and reloads as soon as its stream
        // connects.
        std::lock_guard lock(FLock);
        generation = FGeneration;
        error = FError;
    }
    if (std::strcmp(url, EventsPath) == 0) {
        const char* since = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "since");
        // A page served at generation 4 that connects when the server is at 5 starts with Seen =
        // 4, so its first wait ends at once with a reload. The initial comment line gives the
        // first read something to send without waiting.
        auto stream = std::make_unique<EventStream>(EventStream{
            this, since ? static_cast<unsigned>(std::strtoul(since, nullptr, 10)) : generation,
            ": connected\n\n"});
        MHD_Response* response = MHD_create_response_from_callback(
            MHD_SIZE_UNKNOWN, 1024, &ReadEvents, stream.get(), &FreeEvents);
        // The unique_ptr still owns the stream here and frees it.
        if (!response)
            return MHD_NO;
        stream.release(); // the response frees it
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
        MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
        const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
        MHD_destroy_response(response);
        return result;
    }
    int status = 404;
    const std::optional<std::string> path = ResolvePath(FRoot, url, status);
    if (!path) {
        // The file may be missing because of the recorded error, so the error is shown instead of
        // a 404; a 403 stays.
        if (!error.empty() && status == 404)
            return Send(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, ErrorPage(error, generation),
                        "text/html; charset=utf-8");
        return Send(connection, static_cast<unsigned>(status),
                    status == 403 ? "forbidden\n" : "not found\n", "text/plain");
    }
    const bool html = IsHtml(*path);
    // Only HTML gives way to the error page; styles and images are still served from the disk.
    if (html && !error.empty())
        return Send(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, ErrorPage(error, generation),
                    "text/html; charset=utf-8");
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return Send(connection, MHD_HTTP_FORBIDDEN, "forbidden\n", "text/plain");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string body = bytes.str();
    if (html)
        body = WithReloadScript(std::move(body), generation);
    return Send(connection, MHD_HTTP_OK, std::move(body), ContentType(*path));
}

} // namespace preview
