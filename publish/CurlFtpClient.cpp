/*
 * Runs an FTP session on one libcurl easy handle that stays open between commands. Connect builds
 * the handle and logs in; the other commands go through Perform, which resets the per-request
 * state, runs the transfer and detects a lost connection. During a transfer libcurl calls the
 * static On... functions, which find the client through their user pointer and leave replies, list
 * lines and exceptions in its fields. The server's current directory is part of the session, so a
 * silent reconnect has to be prevented.
 */
#include "publish/CurlFtpClient.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"
#include "publish/FtpReply.h"
#include "publish/FtpUrl.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <mutex>

namespace {

void InitializeCurlOnce() {
    static std::once_flag once;
    // The result is kept because call_once does not run again after a normal return; a failed
    // start thus makes each later construction throw too.
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw Exception(Mes(45));
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string Utf8(const LString& text) {
    return CodePage::Current().ToUtf8(text.View());
}

// Rounds up to whole seconds: 1500 gives (1500 + 999) / 1000 = 2. Plain division would turn 500
// into 0, which switches libcurl's low-speed check off.
long Seconds(int milliseconds) {
    return (milliseconds + 999) / 1000;
}

// The index of the client in an SSL_CTX's extra data.
int ClientIndex() {
    // The static registers the slot once. A new index on each call would make OnVerify look in
    // another slot than the one OnSslContext filled.
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

} // namespace

// Owns the easy handle. curl_easy_init can return null, which SetUpHandle checks before use.
struct CurlFtpClient::Handle {
    CURL* easy = curl_easy_init();
    ~Handle() {
        if (easy)
            curl_easy_cleanup(easy); // sends QUIT on a live connection
    }
};

CurlFtpClient::CurlFtpClient() {
    InitializeCurlOnce();
}

// Defined here because destroying the owned Handle needs its complete type.
CurlFtpClient::~CurlFtpClient() = default;

// Builds a fresh handle and sets the options that hold for the whole session; those that change
// with the request are set in Perform and Store. Replacing FHandle closes the handle held before.
void CurlFtpClient::SetUpHandle() {
    FHandle = std::make_unique<Handle>();
    CURL* easy = FHandle->easy;
    if (!easy)
        throw Exception(Mes(45));

    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        throw Exception(Mes(45));
    LString host = FSettings.Host.Trim();
    // "::1" becomes "[::1]", as a URL needs it, while an address already in brackets stays as it
    // is. LString counts from 1, so host[1] is the first character.
    if (host.Contains(':') && host[1] != '[')
        host = LString("[") + host + "]"; // an IPv6 address
    const std::string port = std::to_string(FSettings.Port);
    if (host.IsEmpty() || curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, Utf8(host).c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, "/", 0) != CURLUE_OK)
        throw Exception(MesName("FtpBadServer") + ": " + FSettings.Host);
    // With a netrc file the user goes into the URL, so that libcurl looks up
    // the password of exactly this login.
    if (!FSettings.NetrcFile.IsEmpty() &&
        curl_url_set(url.get(), CURLUPART_USER, FSettings.User.c_str(), CURLU_URLENCODE) !=
            CURLUE_OK)
        throw Exception(MesName("FtpBadServer") + ": " + FSettings.Host);
    // libcurl allocates this text, so it is copied into FBaseUrl and released with curl_free.
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        throw Exception(MesName("FtpBadServer") + ": " + FSettings.Host);
    FBaseUrl = text;
    curl_free(text);
    // Perform appends the encoded path directly, so the base must end in a slash.
    if (FBaseUrl.empty() || FBaseUrl.back() != '/')
        FBaseUrl += '/';

    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl keeps this pointer and the user pointers below without copying what they refer to.
    // The client must stay at the same address while the handle lives.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, FErrorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlFtpClient::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlFtpClient::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &CurlFtpClient::OnRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    // Progress calls are off by default; without this line OnProgress would not run and a cancel
    // request would go unnoticed during a transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlFtpClient::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlFtpClient::OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);

    // Paths relative to the server's current directory, which only our own
    // CWD commands change.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // CURLUSESSL_ALL fails the login when the server offers no TLS; CURLUSESSL_TRY goes on without
    // it, the case in which OnHeader warns about the password.
    curl_easy_setopt(easy, CURLOPT_USE_SSL,
                     static_cast<long>(FSettings.RequireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    if (!FTrustedCertificates.IsEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, platform::NativePath(FTrustedCertificates).c_str());
    // Every certificate's fingerprint is taken; one the user trusts passes
    // without an authority (the name it was made for is then moot).
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &CurlFtpClient::OnSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    if (!FSettings.TrustedFingerprint.IsEmpty())
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);

    const long seconds = Seconds(FSettings.TimeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FSettings.TimeoutMs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // A data connection that stalls for the time-out fails too.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);

    // Either the login is given directly or the password is looked up in the netrc file. In the
    // second case FSettings.Password is not handed to libcurl.
    if (FSettings.NetrcFile.IsEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, FSettings.User.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, FSettings.Password.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_REQUIRED));
        curl_easy_setopt(easy, CURLOPT_NETRC_FILE,
                         platform::NativePath(FSettings.NetrcFile).c_str());
    }

    // An empty proxy also keeps libcurl from taking one from the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, Utf8(FSettings.ProxyHost).c_str());
    if (!FSettings.ProxyHost.IsEmpty()) {
        // The _HOSTNAME form leaves resolving the server's name to the proxy.
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS5_HOSTNAME));
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(FSettings.ProxyPort));
        curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
}

