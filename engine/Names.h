#pragma once

#include "engine/Interpreter.h"

// Reading names, references and literals from the front of the text.
namespace Engine {

inline bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
inline char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A name with its class prefix: `%` global, `^` table (where `allowCaret`),
// `$` system name (where `allowDollar`), else a local; `@` and a primary
// give an indirect name. Sets NameMark and Mark to where it began.
LString ReadName(Interpreter& in, bool allowCaret, bool allowDollar);

// A name (the `^` class always allowed) and optional subscripts in
// parentheses, each appended after a byte 1. Empty subscripts raise error 14,
// except the last one where `allowEmptyLastSubscript` ($O).
LString ReadReference(Interpreter& in, bool allowDollar, bool allowEmptyLastSubscript);

// A string literal at the front (which is a double quote); two double quotes
// inside stand for one. Unclosed: the rest is consumed and error 0 raised.
LString ReadStringLiteral(Interpreter& in);

// Consumes the text up to and including the next space outside a quoted
// stretch.
void SkipArgument(Interpreter& in);

} // namespace Engine
