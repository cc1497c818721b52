/*
 * Converts a connection between its one-line record and FTP_Params, and checks the numeric ranges
 * separately. Parsing never rejects a value: it fills in defaults and leaves bad numbers for
 * CheckFtpParams to report. Formatting writes the first 17 fields in fixed positions and appends
 * the rest only when there is something to keep. The plain password takes no part in either
 * direction.
 */
#include "publish/FtpConnection.h"

#include "base/Errors.h"
#include "common/Messages.h"
#include "publish/FtpClient.h"

#include <climits>

namespace {

// The values are the 1-based positions in the record, so inserting or reordering names changes how
// existing records are read.
enum Field {
    FieldDescription = 1,
    FieldServer,
    FieldUser,
    FieldPort,
    FieldTimeout,
    FieldUseProxy,
    FieldProxyServer,
    FieldProxyPort,
    FieldPassword,
    FieldRemoteDirectory,
    FieldClear,
    FieldBind,
    FieldCharset,
    FieldRecodeHtml,
    FieldRecodeText,
    FieldSecretStore,
    FieldRequireTls,
    FieldFingerprint,
    FieldCount = FieldRequireTls, // written always; 18 only when needed
};

// A flag reads as set when its number (optional sign, leading digits) is
// not 0; an empty field gives `ifEmpty`.
bool Flag(const LString& text, bool ifEmpty) {
    return text.IsEmpty() ? ifEmpty : text.ToInt() != 0;
}

const char* FlagText(bool value) {
    return value ? "1" : "0";
}

} // namespace

FTP_Params ParseFtpRecord(const LString& record) {
    auto field = [&](int n) { return record.Field(FtpFieldSeparator, n); };
    FTP_Params p;
    p.Description = field(FieldDescription);
    p.Server = field(FieldServer);
    p.UserName = field(FieldUser);
    p.Port = field(FieldPort).ToInt();
    // Only 0 is replaced by the default; a negative or too large port is kept as read.
    if (p.Port == 0)
        p.Port = 21;
    p.Timeout = field(FieldTimeout).ToInt();
    if (p.Timeout == 0)
        p.Timeout = 60;
    p.UseProxy = Flag(field(FieldUseProxy), false);
    // With the flag off the server name is dropped, and a record written from these params has
    // field 7 empty; the proxy port is kept either way.
    if (p.UseProxy)
        p.ProxyServer = field(FieldProxyServer);
    p.ProxyPort = field(FieldProxyPort).ToInt();
    p.ScrambledPassword = field(FieldPassword);
    p.RemoteDirectory = field(FieldRemoteDirectory);
    p.ClearDirectory = Flag(field(FieldClear), false);
    p.BindToComputer = Flag(field(FieldBind), true);
    p.RecodeCharset = field(FieldCharset);
    const LString html = field(FieldRecodeHtml);
    p.RecodeHtml = Flag(html, true);
    // The default for text files depends on whether field 14 was present: both empty sets both
    // flags, while "0" in 14 and nothing in 15 leaves both off.
    p.RecodeText = Flag(field(FieldRecodeText), html.IsEmpty());
    p.PasswordInSecretStore = Flag(field(FieldSecretStore), false);
    p.RequireTls = Flag(field(FieldRequireTls), false);
    p.TrustedFingerprint = field(FieldFingerprint);
    // No field holds this flag; it follows from a password being in field 9 or in the secret
    // store.
    p.KeepPassword = !p.ScrambledPassword.IsEmpty() || p.PasswordInSecretStore;
    // Kept as one piece, separators included, so that fields unknown here survive a read and a
    // write.
    if (record.FieldCount(FtpFieldSeparator) > FieldFingerprint)
        p.LaterFields = record.Fields(FtpFieldSeparator, FieldFingerprint + 1, INT_MAX);
    return p;
}

LString FormatFtpRecord(const FTP_Params& p) {
    // Field 9 is emptied once the password is in the secret store or is no longer kept, even if
    // ScrambledPassword still has text.
    const bool scrambled = p.KeepPassword && !p.PasswordInSecretStore;
    // The order must match the Field enum: fields[i] is written as field i + 1.
    const LString fields[FieldCount] = {
        p.Description,
        p.Server,
        p.UserName,
        LString(p.Port),
        LString(p.Timeout),
        FlagText(p.UseProxy),
        p.ProxyServer,
        LString(p.ProxyPort),
        scrambled ? p.ScrambledPassword : LString(),
        p.RemoteDirectory,
        FlagText(p.ClearDirectory),
        FlagText(p.BindToComputer),
        p.RecodeCharset,
        FlagText(p.RecodeHtml),
        FlagText(p.RecodeText),
        FlagText(p.KeepPassword && p.PasswordInSecretStore),
        FlagText(p.RequireTls),
    };
    LString record;
    for (int i = 0; i < FieldCount; ++i) {
        if (i > 0)
            record += FtpFieldSeparator;
        record += fields[i];
    }
    // Field 18 is written even when empty if later fields follow. Without its separator, field 19
    // would move into position 18 and be read back as a fingerprint.
    if (!p.TrustedFingerprint.IsEmpty() || !p.LaterFields.IsEmpty()) {
        record += FtpFieldSeparator;
        record += p.TrustedFingerprint;
    }
    if (!p.LaterFields.IsEmpty()) {
        record += FtpFieldSeparator;
        record += p.LaterFields;
    }
    return record;
}

void CheckFtpParams(const FTP_Params& p) {
    if (!IsValidFtpPort(p.Port))
        throw Exception(MesName("FtpBadPort") + ": " + LString(p.Port));
    if (!IsValidFtpTimeoutSeconds(p.Timeout))
        throw Exception(MesName("FtpBadTimeout") + ": " + LString(p.Timeout));
    // An unused proxy may have port 0, which is what an empty field 8 gives, so it is checked only
    // when the proxy is on.
    if (p.UseProxy && !IsValidFtpPort(p.ProxyPort))
        throw Exception(MesName("FtpBadProxyPort") + ": " + LString(p.ProxyPort));
}
