#pragma once

#include "base/LString.h"
#include "common/SecretText.h"

// Whether a netrc file (program path) has a password for this login: an
// entry "machine <host>" (compared without regard to case) or, when no
// machine entry names the host, the "default" entry, with "login <user>"
// and a "password". libcurl reads the file for the login; `password`, when
// given, receives the entry's password so that texts can be cleaned of it.
bool NetrcHasPassword(const LString& netrcFile, const LString& host, const LString& user,
                      SecretText* password = nullptr);

// ~/.netrc as a program path.
LString DefaultNetrcFile();