// libcurl calls this once it has set up the TLS context itself, so the verify callback set here
// takes effect. OpenSSL passes OnVerify no user pointer; the client travels in the context's extra
// data.
CURLcode CurlFtpClient::OnSslContext(CURL*, void* context, void* self) {
    auto* ctx = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_ex_data(ctx, ClientIndex(), self);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &CurlFtpClient::OnVerify);
    return CURLE_OK;
}

int CurlFtpClient::OnVerify(int preverified, x509_store_ctx_st* store) {
    // Depth 0 is the server's own certificate. For the issuers above it OpenSSL's verdict stands.
    if (X509_STORE_CTX_get_error_depth(store) != 0)
        return preverified;
    auto* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* client =
        ssl ? static_cast<CurlFtpClient*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ClientIndex()))
            : nullptr;
    X509* certificate = X509_STORE_CTX_get_current_cert(store);
    if (!client || !certificate)
        return preverified;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Without a digest there is nothing to compare, so the certificate is refused whatever OpenSSL
    // found.
    if (!X509_digest(certificate, EVP_sha256(), digest, &length))
        return 0;
    client->FPeerFingerprint = FormatFingerprint(
        std::string_view(reinterpret_cast<const char*>(digest), static_cast<size_t>(length)));
    const LString& trusted = client->FSettings.TrustedFingerprint;
    if (!trusted.IsEmpty()) {
        if (SameFingerprint(trusted, client->FPeerFingerprint)) {
            // Returning 1 lets the handshake go on but does not erase an earlier error; that would
            // stay in the session's verify result, which libcurl reads afterwards.
            X509_STORE_CTX_set_error(store, X509_V_OK);
            return 1;
        }
        // Lets Connect report a changed certificate instead of an untrusted one.
        client->FFingerprintMismatch = true;
        return 0; // a changed certificate fails even where an authority vouches for it
    }
    return preverified;
}

// Starts a new session, ending a live one first. The certificate fields are cleared before the
// handshake because OnVerify fills them during it, and Connect reads them to explain a refusal.
bool CurlFtpClient::Connect() {
    if (FConnected)
        Disconnect();
    FUsesTls = false;
    FPeerFingerprint.Clear();
    FRefusedFingerprint.Clear();
    FFingerprintMismatch = false;
    SetUpHandle();
    Status(MesName("FtpConnecting") + " " + FSettings.Host + ":" + LString(FSettings.Port));
    const CURLcode code = Perform(Kind::Connect, std::string(), nullptr, nullptr);
    if (code != CURLE_OK) {
        // The message can still be built after this, since Describe reads the error text and last
        // reply from the client and not from the handle.
        FHandle.reset();
        // An empty fingerprint means OnVerify did not get as far as a digest; the general message
        // is used then.
        if (code == CURLE_PEER_FAILED_VERIFICATION && !FPeerFingerprint.IsEmpty()) {
            FRefusedFingerprint = FPeerFingerprint;
            return Fail(FtpCommand::Connect,
                        FormatMes(MesName(FFingerprintMismatch ? "FtpCertificateChanged"
                                                               : "FtpUntrustedCertificate"),
                                  FPeerFingerprint));
        }
        return Fail(FtpCommand::Connect, Describe(code));
    }
    FConnected = true;
    Status(MesName("FtpConnected"));
    Succeed(FtpCommand::Connect);
    return true;
}

