#pragma once

#include "base/LString.h"

#include <cstddef>

// A screen line: the most of a text (a project line, a name) that a message
// quotes.
constexpr size_t MaxQuotedLength = 80;
// `text` as a message quotes it: byte 0 shown as "\0" (a terminal or message
// box would end the text there), and a text longer than `maxLength` (at
// least 4) cut so that it fits, ending in "...".
LString QuotedText(const LString& text, size_t maxLength = MaxQuotedLength);
