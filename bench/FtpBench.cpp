// Uploads to the loopback FTP server of the tests: many small pages on one
// control connection, plain and with TLS, beside the same upload made by
// lftp's "mirror -R"; and the listing parser on a long listing.
#include "shell/publish/CurlFtpClient.h"
#include "shell/publish/RemoteListing.h"
#include "tests/publish/TestProcess.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* User = "web";
constexpr const char* Password = "bench-pass";
constexpr int PageCount = 1000;

std::string Page(int n) {
    std::string page = "<html><head><title>Page " + std::to_string(n) + "</title></head><body>\r\n";
    while (page.size() < 4000)
        page += "<p>Some text of page " + std::to_string(n) + " for the upload benchmark.</p>\r\n";
    return page + "</body></html>\r\n";
}

// The site to upload and a running server with an empty root.
struct Site {
    ScratchFolder local;
    ScratchFolder root;
    ScratchFolder work;
    std::unique_ptr<TestProcess> server;

    explicit Site(bool tls) {
        for (int n = 0; n < PageCount; ++n)
            local.Write("page" + std::to_string(n) + ".html", Page(n));
        std::vector<std::string> args = {
            "/usr/bin/python3", std::string(ZIMRA_PUBLISH_TEST_DIR) + "/ftp_server.py",
            "--root",           root.Native(),
            "--user",           User,
            "--password",       Password};
        if (tls) {
            args.push_back("--tls-cert-out");
            args.push_back(work.Native("cert.pem"));
        }
        server = std::make_unique<TestProcess>(args, work.Native("server.err"));
    }
};

void UploadAll(benchmark::State& state, bool tls) {
    Site site(tls);
    for (auto _ : state) {
        CurlFtpClient client;
        client.SetHost("127.0.0.1");
        client.SetPort(site.server->Port());
        client.SetUser(User);
        client.SetPassword(SecretText(Password));
        if (tls)
            client.SetTrustedCertificates(platform::FromNativePath(site.work.Native("cert.pem")));
        client.Connect();
        for (int n = 0; n < PageCount; ++n) {
            const std::string name = "page" + std::to_string(n) + ".html";
            client.Store(site.local.ProgramPath(name), LString(name));
        }
        client.Disconnect();
        if (site.root.List().size() != PageCount) {
            state.SkipWithError("not every file arrived");
            break;
        }
    }
    state.counters["files"] = PageCount;
    state.counters["files/s"] =
        benchmark::Counter(PageCount, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_UploadPagesOneConnection(benchmark::State& state) {
    UploadAll(state, false);
}
BENCHMARK(BM_UploadPagesOneConnection)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UploadPagesOneConnectionTls(benchmark::State& state) {
    UploadAll(state, true);
}
BENCHMARK(BM_UploadPagesOneConnectionTls)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The same upload by lftp (Debian's), for comparison.
void BM_LftpMirrorReverse(benchmark::State& state) {
    Site site(false);
    const std::string script =
        "set ftp:ssl-allow no; set net:max-retries 1; mirror -R --no-perms " + site.local.Native() +
        " site; quit";
    const std::string port = std::to_string(site.server->Port());
    const std::string login = std::string(User) + "," + Password;
    for (auto _ : state) {
        std::vector<std::string> args = {"lftp", "-u", login,  "-p",
                                         port,   "-e", script, "127.0.0.1"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawnp(&pid, "lftp", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("lftp is not installed");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        state.PauseTiming();
        if (site.root.List("site").size() != PageCount) {
            state.SkipWithError("lftp did not upload every file");
            break;
        }
        std::filesystem::remove_all(site.root.Native("site"));
        state.ResumeTiming();
    }
    state.counters["files"] = PageCount;
    state.counters["files/s"] =
        benchmark::Counter(PageCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LftpMirrorReverse)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ParseUnixListing(benchmark::State& state) {
    std::vector<LString> lines = {"total 4000"};
    for (int n = 0; n < 10000; ++n)
        lines.push_back(LString("-rw-r--r--    1 web      web          " +
                                std::to_string(4000 + n) + " Jun 14 23:59 page" +
                                std::to_string(n) + ".html"));
    const platform::DateTime now{2026, 6, 15, 12, 0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseRemoteListing(lines, now));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ParseUnixListing)->Unit(benchmark::kMillisecond);

} // namespace
