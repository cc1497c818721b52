/*
 * Turns the test's Options into command line arguments for the Python FTP server, starts it and
 * reads back the commands it logged. The constructor prepares the arguments and listing files
 * first and starts the process last. Commands() and CountOf() then work from commands.log in the
 * work folder, which the server was told to write.
 */
#include "FtpTestServer.h"

#include <sstream>

FtpTestServer::FtpTestServer(const Options& options) {
    std::vector<std::string> args = {"/usr/bin/python3",
                                     std::string(ZIMRA_PUBLISH_TEST_DIR) + "/ftp_server.py",
                                     "--root",
                                     FRoot.Native(),
                                     "--user",
                                     User,
                                     "--password",
                                     Password,
                                     "--log",
                                     FWork.Native("commands.log")};
    if (options.tls) {
        args.push_back("--tls-cert-out");
        args.push_back(CertificateFile());
    }
    // Zero means no limit was asked for, so the option is left out.
    if (options.dropAfterBytes > 0) {
        args.push_back("--drop-after");
        args.push_back(std::to_string(options.dropAfterBytes));
    }
    if (options.dosListing)
        args.push_back("--dos-listing");
    if (options.echoPassword)
        args.push_back("--echo-password");
    // Listing bytes go through a numbered file, so only the folder and a path reach the command
    // line: the first entry becomes "/pub=" plus the path of listing0.txt.
    for (size_t i = 0; i < options.listings.size(); ++i) {
        const std::string file = "listing" + std::to_string(i) + ".txt";
        FWork.Write(file, options.listings[i].second);
        args.push_back("--listing");
        args.push_back(options.listings[i].first + "=" + FWork.Native(file));
    }
    // The option is repeated for each command instead of joining them into one value.
    for (const std::string& command : options.closeAfter) {
        args.push_back("--close-after");
        args.push_back(command);
    }
    for (const std::string& command : options.stall) {
        args.push_back("--stall");
        args.push_back(command);
    }
    for (const std::string& command : options.refuse) {
        args.push_back("--refuse");
        args.push_back(command);
    }
    FProcess = std::make_unique<TestProcess>(args, FWork.Native("server.err"));
}

FtpTestServer::~FtpTestServer() = default;

// Reads the log afresh on every call, so the result is a snapshot and a later call can return more
// lines.
std::vector<std::string> FtpTestServer::Commands() const {
    std::vector<std::string> lines;
    std::istringstream in(FWork.Read("commands.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Matches the whole line or the command followed by a space: "LIST" counts "LIST" and "LIST /pub"
// but not "LISTX". The comparison is case-sensitive.
int FtpTestServer::CountOf(const std::string& command) const {
    int n = 0;
    for (const std::string& line : Commands())
        if (line == command || line.rfind(command + " ", 0) == 0)
            ++n;
    return n;
}
