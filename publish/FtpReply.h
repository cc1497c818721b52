#pragma once

#include "base/LString.h"

#include <string_view>

// Reading FTP server replies ("250 Done", "257-..." continuation lines).

// The three-digit code at the start of a reply line, or 0.
int FtpReplyCode(std::string_view line);
// True for the last line of a reply: three digits and then a space or nothing.
bool IsFinalFtpReplyLine(std::string_view line);
// The directory of a 257 reply (`257 "/a ""b"""` gives `/a "b"`).
bool ParsePwdReply(std::string_view line, LString& path);
// A reply line made printable: line end removed, control bytes as spaces.
LString CleanReplyLine(std::string_view line);
