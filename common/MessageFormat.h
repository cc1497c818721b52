#pragma once

#include "base/LString.h"
#include "base/QuotedText.h"

#include <cstddef>

// Message formatting with the Windows rules for a string source and an
// argument array of texts:
//   %1 .. %99   the argument of that number; an optional !s! after the
//               number is accepted, any other !format! is a failure; a number
//               beyond the arguments given inserts nothing
//   %0          ends the text
//   %n          a line break (CR LF); %r a bare CR; %t a tab
//   %% %space %. %!   and % before any other character that is not a
//               letter or digit: that character alone
// A % before another letter, or at the end, stays as it is. Inserted texts
// are not formatted again.

// False (and `result` untouched) when the text is malformed.
bool FormatInserts(const LString& text, const LString* args, int count, LString& result);

// The same, raising EDos (invalid parameter) on a malformed text.
LString FormatMes(const LString& text, const LString& a1);
LString FormatMes(const LString& text, const LString& a1, const LString& a2);
LString FormatMes(const LString& text, const LString& a1, const LString& a2, const LString& a3);
// Shorthands that format Mes(number).
LString FormatMes(int number, const LString& a1);
LString FormatMes(int number, const LString& a1, const LString& a2);
LString FormatMes(int number, const LString& a1, const LString& a2, const LString& a3);
