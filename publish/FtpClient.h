#pragma once

#include "base/LString.h"
#include "common/SecretText.h"

#include <cstdint>
#include <functional>
#include <string_view>

// The commands of an FTP client, as its failure and success events name them.
enum class FtpCommand { Connect, ChangeDir, CurrentDir, MakeDir, Delete, List, Store, Disconnect };

// The settings a client uses for its next Connect.
struct FtpSettings {
    LString Host;
    LString User;
    SecretText Password;
    // When not empty, the password comes from this netrc file (a program
    // path); Password then only names what texts are cleaned of.
    LString NetrcFile;
    int Port = 21;
    int TimeoutMs = 60000;
    LString ProxyHost; // empty: no proxy
    int ProxyPort = 1080;
    // Connect fails, before the login is sent, unless the server protects
    // the control and data connections with TLS.
    bool RequireTls = false;
    // A certificate with this SHA-256 fingerprint is accepted although no
    // authority vouches for it (any other still needs one).
    LString TrustedFingerprint;
};

// A SHA-256 digest as upper-case hex pairs joined by ":".
LString FormatFingerprint(std::string_view digest);
// Fingerprints compared without regard to case and to ":" separators.
bool SameFingerprint(const LString& a, const LString& b);
// A fingerprint as typed (hex digits, any case, with or without ":") in the
// form FormatFingerprint gives; empty when it is not 32 bytes of hex.
LString NormalFingerprint(const LString& text);

// A command-by-command FTP client on one control connection. The publishing
// run drives it synchronously; while a command waits the client calls
// PollCancel, whose true answer aborts the command.
//
// A command that fails calls OnFailure with handled = false. When the handler
// sets handled, the command returns false; otherwise it raises an Exception
// with the reason. Status texts, warnings and reasons never hold the
// password, in any letter case, even where the server echoes it.
class FtpClient {
public:
    std::function<void(const LString& text)> OnStatus;
    std::function<void(const LString& line)> OnListLine;
    std::function<void(FtpCommand command, bool& handled)> OnFailure;
    std::function<void(FtpCommand command)> OnSuccess;
    std::function<void(int64_t bytesSent)> OnPacketSent;
    // Something the user should read before the command goes on (the
    // password is about to go over an unprotected connection).
    std::function<void(const LString& text)> OnWarning;
    std::function<bool()> PollCancel;

    virtual ~FtpClient() = default;

    // Setting an out-of-range port or time-out raises an Exception.
    void SetHost(const LString& host) { FSettings.Host = host; }
    void SetUser(const LString& user) { FSettings.User = user; }
    void SetPassword(const SecretText& password) { FSettings.Password = password; }
    void SetNetrcFile(const LString& path) { FSettings.NetrcFile = path; }
    void SetPort(int port);
    void SetTimeout(int milliseconds);
    void SetProxy(const LString& host, int port);
    void SetRequireTls(bool require) { FSettings.RequireTls = require; }
    void SetTrustedFingerprint(const LString& fingerprint) {
        FSettings.TrustedFingerprint = fingerprint;
    }
    const FtpSettings& Settings() const { return FSettings; }

    virtual bool Connect() = 0;
    virtual bool ChangeDir(const LString& path) = 0;
    // The current directory (PWD) into `path`.
    virtual bool CurrentDir(LString& path) = 0;
    virtual bool MakeDir(const LString& path) = 0;
    virtual bool Delete(const LString& name) = 0;
    // LIST of the current directory; every line goes to OnListLine.
    virtual bool List() = 0;
    // STOR of a local file (program path) under `remoteName`, relative to
    // the current directory.
    virtual bool Store(const LString& localPath, const LString& remoteName) = 0;
    // Asks the command in progress to stop; it then fails.
    virtual void Abort() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // The last reply line of the server, for messages.
    virtual LString LastReply() const = 0;
    // The SHA-256 fingerprint of the server certificate the last Connect
    // refused as untrusted; empty when it refused none.
    virtual LString RefusedFingerprint() const { return LString(); }

    // The text with the password replaced by "****" (see WithoutSecret).
    LString WithoutPassword(const LString& text) const;

protected:
    // Calls OnFailure; raises Exception(reason) unless it was handled.
    // Returns false for the command to return.
    bool Fail(FtpCommand command, const LString& reason);
    void Succeed(FtpCommand command);
    void Status(const LString& text);
    void Warning(const LString& text);

    FtpSettings FSettings;
};

// The range checks of the settings, usable before a client exists.
bool IsValidFtpPort(int port);
bool IsValidFtpTimeoutSeconds(int seconds);

// The text with every occurrence of the secret replaced by "****", letters
// compared without regard to case (ASCII and the code page's letters).
LString WithoutSecret(const LString& text, std::string_view secret);
