#pragma once

#include "tests/publish/TestProcess.h"
#include "tests/support/ScratchFolder.h"

#include <memory>

#include <string>
#include <utility>
#include <vector>

// The loopback FTP server of tests/publish/ftp_server.py, started on a free
// port with a root folder of its own and stopped by its PID.
class FtpTestServer {
public:
    struct Options {
        bool tls = false;
        long dropAfterBytes = 0;
        std::vector<std::string> stall;      // commands never answered
        std::vector<std::string> closeAfter; // commands after which the server hangs up
        std::vector<std::string> refuse;     // commands answered with 550
        bool dosListing = false;             // LIST answers in the DOS format
        // LIST of a folder ("/pub", as the client sees it) answers with these
        // bytes instead of the folder's entries.
        std::vector<std::pair<std::string, std::string>> listings;
        // Every PASS is refused with "530 Password <it, case changed> refused".
        bool echoPassword = false;
    };

    explicit FtpTestServer(const Options& options);
    FtpTestServer() : FtpTestServer(Options()) {}
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    static constexpr const char* User = "web";
    static constexpr const char* Password = "s3cret pass";

    int Port() const { return FProcess->Port(); }
    // The folder served as the user's home, and a scratch folder for the
    // test's own files.
    const ScratchFolder& Root() const { return FRoot; }
    const ScratchFolder& Work() const { return FWork; }
    // The server's certificate (PEM, native path) when TLS is offered.
    std::string CertificateFile() const { return FWork.Native("server-cert.pem"); }
    // Every command the server received, one a line, "CONNECT" for each new
    // connection.
    std::vector<std::string> Commands() const;
    int CountOf(const std::string& command) const;

private:
    ScratchFolder FRoot;
    ScratchFolder FWork;
    std::unique_ptr<TestProcess> FProcess; // stopped before the folders go
};
