#pragma once

#include "base/LString.h"
#include "common/SecretText.h"
#include "publish/FtpConnection.h"

#include <vector>

// The contents of the connection dialog's controls, and the rules that tie
// them together, apart from the window.
struct ConnectionForm {
    LString Description;
    LString Server;
    LString UserName;
    LString Port;
    LString Timeout;
    bool UseProxy = false;
    LString ProxyServer;
    LString ProxyPort;
    bool KeepPassword = false; // the Keep radio; Ask otherwise
    SecretText Password;       // typed; empty keeps a password kept before
    bool BindToComputer = true;
    LString RemoteDirectory;
    bool ClearDirectory = false;
    // The recode list: "None" and the names of the character-set tables;
    // RecodeIndex is the selected item.
    std::vector<LString> RecodeChoices;
    int RecodeIndex = 0;
    bool RecodeHtml = true;
    bool RecodeText = true;
    bool RequireTls = false;

    // The controls filled from a record: the record's set is selected when
    // listed, else "None".
    static ConnectionForm FromParams(const FTP_Params& params);

    bool PasswordEnabled() const { return KeepPassword; }
    bool BindEnabled() const { return KeepPassword; }
    bool RecodeBoxesEnabled() const { return RecodeIndex > 0; }
    bool ProxyEnabled() const { return UseProxy; }

    // OK: refuses with warning 28 naming the field an empty description, an
    // empty server or an empty user name (in that order), and with its own
    // warning a port or time-out out of range. Otherwise `params` (which
    // holds the record being edited) takes the values and true is returned.
    bool Accept(FTP_Params& params) const;
};

// "None" followed by the names of the character-set tables in directory
// order.
std::vector<LString> CharsetChoices();
