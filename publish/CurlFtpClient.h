#pragma once

#include "publish/FtpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class File;
}

// FtpClient over one libcurl easy handle. The control connection made by
// Connect is kept by the handle and reused by every later command; a command
// never opens a new control connection (the server's current directory would
// be lost), so a dropped connection makes the command fail and the client
// disconnected.
//
// CWD, PWD, MKD and DELE are quote commands on a request without a transfer;
// their answer is the last reply line the header callback received. LIST and
// STOR are transfers on passive data connections. Explicit TLS is used when
// the server offers it (AUTH TLS, then protected data connections), with
// the certificate checked; when it does not, OnWarning hears so before the
// password is sent, and with RequireTls the connect fails before the login. A proxy host is SOCKS5
// with names resolved by the proxy unless it is written with a scheme ("http://host" tunnels
// through an HTTP proxy by CONNECT, "socks4a://host" and so on).
//
// Each command runs one curl_easy_perform; a later version for the desktop
// program can run the same handle through the multi interface.
class CurlFtpClient : public FtpClient {
public:
    // Raises Exception when libcurl cannot be set up.
    CurlFtpClient();
    ~CurlFtpClient() override;
    CurlFtpClient(const CurlFtpClient&) = delete;
    CurlFtpClient& operator=(const CurlFtpClient&) = delete;

    // Certificates trusted for TLS in addition to the system's (a PEM file,
    // program path). Takes effect at the next Connect.
    void SetTrustedCertificates(const LString& pemFile) { FTrustedCertificates = pemFile; }

    bool Connect() override;
    bool ChangeDir(const LString& path) override;
    bool CurrentDir(LString& path) override;
    bool MakeDir(const LString& path) override;
    bool Delete(const LString& name) override;
    bool List() override;
    bool Store(const LString& localPath, const LString& remoteName) override;
    void Abort() override { FAbort = true; }
    void Disconnect() override;
    bool IsConnected() const override { return FConnected; }
    LString LastReply() const override { return FLastReply; }
    LString RefusedFingerprint() const override { return FRefusedFingerprint; }

    // Connections libcurl opened during the last command
    // (CURLINFO_NUM_CONNECTS; data connections of LIST and STOR count too).
    long LastConnectCount() const { return FLastConnectCount; }
    // Control connections opened during the last command (1 for Connect, 0
    // for every other command).
    int LastControlConnects() const { return FControlConnects; }
    // Whether the server accepted AUTH TLS at the last Connect.
    bool UsesTls() const { return FUsesTls; }

private:
    struct Handle;
    enum class Kind { Connect, Quote, List, Store };

    void SetUpHandle();
    bool QuoteCommand(FtpCommand command, const std::string& text, LString* pwdPath);
    // One curl_easy_perform for a command; rethrows an exception raised by
    // an event handler inside a callback.
    CURLcode Perform(Kind kind, const std::string& path, curl_slist* quote, platform::File* upload);
    LString Describe(CURLcode code) const;

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow);
    static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static CURLcode OnSslContext(CURL* easy, void* context, void* self);
    static int OnVerify(int preverified, struct x509_store_ctx_st* store);

    std::unique_ptr<Handle> FHandle;
    std::string FBaseUrl;
    LString FTrustedCertificates;
    LString FPeerFingerprint;    // of the last certificate the server showed
    LString FRefusedFingerprint; // of the one the last Connect refused
    bool FFingerprintMismatch = false;
    bool FConnected = false;
    std::atomic<bool> FAbort{false};
    long FLastConnectCount = 0;
    bool FUsesTls = false;
    LString FLastReply;
    char FErrorText[CURL_ERROR_SIZE] = {};

    // State of the command in progress.
    Kind FKind = Kind::Connect;
    int FRepliesReceived = 0;
    int FControlConnects = 0;
    std::string FFinalReply; // the command's last final reply line; empty: none yet
    std::string FListRest;
    platform::File* FUpload = nullptr;
    curl_off_t FLastSent = -1;
    std::exception_ptr FCallbackError;
};