// May be called without a connection: it then reports success but no status. Dropping the handle
// is what ends the session on the server.
void CurlFtpClient::Disconnect() {
    FHandle.reset();
    const bool was = FConnected;
    FConnected = false;
    if (was)
        Status(MesName("FtpDisconnected"));
    Succeed(FtpCommand::Disconnect);
}

// The change lasts for the session, so names given to later List, Store and Delete calls are taken
// relative to it.
bool CurlFtpClient::ChangeDir(const LString& path) {
    return QuoteCommand(FtpCommand::ChangeDir, "CWD " + path.ToStdString(), nullptr);
}

bool CurlFtpClient::CurrentDir(LString& path) {
    return QuoteCommand(FtpCommand::CurrentDir, "PWD", &path);
}

bool CurlFtpClient::MakeDir(const LString& path) {
    return QuoteCommand(FtpCommand::MakeDir, "MKD " + path.ToStdString(), nullptr);
}

bool CurlFtpClient::Delete(const LString& name) {
    return QuoteCommand(FtpCommand::Delete, "DELE " + name.ToStdString(), nullptr);
}

// Sends one raw command and judges it by the server's reply. pwdPath is non-null when the reply is
// to be parsed as the answer to PWD.
bool CurlFtpClient::QuoteCommand(FtpCommand command, const std::string& text, LString* pwdPath) {
    if (!FConnected)
        return Fail(command, MesName("FtpNotConnected"));
    // A line end inside a name would finish the command early and send the rest as another one, so
    // control bytes are refused before anything is sent.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 32)
            return Fail(command, MesName("FtpBadName"));
    // "*": libcurl keeps the connection when the server refuses; the reply
    // decides.
    Slist quote(curl_slist_append(nullptr, ("*" + text).c_str()));
    if (!quote)
        throw std::bad_alloc();
    const CURLcode code = Perform(Kind::Quote, std::string(), quote.get(), nullptr);
    if (code != CURLE_OK)
        return Fail(command, Describe(code));
    // No transfer follows a quoted command, so the last final reply is the one to this command.
    const std::string reply = FFinalReply;
    const int replyCode = FtpReplyCode(reply);
    // Success is the 2xx range: 250 and 257 pass, 550 fails, and so does 350, which asks for a
    // further command.
    if (replyCode < 200 || replyCode > 299)
        return Fail(command, MesName("FtpRefused") + ": " + CleanReplyLine(reply));
    if (pwdPath && !ParsePwdReply(reply, *pwdPath))
        return Fail(command, MesName("FtpRefused") + ": " + CleanReplyLine(reply));
    Succeed(command);
    return true;
}

// The lines reach OnListLine while Perform is running, so some may already have been delivered
// when this returns false.
bool CurlFtpClient::List() {
    if (!FConnected)
        return Fail(FtpCommand::List, MesName("FtpNotConnected"));
    const CURLcode code = Perform(Kind::List, std::string(), nullptr, nullptr);
    if (code != CURLE_OK)
        return Fail(FtpCommand::List, Describe(code));
    Succeed(FtpCommand::List);
    return true;
}

