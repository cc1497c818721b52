#pragma once

#include "base/LString.h"

#include <string_view>
#include <vector>

// Where one attribute of a tag lies in the text (1-based; 0 and 0 for a
// missing value).
struct AttributeSpan {
    int NamePos = 0;
    int NameLen = 0;
    int ValuePos = 0;
    int ValueLen = 0;
};

// Where a tag and its parts lie in the text, without copying anything. The
// attribute vector keeps its capacity when the object is reused.
struct TagSpans {
    int Pos = 0;     // the "<"
    int Len = 0;     // from "<" through ">" (a comment: through the first "-" of "-->")
    int NamePos = 0; // the tag name
    int NameLen = 0;
    bool Comment = false;
    std::vector<AttributeSpan> Attributes;

    void Clear();
};

// Reads the first tag at or after the 1-based position `from`. False when no
// complete tag is found there: no "<" follows, or the text ends inside the tag
// (unterminated, or an unclosed double quote in a value). Time is linear in
// the bytes looked at.
bool ReadTagSpans(std::string_view text, int from, TagSpans& tag);

// One attribute as written.
struct ParamInfo {
    LString Name;
    int NamePos = 0;
    int NameLen = 0;
    LString Value; // double quotes included; empty without "="
    int ValuePos = 0;
    int ValueLen = 0;
};

// One tag read from HTML text with its attributes. `Name` is empty when no
// complete tag was found; the next tag is searched from Pos + Len.
class TagInfo {
public:
    TagInfo() = default;
    TagInfo(const LString& text, int from);

    // The first attribute with this name, compared without regard to case.
    const ParamInfo* FindParam(std::string_view name) const;

    std::vector<ParamInfo> Params;
    int Pos = 0;
    int Len = 0;
    int NamePos = 0;
    int NameLen = 0;
    int Count = 0;
    LString Name; // as written; "/" first for a closing tag, "!--" for a comment
};
