// Connection records and scrambled password fields from any project file.
#include "base/Errors.h"
#include "publish/FtpConnection.h"
#include "publish/PasswordScramble.h"
#include "publish/RemoteName.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const FTP_Params params = ParseFtpRecord(text);
    const FTP_Params again = ParseFtpRecord(FormatFtpRecord(params));
    // Parsing may normalise the input, so the two formatted records are compared with each other
    // and not with the original text.
    if (FormatFtpRecord(again) != FormatFtpRecord(params))
        __builtin_trap();
    try {
        CheckFtpParams(params);
    } catch (const Exception&) {
    }
    // A fixed key makes each input repeatable.
    const ScrambleKey key{0x2F6B9D41u, 0x5Au, 3u};
    SecretText password;
    UnscramblePassword(params.ScrambledPassword, key.Constant, key, password);
    LString remote;
    RemoteNameFor(text, remote);
    return 0;
}
