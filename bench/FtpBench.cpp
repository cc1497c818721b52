// Uploads to the loopback FTP server of the tests: many small pages on one
// control connection, plain and with TLS, beside the same upload made by
// lftp's "mirror -R"; the whole publishing run of a 1,000-page project, all
// files and changed files only after touching 10, beside lftp doing the
// same; and the listing parser on a long listing.
#include "project/Project.h"
#include "publish/CurlFtpClient.h"
#include "publish/PublishRun.h"
#include "publish/RemoteListing.h"
#include "publish/SecretStore.h"
#include "tests/publish/TestProcess.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; posix_spawnp gets it below so that lftp runs with
// the environment of the benchmark.
extern char** environ;

namespace {

// Handed to the server on its command line and to each client at login, so both sides agree as
// long as they use these constants.
constexpr const char* User = "web";
constexpr const char* Password = "bench-pass";
constexpr int PageCount = 1000;

// Adds whole paragraphs until the text reaches 4000 bytes, then closes it, so a page is a little
// over 4000 bytes and its content depends on n alone.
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
    // Declared after the folders, so it is destroyed before them: the process object goes first,
    // then the root it serves and the folder with its error output.
    std::unique_ptr<TestProcess> server;

    explicit Site(bool tls) {
        for (int n = 0; n < PageCount; ++n)
            local.Write("page" + std::to_string(n) + ".html", Page(n));
        std::vector<std::string> args = {
            "/usr/bin/python3", std::string(ZIMRA_PUBLISH_TEST_DIR) + "/ftp_server.py",
            "--root",           root.Native(),
            "--user",           User,
            "--password",       Password};
        // The server gets a path for its certificate in the work folder; UploadAll hands the same
        // path to the client as the certificates to trust, so the two names must stay equal.
        if (tls) {
            args.push_back("--tls-cert-out");
            args.push_back(work.Native("cert.pem"));
        }
        server = std::make_unique<TestProcess>(args, work.Native("server.err"));
    }
};

