/*
 * Finds the password for an upload and decides where a kept one lives when the connection is
 * saved. ObtainFtpPassword tries its sources in turn and records the winner in an FtpLogin, which
 * ApplyFtpLogin hands to the client. PrepareKeptPassword changes the params in place and must run
 * before FormatFtpRecord, which relies on the flags it leaves. Both reach the secret store through
 * SecretKeyOf, so an entry is found again only while server, port and user are unchanged.
 */
#include "publish/FtpPassword.h"

#include "base/Errors.h"
#include "common/Messages.h"
#include "common/UiHost.h"
#include "publish/FtpClient.h"
#include "publish/Netrc.h"
#include "publish/PasswordScramble.h"

#include <cstdlib>

SecretKey SecretKeyOf(const FTP_Params& params) {
    SecretKey key;
    key.Server = params.Server.Trim();
    key.Port = params.Port;
    key.User = params.UserName;
    return key;
}

bool ObtainFtpPassword(const FTP_Params& params, SecretStore& store, const PasswordPrompt& prompt,
                       FtpLogin& login, const LString& netrcFile) {
    // Clears what an earlier call left; a stale NetrcFile would otherwise reach the client along
    // with a password from another source.
    login = FtpLogin();
    // A password already typed goes before every stored source.
    if (!params.Password.IsEmpty()) {
        login.Source = PasswordSource::Prompt;
        login.Password = params.Password;
        return true;
    }
    if (params.PasswordInSecretStore &&
        store.Lookup(SecretKeyOf(params), login.Password) == SecretStore::Result::Ok &&
        !login.Password.IsEmpty()) {
        login.Source = PasswordSource::SecretStore;
        return true;
    }
    if (!params.ScrambledPassword.IsEmpty() &&
        ReadScrambledPassword(params.ScrambledPassword, params.BindToComputer, login.Password) &&
        !login.Password.IsEmpty()) {
        login.Source = PasswordSource::Record;
        return true;
    }
    const char* variable = std::getenv(PasswordVariable);
    // A variable that is set but empty is treated like an unset one.
    if (variable && *variable) {
        login.Source = PasswordSource::Environment;
        login.Password = SecretText(variable);
        return true;
    }
    if (!netrcFile.IsEmpty() &&
        NetrcHasPassword(netrcFile, params.Server.Trim(), params.UserName, &login.Password)) {
        login.Source = PasswordSource::Netrc;
        login.NetrcFile = netrcFile;
        return true;
    }
    if (prompt) {
        login.Source = PasswordSource::Prompt;
        return prompt(params, login.Password);
    }
    throw Exception(MesName("FtpNoPassword") + ": " + params.UserName + "@" + params.Server);
}

void ApplyFtpLogin(FtpClient& client, const FtpLogin& login) {
    client.SetPassword(login.Password);
    // Set even when empty, so that a netrc file from an earlier login does not stay in the
    // client's settings.
    client.SetNetrcFile(login.NetrcFile);
}

KeptPassword PrepareKeptPassword(FTP_Params& params, SecretStore& store,
                                 const LString& machineIdFile) {
    if (!params.KeepPassword) {
        // The entry is removed before the flag is cleared, since the flag is the only sign that
        // one exists.
        if (params.PasswordInSecretStore)
            store.Remove(SecretKeyOf(params));
        params.PasswordInSecretStore = false;
        params.ScrambledPassword.Clear();
        params.Password.Clear();
        return KeptPassword::NotKept;
    }
    SecretText password = params.Password;
    if (password.IsEmpty() && params.PasswordInSecretStore)
        return KeptPassword::InSecretStore; // nothing new to keep
    // The result is not tested here; the emptiness check below decides whether there is anything
    // to move.
    if (password.IsEmpty() && !params.ScrambledPassword.IsEmpty())
        ReadScrambledPassword(params.ScrambledPassword, params.BindToComputer, password,
                              machineIdFile);
    if (!password.IsEmpty() && store.IsAvailable() &&
        store.Save(SecretKeyOf(params), params.Description, password) == SecretStore::Result::Ok) {
        params.PasswordInSecretStore = true;
        // The old form is dropped only after Save succeeded, so a failed save cannot lose the
        // password.
        params.ScrambledPassword.Clear();
        return KeptPassword::InSecretStore;
    }
    params.PasswordInSecretStore = false;
    // The old form stays only if nothing new was typed; otherwise the record would keep an
    // outdated password.
    if (!params.ScrambledPassword.IsEmpty() && params.Password.IsEmpty())
        return KeptPassword::LeftScrambled;
    // With the flag off, FormatFtpRecord writes field 9 empty and field 16 as "0". The typed
    // password stays in params and can still serve this session.
    params.KeepPassword = false;
    params.ScrambledPassword.Clear();
    UserInterface().ShowMessage(UiHost::BoxKind::Warning, MesName("FtpCannotKeepPassword"));
    return KeptPassword::DroppedNoStore;
}