bool CurlFtpClient::Store(const LString& localPath, const LString& remoteName) {
    if (!FConnected)
        return Fail(FtpCommand::Store, MesName("FtpNotConnected"));
    platform::File file;
    // A local file that cannot be opened raises an exception, whereas problems with the name or
    // server are reported through Fail.
    if (!file.OpenForReading(localPath))
        throw EDos(localPath);
    const std::string path = PercentEncodeFtpPath(remoteName);
    bool control = false;
    for (const char c : remoteName.View())
        control = control || static_cast<unsigned char>(c) < 32;
    // An upload needs a file name at the end of the path; "dir/" names none.
    if (path.empty() || path.back() == '/' || control)
        return Fail(FtpCommand::Store, MesName("FtpBadName"));
    // Set before Perform because the size belongs to this file and would otherwise be the one left
    // from the previous upload.
    curl_easy_setopt(FHandle->easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.Size()));
    const CURLcode code = Perform(Kind::Store, path, nullptr, &file);
    if (code != CURLE_OK)
        return Fail(FtpCommand::Store, Describe(code));
    Succeed(FtpCommand::Store);
    return true;
}

// Runs one request of any kind. Order matters after the transfer: the rest of a listing is
// delivered, then a lost connection is recorded, and then a callback's exception is raised, so the
// client's state is already right when the caller catches it.
CURLcode CurlFtpClient::Perform(Kind kind, const std::string& path, curl_slist* quote,
                                platform::File* upload) {
    CURL* easy = FHandle->easy;
    FKind = kind;
    FAbort = false;
    FRepliesReceived = 0;
    FControlConnects = 0;
    FFinalReply.clear();
    FListRest.clear();
    FUpload = upload;
    // No byte count equals -1, so even a first report of 0 bytes reaches OnPacketSent.
    FLastSent = -1;
    FCallbackError = nullptr;
    FErrorText[0] = 0;

    const std::string url = FBaseUrl + path;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // libcurl does not copy the list. The caller keeps it alive during the transfer, and the
    // option is cleared afterwards so that the handle holds no pointer to a freed list.
    curl_easy_setopt(easy, CURLOPT_QUOTE, quote);
    // Options stay on the handle between requests, so both are set each time; a List after a Store
    // would otherwise still be an upload.
    curl_easy_setopt(easy, CURLOPT_NOBODY, kind == Kind::Connect || kind == Kind::Quote ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, kind == Kind::Store ? 1L : 0L);

    const CURLcode code = curl_easy_perform(easy);
    curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
    FUpload = nullptr;

    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    FLastConnectCount = connects;
    // A last line without a line feed is still waiting here. It is delivered after a successful
    // transfer; after a failure it may be a fragment and is dropped.
    if (!FListRest.empty()) {
        std::string rest;
        rest.swap(FListRest);
        if (OnListLine && code == CURLE_OK)
            OnListLine(LString(rest));
    }
    if (kind != Kind::Connect && code != CURLE_OK) {
        // libcurl closes the control connection after most failures.
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
            socket == CURL_SOCKET_BAD) {
            // Later commands then answer that there is no connection instead of letting libcurl
            // log in again, which would lose the current directory.
            FConnected = false;
            FHandle.reset();
        }
    }
    // Exceptions must not pass through libcurl's C code, so the callbacks park them here and make
    // the transfer fail. The exception takes precedence over the result code.
    if (FCallbackError) {
        std::exception_ptr error = FCallbackError;
        FCallbackError = nullptr;
        std::rethrow_exception(error);
    }
    return code;
}

// Builds the message from a heading for the kind of failure, libcurl's own detail and the server's
// last final reply in parentheses. The password is removed last, from the whole text.
LString CurlFtpClient::Describe(CURLcode code) const {
    LString text;
    switch (code) {
    case CURLE_LOGIN_DENIED:
        text = MesName("FtpLoginDenied");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = MesName("FtpTimedOut");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        text = MesName("FtpAborted");
        break;
    case CURLE_USE_SSL_FAILED:
        text = MesName("FtpTlsRequired");
        break;
    case CURLE_COULDNT_CONNECT:
        // Outside Connect this code also results when OnOpenSocket refuses a new control
        // connection.
        text = FKind == Kind::Connect ? MesName("FtpCannotConnect") : MesName("FtpConnectionLost");
        break;
    default:
        text = MesName("FtpFailed");
        break;
    }
    text += ": ";
    text += FErrorText[0] ? LString(FErrorText) : LString(curl_easy_strerror(code));
    // After a cancel the last reply has nothing to do with the failure and would mislead.
    if (!FFinalReply.empty() && code != CURLE_ABORTED_BY_CALLBACK) {
        text += " (";
        text += CleanReplyLine(FFinalReply);
        text += ")";
    }
    return WithoutPassword(text);
}

