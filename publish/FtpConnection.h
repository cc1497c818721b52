#pragma once

#include "base/LString.h"
#include "common/SecretText.h"

// One FTP connection of a project. The project keeps it as one text whose
// fields are separated by the byte 1:
//   1 description, 2 server, 3 user, 4 port (0/empty: 21), 5 time-out in
//   seconds (0/empty: 60), 6 use proxy, 7 proxy server (read only with 6),
//   8 proxy port, 9 scrambled password of older versions, 10 remote
//   directory, 11 clear directory before upload, 12 bind the kept password
//   to this computer (empty: set), 13 recode character set, 14 recode HTML
//   files (empty: set), 15 recode text files (set when 14 is empty),
//   16 "1" when the password is kept in the desktop's secret store,
//   17 require TLS (empty: not required), 18 the SHA-256 fingerprint of a
//   server certificate the user trusts (empty: none).
// Fields after 18 are kept as they were.
struct FTP_Params {
    LString Description;
    LString Server;
    LString UserName;
    SecretText Password; // plain; never written to the record
    bool KeepPassword = false;
    bool BindToComputer = true;
    int Port = 21;
    int Timeout = 60; // seconds
    bool UseProxy = false;
    LString ProxyServer;
    int ProxyPort = 0;
    LString RemoteDirectory;
    bool ClearDirectory = false;
    LString RecodeCharset;
    bool RecodeHtml = true;
    bool RecodeText = true;
    // The upload fails unless the server protects the login and the data
    // with TLS.
    bool RequireTls = false;
    // A certificate with this SHA-256 fingerprint (hex pairs joined by ":")
    // is accepted although no authority vouches for it.
    LString TrustedFingerprint;

    // Where a kept password is: field 9 as read (older versions' scrambled
    // form), or the secret store (field 16).
    LString ScrambledPassword;
    bool PasswordInSecretStore = false;
    LString LaterFields; // field 19 onward, with their separators
};

constexpr char FtpFieldSeparator = '\x01';

FTP_Params ParseFtpRecord(const LString& record);
// The record text. Field 9 holds the older scrambled form only when it was
// read that way and has not moved to the secret store; a password typed in
// this program is never written to the record.
LString FormatFtpRecord(const FTP_Params& params);

// The range checks of port, time-out and proxy port; raises an Exception
// naming the field when one is out of range.
void CheckFtpParams(const FTP_Params& params);
