/*
 * Finds the character set an HTML text names in its META tag and recodes the text through a
 * 256-byte table read from disk. Both recoding functions take the same path: DeclaredCharset gives
 * the name, a name equal to the configured CharSet ends the work, and LoadCharsetTable checks the
 * name and reads the table. The table is applied as read on the way in and inverted on the way
 * out. Text positions are 1-based, as ReadTagSpans delivers them.
 */
#include "html/Charset.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "html/TagInfo.h"
#include "platform/FileSystem.h"

namespace {

constexpr int TableSize = 256;

bool IsNameDelimiter(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '>';
}

bool IsLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

LString ValueOf(const LString& text, const AttributeSpan& attribute) {
    return attribute.ValuePos ? text.SubString(attribute.ValuePos, attribute.ValueLen) : LString();
}

// The result points into tag.Attributes, so it is good only until the next ReadTagSpans on the
// same object clears that vector.
const AttributeSpan* FindAttribute(const LString& text, const TagSpans& tag,
                                   std::string_view name) {
    for (const AttributeSpan& attribute : tag.Attributes)
        if (EqualNoCase(text.View().substr(attribute.NamePos - 1, attribute.NameLen), name))
            return &attribute;
    return nullptr;
}

// The 1-based position from which "CHARSET" is searched: the CONTENT value
// of the first META tag that declares the content type, or 0.
int ContentTypePosition(const LString& text) {
    TagSpans tag;
    for (int from = 1; ReadTagSpans(text.View(), from, tag); from = tag.Pos + tag.Len) {
        if (tag.Comment || !EqualNoCase(text.View().substr(tag.NamePos - 1, tag.NameLen), "META"))
            continue;
        const AttributeSpan* equiv = FindAttribute(text, tag, "HTTP-EQUIV");
        const AttributeSpan* content = FindAttribute(text, tag, "CONTENT");
        if (!equiv || !content)
            continue;
        LString kind = ValueOf(text, *equiv);
        // The value span still includes its double quotes and blanks may stand inside them, so the
        // quotes have to go before the trim.
        kind.Unquote();
        if (kind.Trim().UpperCase() != "CONTENT-TYPE")
            continue;
        // ValuePos is 0 when CONTENT has no "=". The search then starts right behind the
        // attribute's name, so the result cannot be the 0 that means no declaration.
        return content->ValuePos ? content->ValuePos : content->NamePos + content->NameLen;
    }
    return 0;
}

} // namespace

// The declared name comes out of the text and becomes part of a file path, so path separators and
// blanks must not pass.
bool IsPlainCharsetName(const LString& name) {
    if (name.IsEmpty())
        return false;
    for (const char c : name.View()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!plain)
            return false;
    }
    return true;
}

LString CharsetFolder() {
    const LString own = ProgramDir() + "\\charsets\\" + CodePage::Current().Name();
    return platform::IsFolder(own) ? own : ProgramDir();
}

std::vector<LString> CharsetNames() {
    std::vector<LString> names;
    for (const LString& file : platform::ListNames(CharsetFolder(), "*.chs"))
        names.push_back(file.Before('.'));
    return names;
}

LString CharsetTablePath(const LString& name) {
    return CharsetFolder() + "\\" + name + ".chs";
}

bool LoadCharsetTable(const LString& name, LString& table) {
    table.Clear();
    if (!IsPlainCharsetName(name))
        return false;
    const LString path = CharsetTablePath(name);
    platform::File file;
    if (!file.OpenForReading(path)) {
        // A set without a table is an ordinary case that means no recoding. Other failures to
        // open, such as a sharing violation, are raised.
        const int error = platform::LastError();
        if (error == platform::ErrorFileNotFound || error == platform::ErrorPathNotFound)
            return false;
        throw EDos(error, path);
    }
    // One byte more than a table, so that a long file is seen without
    // reading all of it.
    char bytes[TableSize + 1];
    const long got = platform::ReadFull(file.Fd(), bytes, sizeof bytes);
    if (got < 0)
        throw EDos(platform::LastError(), path);
    if (got != TableSize)
        throw Exception(MesName("BadCharsetTable") + ": " + path);
    table.Assign(bytes, TableSize);
    return true;
}

LString InvertCharsetTable(const LString& table) {
    LString inverted(' ', TableSize);
    char* out = inverted.MutableData();
    // Starting from the identity gives a defined value to those codes that no entry of the table
    // maps to.
    for (int i = 0; i < TableSize; ++i)
        out[i] = static_cast<char>(i);
    // If table[200] is 130, out[130] becomes 200. When two entries hold the same code, the one
    // with the higher index wins.
    for (int i = 0; i < TableSize && i < table.Length(); ++i)
        out[static_cast<unsigned char>(table.Data()[i])] = static_cast<char>(i);
    // Entries of 0 in the table have written their index into out[0]; this puts back the 0 that
    // leaves a zero byte unchanged.
    out[0] = 0;
    return inverted;
}

bool FindDeclaredCharset(const LString& text, int& start, int& length) {
    const int from = ContentTypePosition(text);
    if (from == 0)
        return false;
    const int charset = text.Find("CHARSET", from, false);
    if (charset < 0)
        return false;
    // With "charset=koi8-r" and a closing quote, and the "c" at 50, the search starts at 57 and
    // finds "=" there. The name starts at 58, the quote at 64 ends it, and the length is 6.
    const int equals = text.Find("=", charset + 7);
    if (equals < 0)
        return false;
    int i = equals + 1;
    while (i <= text.Length() && IsLineBlank(text[i]))
        ++i;
    if (i > text.Length())
        return false;
    int end = i;
    while (end <= text.Length() && !IsNameDelimiter(text[end]))
        ++end;
    // A delimiter directly after the "=" gives length 0 and still true. LoadCharsetTable then
    // refuses the empty name, so nothing is recoded.
    start = i;
    length = end - i;
    return true;
}

LString DeclaredCharset(const LString& text) {
    int start = 0, length = 0;
    if (FindDeclaredCharset(text, start, length))
        return text.SubString(start, length);
    return GetConfig("CharSet");
}

bool ReplaceDeclaredCharset(LString& text, const LString& newName) {
    int start = 0, length = 0;
    if (!FindDeclaredCharset(text, start, length) || start + length > text.Length())
        return false;
    text.Replace(start, length, newName);
    return true;
}

bool RecodeToDeclaredCharset(LString& text) {
    const LString declared = DeclaredCharset(text);
    LString table;
    // The comparison comes first, so a text already in the configured set needs no table file.
    if (declared == GetConfig("CharSet") || !LoadCharsetTable(declared, table))
        return false;
    text.Recode(InvertCharsetTable(table));
    return true;
}

bool RecodeFromDeclaredCharset(LString& text) {
    const LString declared = DeclaredCharset(text);
    LString table;
    if (declared == GetConfig("CharSet") || !LoadCharsetTable(declared, table))
        return false;
    text.Recode(table);
    return true;
}
