#include "publish/FtpClient.h"

#include "base/Errors.h"
#include "common/Messages.h"

namespace {

constexpr int MaxTimeoutSeconds = 3600;

} // namespace

bool IsValidFtpPort(int port) {
    return port >= 1 && port <= 65535;
}

bool IsValidFtpTimeoutSeconds(int seconds) {
    return seconds >= 1 && seconds <= MaxTimeoutSeconds;
}

void FtpClient::SetPort(int port) {
    if (!IsValidFtpPort(port))
        throw Exception(MesName("FtpBadPort") + ": " + LString(port));
    FSettings.Port = port;
}

void FtpClient::SetTimeout(int milliseconds) {
    if (milliseconds < 1 || milliseconds > MaxTimeoutSeconds * 1000)
        throw Exception(MesName("FtpBadTimeout") + ": " + LString(milliseconds));
    FSettings.TimeoutMs = milliseconds;
}

void FtpClient::SetProxy(const LString& host, int port) {
    if (!host.IsEmpty() && !IsValidFtpPort(port))
        throw Exception(MesName("FtpBadProxyPort") + ": " + LString(port));
    FSettings.ProxyHost = host;
    FSettings.ProxyPort = port;
}

bool FtpClient::Fail(FtpCommand command, const LString& reason) {
    bool handled = false;
    if (OnFailure)
        OnFailure(command, handled);
    if (!handled)
        throw Exception(reason);
    return false;
}

void FtpClient::Succeed(FtpCommand command) {
    if (OnSuccess)
        OnSuccess(command);
}

void FtpClient::Status(const LString& text) {
    if (OnStatus)
        OnStatus(text);
}
