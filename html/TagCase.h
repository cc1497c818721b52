#pragma once

#include "base/LString.h"

#include <vector>

// Converts every tag name and attribute name of `text` to upper or lower case
// in place, leaving values and the text outside tags alone. Stops at the
// first place where no further complete tag is found.
void TagCase(LString& text, bool upper);

// Converts everything outside tags to upper or lower case in place, leaving
// tags (names, attributes, values, comment bodies) alone.
void TextCase(LString& text, bool upper);

// One line per NAME attribute of an A tag, in text order: the anchor name
// without surrounding double quotes in upper case, "=", and the 1-based
// position right after that A tag.
std::vector<LString> AnchorNames(const LString& text);