// Each round uses a new client, so the time covers connecting, logging in, 1,000 stores and
// disconnecting. The site is built once, before the loop, and is not timed.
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
        // Later rounds store the same names again, so the count stays at PageCount. It shows that
        // the files exist, not that their content is right.
        if (site.root.List().size() != PageCount) {
            state.SkipWithError("not every file arrived");
            break;
        }
    }
    state.counters["files"] = PageCount;
    // The rate is PageCount times the iterations divided by the elapsed time: 3 rounds in 6
    // seconds would show 500 files/s.
    state.counters["files/s"] =
        benchmark::Counter(PageCount, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_UploadPagesOneConnection(benchmark::State& state) {
    UploadAll(state, false);
}
// Real time is measured because much of the work happens in the server process and in waiting for
// it, which the CPU time of this thread would leave out.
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
    // Reverse mirroring uploads the local folder into "site" under the server root. TLS is turned
    // off to match the plain upload, and "quit" ends lftp so that the wait below returns.
    const std::string script =
        "set ftp:ssl-allow no; set net:max-retries 1; mirror -R --no-perms " + site.local.Native() +
        " site; quit";
    const std::string port = std::to_string(site.server->Port());
    const std::string login = std::string(User) + "," + Password;
    for (auto _ : state) {
        std::vector<std::string> args = {"lftp", "-u", login,  "-p",
                                         port,   "-e", script, "127.0.0.1"};
        // The pointers lead into the strings of args, so args must stay alive and unchanged until
        // the spawn; the array has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        // The result is an error number, zero on success, and not -1 with errno. lftp is looked up
        // through PATH.
        if (::posix_spawnp(&pid, "lftp", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("lftp is not installed");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Counting and deleting are kept out of the time. The folder has to go, because mirror
        // skips files it finds up to date and the next round would then upload next to nothing.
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

// ------------------------------------------------- the publishing run

constexpr int TouchedCount = 10;

// Sets both access and modification time to a whole second, with zero nanoseconds, so dates
// compared later do not differ by a fraction.
void SetTime(const std::string& native, int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    ::utimensat(AT_FDCWD, native.c_str(), times, 0);
}

std::string PageName(int n) {
    return "page" + std::to_string(n) + ".html";
}

// A project of PageCount pages made an hour ago into its destination folder,
// and a server with an empty remote folder "site" that logs its commands.
struct PublishedSite {
    ScratchFolder project;
    ScratchFolder root;
    ScratchFolder work;
    std::unique_ptr<TestProcess> server;
    std::unique_ptr<TProject> zmp;
    // Initialised before the constructor body, which already uses it to date the pages. It stays
    // fixed, so TouchTen can put the same date back each round.
    int64_t made = platform::Now().seconds - 3600;

    PublishedSite() {
        std::string entries;
        for (int n = 0; n < PageCount; ++n) {
            // One line per page, for n = 7 "page7.html*page7.html**0". The page itself is written
            // straight into "out", the folder named by the DST line, so nothing has to be
            // generated before publishing.
            entries += PageName(n) + "*" + PageName(n) + "**0\r\n";
            project.Write("out/" + PageName(n), Page(n));
            SetTime(project.Native("out/" + PageName(n)), made);
        }
        project.Write("site.zmp", entries + "*DST=out\r\n");
        std::filesystem::create_directory(root.Native("site"));
        // The command log is what Stores() reads; it counts uploads on the server side, the same
        // way for whichever client sent them.
        server = std::make_unique<TestProcess>(
            std::vector<std::string>{"/usr/bin/python3",
                                     std::string(ZIMRA_PUBLISH_TEST_DIR) + "/ftp_server.py",
                                     "--root", root.Native(), "--user", User, "--password",
                                     Password, "--log", work.Native("commands.log")},
            work.Native("server.err"));
        zmp = std::make_unique<TProject>(project.ProgramPath("site.zmp"));
    }

    FTP_Params Connection() const {
        FTP_Params params;
        params.Description = "bench";
        params.Server = "127.0.0.1";
        params.UserName = User;
        params.Password = SecretText(Password);
        params.Port = server->Port();
        params.RemoteDirectory = "site";
        return params;
    }

    // Client, store and events are new for each call, so a run pays for its own connection, while
    // the project object is shared by all runs on this site. The password comes with Connection(),
    // as the store offers none.
    PublishResult Publish(UploadChoice choice) {
        CurlFtpClient client;
        NoStore store;
        PublishEvents events;
        events.Log = [this](const LString&) { ++logLines; };
        PublishRequest request;
        request.Choice = choice;
        PublishRun run(*zmp, Connection(), client, store, events);
        return run.Run(request);
    }

    // STOR commands the server received so far.
    int Stores() const {
        // Reads the log from its beginning each time, so the result is a running total and callers
        // subtract an earlier value. rfind with position 0 matches only at the start of a line:
        // "STOR page1.html" counts.
        std::ifstream in(work.Native("commands.log"));
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.rfind("STOR ", 0) == 0;
        return n;
    }

    // Every remote copy dated half an hour ago, every local file an hour
    // ago, then TouchedCount local files (a different ten each round)
    // touched now.
    void TouchTen(int round) {
        // Untouched files end up at least 1800 seconds older than their remote copies and touched
        // ones 1800 seconds newer, a gap wide enough that rounding to minutes cannot change the
        // outcome.
        const int64_t now = platform::Now().seconds;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Native("site")))
            SetTime(entry.path().string(), now - 1800);
        // Must come before the touching below: it takes back the dates of the previous round,
        // whose ten files would otherwise still look new.
        for (int n = 0; n < PageCount; ++n)
            SetTime(project.Native("out/" + PageName(n)), made);
        // Round 3 touches pages 30 to 39; round 100 wraps round to pages 0 to 9.
        for (int i = 0; i < TouchedCount; ++i)
            SetTime(project.Native("out/" + PageName((round * TouchedCount + i) % PageCount)), now);
    }

    // Answers every request with Unavailable, so the benchmark neither needs a secret store nor
    // leaves a password in one.
    struct NoStore : SecretStore {
        bool IsAvailable() override { return false; }
        Result Lookup(const SecretKey&, SecretText&) override { return Result::Unavailable; }
        Result Save(const SecretKey&, const LString&, const SecretText&) override {
            return Result::Unavailable;
        }
        Result Remove(const SecretKey&) override { return Result::Unavailable; }
    };

    int logLines = 0;
};

// The remote files of the previous round stay in place: the choice All is expected to send them
// regardless, and a run with any other count than PageCount ends the benchmark as an error.
void BM_PublishRunAllFiles(benchmark::State& state) {
    PublishedSite site;
    PublishResult result;
    for (auto _ : state) {
        result = site.Publish(UploadChoice::All);
        if (result.Status != PublishStatus::Success || result.Uploaded != PageCount) {
            state.SkipWithError(("run failed: " + result.Error.ToStdString()).c_str());
            break;
        }
    }
    state.counters["files sent"] = result.Uploaded;
    state.counters["files/s"] =
        benchmark::Counter(PageCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PublishRunAllFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PublishRunChangedAfterTouchingTen(benchmark::State& state) {
    PublishedSite site;
    // This untimed run fills the remote folder; without it the first timed round would find no
    // remote copies to compare with and would have to send all pages.
    if (site.Publish(UploadChoice::All).Status != PublishStatus::Success) {
        state.SkipWithError("first upload failed");
        return;
    }
    PublishResult result;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Dating 2,000 files is kept out of the time. Five iterations give rounds 0 to 4, so pages
        // 0 to 49 are touched, ten at a time.
        site.TouchTen(round++);
        state.ResumeTiming();
        result = site.Publish(UploadChoice::Changed);
        // Both too many and too few files count as failure, since either would make the time
        // meaningless. The counters after the loop show the last run only.
        if (result.Status != PublishStatus::Success || result.Uploaded != TouchedCount) {
            state.SkipWithError(("run failed or sent too much: " + result.Error.ToStdString() +
                                 " sent " + std::to_string(result.Uploaded))
                                    .c_str());
            break;
        }
    }
    state.counters["files sent"] = result.Uploaded;
    state.counters["unchanged"] = result.Unchanged;
}
BENCHMARK(BM_PublishRunChangedAfterTouchingTen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// lftp's "mirror -R" of the same destination folder into the same remote
// folder: once everything, then after touching ten files.
bool Lftp(const PublishedSite& site) {
    const std::string script =
        "set ftp:ssl-allow no; set net:max-retries 1; mirror -R --no-perms " +
        site.project.Native("out") + " site; quit";
    std::vector<std::string> args = {"lftp",
                                     "-u",
                                     std::string(User) + "," + Password,
                                     "-p",
                                     std::to_string(site.server->Port()),
                                     "-e",
                                     script,
                                     "127.0.0.1"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "lftp", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A process ended by a signal counts as failed. So does exit status 127, which a child gives
    // when the program could not be started after the spawn itself succeeded.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_LftpMirrorAllFiles(benchmark::State& state) {
    PublishedSite site;
    int sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the remote folder makes mirror send everything again. The log is not reset by
        // this, so the count is taken before each run and subtracted after it.
        std::filesystem::remove_all(site.root.Native("site"));
        std::filesystem::create_directory(site.root.Native("site"));
        const int before = site.Stores();
        state.ResumeTiming();
        if (!Lftp(site)) {
            state.SkipWithError("lftp is not installed or failed");
            break;
        }
        sent = site.Stores() - before;
    }
    state.counters["files sent"] = sent;
}
BENCHMARK(BM_LftpMirrorAllFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LftpMirrorChangedAfterTouchingTen(benchmark::State& state) {
    PublishedSite site;
    // Fills the remote folder outside the timing, as the first upload of the matching PublishRun
    // benchmark does, so both start from a complete copy.
    if (!Lftp(site)) {
        state.SkipWithError("lftp is not installed or failed");
        return;
    }
    int sent = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        site.TouchTen(round++);
        const int before = site.Stores();
        state.ResumeTiming();
        if (!Lftp(site)) {
            state.SkipWithError("lftp failed");
            break;
        }
        // Reported and not checked: the counter shows how many files lftp itself chose to send
        // after the last touching, to be read beside the ten of the publishing run.
        sent = site.Stores() - before;
    }
    state.counters["files sent"] = sent;
}
BENCHMARK(BM_LftpMirrorChangedAfterTouchingTen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_ParseUnixListing(benchmark::State& state) {
    // A "total" line as ls prints it, then 10,000 files with sizes from 4000 to 13999, so 10,001
    // lines are counted as items per iteration.
    std::vector<LString> lines = {"total 4000"};
    for (int n = 0; n < 10000; ++n)
        lines.push_back(LString("-rw-r--r--    1 web      web          " +
                                std::to_string(4000 + n) + " Jun 14 23:59 page" +
                                std::to_string(n) + ".html"));
    // The listing gives a time but no year, so the parser needs a reference date. A fixed one,
    // half a day after the entries, keeps the work the same whenever the benchmark runs.
    const platform::DateTime now{2026, 6, 15, 12, 0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseRemoteListing(lines, now));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ParseUnixListing)->Unit(benchmark::kMillisecond);

} // namespace
