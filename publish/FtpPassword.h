#pragma once

#include "publish/FtpConnection.h"
#include "publish/SecretStore.h"

#include <functional>

class FtpClient;

// Where the password of one upload came from.
enum class PasswordSource { SecretStore, Record, Environment, Netrc, Prompt };

// The password for a login: the text, or a netrc file for libcurl to read
// (the text is then the netrc's password, for cleaning texts of it).
struct FtpLogin {
    PasswordSource Source = PasswordSource::Prompt;
    SecretText Password;
    LString NetrcFile;
};

// Asks the user; false when cancelled.
using PasswordPrompt = std::function<bool(const FTP_Params& params, SecretText& password)>;

// The environment variable a headless run takes the password from.
constexpr const char* PasswordVariable = "ZIMRA_FTP_PASSWORD";

// Finds the password of a connection, in this order: the secret store (field
// 16), the older scrambled field 9, ZIMRA_FTP_PASSWORD, an entry of the netrc
// file for this server and user, the prompt. Returns false when the prompt
// was cancelled; raises an Exception (naming server and user, never a
// password) when there is no source and no prompt.
bool ObtainFtpPassword(const FTP_Params& params, SecretStore& store, const PasswordPrompt& prompt,
                       FtpLogin& login, const LString& netrcFile);

// Hands the login to the client.
void ApplyFtpLogin(FtpClient& client, const FtpLogin& login);

// What happened to a kept password when its record was prepared for saving.
enum class KeptPassword {
    NotKept,        // the record asks for the password
    InSecretStore,  // stored (or already there); field 16 set, field 9 empty
    LeftScrambled,  // an older field 9 stays, as no secret store is available
    DroppedNoStore, // keeping was asked for, but there is nowhere safe to keep
                    // it: the user is warned and the record asks
};

// Prepares `params` for FormatFtpRecord: a kept password (typed, or read from
// an older field 9) moves to the secret store; one that is no longer kept is
// removed from it. A new password is never written to the record.
KeptPassword PrepareKeptPassword(FTP_Params& params, SecretStore& store,
                                 const LString& machineIdFile = "\\etc\\machine-id");

SecretKey SecretKeyOf(const FTP_Params& params);