size_t CurlFtpClient::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& client = *static_cast<CurlFtpClient*>(self);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    // Counts continuation lines too; OnOpenSocket only needs to know whether the server has said
    // anything in this request.
    ++client.FRepliesReceived;
    if (!IsFinalFtpReplyLine(line))
        return bytes;
    std::string reply(line);
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
        reply.pop_back();
    const int code = FtpReplyCode(reply);
    // libcurl starts TLS on 234 or 334 to its AUTH; on 331 to USER it sends
    // the password next.
    if (client.FKind == Kind::Connect && (code == 234 || code == 334))
        client.FUsesTls = true;
    // Two forms are kept: the cleaned one without the password for display, and the unchanged one
    // for QuoteCommand to parse. The first must be made before the move empties reply.
    client.FLastReply = client.WithoutPassword(CleanReplyLine(reply));
    client.FFinalReply = std::move(reply);
    try {
        client.Status(client.FLastReply);
        if (client.FKind == Kind::Connect && code == 331 && !client.FUsesTls)
            client.Warning(MesName("FtpPasswordInClear"));
    } catch (...) {
        client.FCallbackError = std::current_exception();
        // A count other than the bytes received makes libcurl stop with an error; Perform then
        // raises the parked exception.
        return 0;
    }
    return bytes;
}

// Cuts the listing into lines, whatever the block borders. Blocks "a.ht" and "m\r\nb" deliver
// "a.htm" and leave "b" in FListRest for the next block or for Perform.
size_t CurlFtpClient::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto& client = *static_cast<CurlFtpClient*>(self);
    const size_t bytes = size * count;
    try {
        client.FListRest.append(data, bytes);
        size_t start = 0;
        for (size_t end; (end = client.FListRest.find('\n', start)) != std::string::npos;
             start = end + 1) {
            size_t stop = end;
            if (stop > start && client.FListRest[stop - 1] == '\r')
                --stop;
            if (client.OnListLine)
                client.OnListLine(
                    LString(client.FListRest.data() + start, static_cast<int>(stop - start)));
        }
        // Removing the delivered lines once, after the loop, keeps the offsets valid inside it.
        client.FListRest.erase(0, start);
    } catch (...) {
        client.FCallbackError = std::current_exception();
        return 0;
    }
    return bytes;
}

size_t CurlFtpClient::OnRead(char* data, size_t size, size_t count, void* self) {
    auto& client = *static_cast<CurlFtpClient*>(self);
    if (!client.FUpload)
        return 0;
    const long got = client.FUpload->Read(data, size * count);
    // A read error must abort: returning 0 means end of file to libcurl. A real end of file gives
    // got = 0 and passes through below.
    if (got < 0)
        return CURL_READFUNC_ABORT;
    return static_cast<size_t>(got);
}

// Called repeatedly during a transfer; a nonzero result ends it with CURLE_ABORTED_BY_CALLBACK.
// Sent bytes are passed on only when the count has changed.
int CurlFtpClient::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulNow) {
    auto& client = *static_cast<CurlFtpClient*>(self);
    try {
        if (client.FKind == Kind::Store && ulNow != client.FLastSent) {
            client.FLastSent = ulNow;
            if (client.OnPacketSent)
                client.OnPacketSent(static_cast<int64_t>(ulNow));
        }
        // Once the user has cancelled, FAbort stays set until the next Perform and PollCancel is
        // not asked again.
        if (!client.FAbort && client.PollCancel && client.PollCancel())
            client.FAbort = true;
    } catch (...) {
        client.FCallbackError = std::current_exception();
        return 1;
    }
    return client.FAbort ? 1 : 0;
}

curl_socket_t CurlFtpClient::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto& client = *static_cast<CurlFtpClient*>(self);
    // Outside Connect, a socket before any reply would be a new control
    // connection, which would start in the login directory.
    if (client.FRepliesReceived == 0) {
        if (client.FKind != Kind::Connect)
            return CURL_SOCKET_BAD;
        ++client.FControlConnects;
    }
    // SOCK_CLOEXEC keeps the socket from being inherited by programs started while it is open.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}
