#pragma once

#include "base/LString.h"

#include <vector>

// Character-set tables and the character set an HTML text declares.
//
// A table file is the set's name + ".chs" in the program folder (or, when it
// exists, in the folder "charsets\<program code page>" below it, which holds
// the tables of a program code page other than the default one). It has
// exactly 256 bytes: byte i is the code, in the program's character set, of
// the character whose code in the named set is i. In every table used for
// recoding, 0 means "leave this byte as it is" (LString::Recode).

// Letters, digits, "-", "_" and "." only: the names that may name a table.
bool IsPlainCharsetName(const LString& name);

// The folder the table files are read from.
LString CharsetFolder();
// The table names there (file names up to their first "."), in the
// program's order.
std::vector<LString> CharsetNames();
// The path of the table file of `name`.
LString CharsetTablePath(const LString& name);

// Reads the table of `name` into `table`. False, with `table` emptied, when
// there is no such file or the name is not a plain name (no recoding).
// Raises EDos naming the file when it cannot be read, and an Exception
// naming it when it is not exactly 256 bytes long.
bool LoadCharsetTable(const LString& name, LString& table);

// The table that turns program-set bytes into bytes of the named set: the
// identity with table[file[i]] = i for every i, and 0 at 0, so that a byte 0
// and the bytes without a counterpart are never produced by it.
LString InvertCharsetTable(const LString& table);

// The declared character set of an HTML text: the first META tag with
// HTTP-EQUIV "Content-Type" and a CONTENT attribute decides; after the
// CONTENT value the text is searched for "CHARSET" (any case) and then "=";
// the name starts after the blanks that follow and runs up to a blank, a
// double quote or ">" (or the end). `start` is the name's 1-based position,
// `length` its length; false when there is no such name.
bool FindDeclaredCharset(const LString& text, int& start, int& length);
// That name, or the configuration's CharSet when the text declares none.
LString DeclaredCharset(const LString& text);
// Replaces the declared name by `newName`. False, with the text unchanged,
// when the text declares no name or nothing delimits it before the end.
bool ReplaceDeclaredCharset(LString& text, const LString& newName);

// HTML output written in the program's character set, recoded into the set
// it declares when that differs from CharSet and its table exists. True when
// the text was recoded.
bool RecodeToDeclaredCharset(LString& text);
// The other way: a text in its declared set brought into the program's
// character set. True when the text was recoded.
bool RecodeFromDeclaredCharset(LString& text);
