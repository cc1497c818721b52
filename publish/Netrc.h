#pragma once

#include "base/LString.h"

// Whether a netrc file (program path) has a password for this login: an
// entry "machine <host>" (compared without regard to case) or, when no
// machine entry names the host, the "default" entry, with "login <user>"
// and a "password". The password itself is left to libcurl.
bool NetrcHasPassword(const LString& netrcFile, const LString& host, const LString& user);

// ~/.netrc as a program path.
LString DefaultNetrcFile();
