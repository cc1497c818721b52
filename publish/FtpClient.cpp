/*
 * Holds the part of an FTP client that needs no connection: range-checked settings, the route from
 * a command's outcome to the event handlers, and text helpers for passwords and certificate
 * fingerprints. A rejected setting raises before anything is stored, so the earlier value stays.
 * Failure reasons, status texts and warnings pass through WithoutPassword, which masks whatever
 * password FSettings holds at that moment; the password must therefore be set before texts that
 * could contain it are reported. Fingerprints are compared in one normal form.
 */
#include "publish/FtpClient.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Messages.h"

#include <cctype>
#include <string>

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
    // The upper limit is 3600 * 1000 = 3600000 ms, well within an int. Unlike the check in
    // seconds, this one also admits fractions of a second, such as 500.
    if (milliseconds < 1 || milliseconds > MaxTimeoutSeconds * 1000)
        throw Exception(MesName("FtpBadTimeout") + ": " + LString(milliseconds));
    FSettings.TimeoutMs = milliseconds;
}

void FtpClient::SetProxy(const LString& host, int port) {
    // An empty host means no proxy, so the port is then stored unchecked; a 0 left over from an
    // unused proxy setting does not raise.
    if (!host.IsEmpty() && !IsValidFtpPort(port))
        throw Exception(MesName("FtpBadProxyPort") + ": " + LString(port));
    FSettings.ProxyHost = host;
    FSettings.ProxyPort = port;
}

bool FtpClient::Fail(FtpCommand command, const LString& reason) {
    // Stays false when no handler is set, so an unobserved failure always raises.
    bool handled = false;
    if (OnFailure)
        OnFailure(command, handled);
    if (!handled)
        throw Exception(WithoutPassword(reason));
    return false;
}

void FtpClient::Succeed(FtpCommand command) {
    if (OnSuccess)
        OnSuccess(command);
}

void FtpClient::Status(const LString& text) {
    if (OnStatus)
        OnStatus(WithoutPassword(text));
}

void FtpClient::Warning(const LString& text) {
    if (OnWarning)
        OnWarning(WithoutPassword(text));
}

LString FtpClient::WithoutPassword(const LString& text) const {
    return WithoutSecret(text, FSettings.Password.Bytes());
}

LString WithoutSecret(const LString& text, std::string_view secret) {
    const std::string_view bytes = text.View();
    // An empty secret would match at every position without advancing i, and the loop below would
    // never end.
    if (secret.empty() || bytes.size() < secret.size())
        return text;
    const CodePage& page = CodePage::Current();
    const auto same = [&page](char x, char y) {
        const unsigned char a = static_cast<unsigned char>(x);
        const unsigned char b = static_cast<unsigned char>(y);
        // Both directions are compared because a code page may pair two letters in one direction
        // only.
        return a == b || page.Upper(a) == page.Upper(b) || page.Lower(a) == page.Lower(b);
    };
    std::string result;
    result.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        // Checking the remaining length first keeps bytes[i + k] inside the text.
        bool found = bytes.size() - i >= secret.size();
        for (size_t k = 0; found && k < secret.size(); ++k)
            found = same(bytes[i + k], secret[k]);
        if (found) {
            // The mask has a fixed width, so it does not show the secret's length: with the secret
            // "abc", "PASS ABC" becomes "PASS ****".
            result += "****";
            i += secret.size();
        } else {
            result += bytes[i++];
        }
    }
    return LString(result);
}

LString FormatFingerprint(std::string_view digest) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string text;
    for (const char byte : digest) {
        if (!text.empty())
            text += ':';
        // The cast matters where char is signed: a byte such as 0xAF would otherwise be negative
        // and index outside Hex. Here it gives 10 and 15, "AF".
        text += Hex[static_cast<unsigned char>(byte) >> 4];
        text += Hex[static_cast<unsigned char>(byte) & 15];
    }
    return LString(text);
}

LString NormalFingerprint(const LString& text) {
    std::string digits;
    for (const char c : text.View()) {
        if (c == ':')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return LString();
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // 32 bytes make 64 digits; colons were skipped wherever they stood, so their placement is not
    // checked.
    if (digits.size() != 64)
        return LString();
    std::string result;
    for (size_t i = 0; i < digits.size(); i += 2) {
        if (i)
            result += ':';
        result += digits.substr(i, 2);
    }
    return LString(result);
}

bool SameFingerprint(const LString& a, const LString& b) {
    const LString left = NormalFingerprint(a);
    // Malformed or empty text normalizes to empty and matches nothing, not even another empty one;
    // an unset trusted fingerprint thus accepts no certificate.
    return !left.IsEmpty() && left == NormalFingerprint(b);
}
