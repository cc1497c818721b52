/*
 * Translates between the stored text of a table and what an editor shows: the root node's
 * description, record keys and record values each have a reading and a writing function. A caller
 * parses the root node first and hands the resulting structure to SplitRecord and JoinRecord,
 * which work by its type. Nothing here keeps state between calls. Refused input is reported
 * through the return value, and output parameters are written only on success.
 */
#include "engine/TableRecords.h"

#include <cctype>

namespace {

constexpr char KeySeparator = '\x01';

// An optional minus and then at least one digit: "-12" and "007" pass, "-" and the empty text do
// not.
bool IsIntegerSubscript(std::string_view text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// The parts are views into the text, which must outlive them. There is at least one part: an empty
// text gives one empty part, and "a;;b" cut at ";" gives "a", "" and "b".
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    // An empty separator would be found at the start position again and again, and the loop below
    // would not end.
    if (separator.empty()) {
        parts.push_back(text);
        return parts;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

} // namespace

int TableStructure::DataColumns() const {
    if (Type == FreeForm)
        return 1;
    if (Type == Unknown)
        return 0;
    return static_cast<int>(Fields.size());
}

// In "^Prop/0;/Name*City" the part between the slashes is "0;", so the table is Delimited by ";"
// with the fields Name and City. A text that does not begin with "^Prop/" keeps the defaults,
// free-form without names.
TableStructure ParseTableStructure(const LString* root) {
    TableStructure structure;
    if (!root)
        return structure;
    const std::string_view text = root->View();
    const size_t first = text.find('/');
    if (first == std::string_view::npos || text.substr(0, first) != "^Prop")
        return structure;
    const std::string_view rest = text.substr(first + 1);
    const size_t second = rest.find('/');
    // Without a second slash the position is npos, and substr takes the whole rest as the type.
    const std::string_view type = rest.substr(0, second);
    if (!type.empty() && type[0] == '0') {
        structure.Type = TableStructure::Delimited;
        structure.Delimiter = LString(type.substr(1));
    } else if (type == "1") {
        structure.Type = TableStructure::Packed;
    } else {
        structure.Type = TableStructure::Unknown;
    }
    // The size test leaves "^Prop/1/" without fields; Split would turn the empty rest into one
    // unnamed column.
    if (second != std::string_view::npos && second + 1 < rest.size())
        for (const std::string_view name : Split(rest.substr(second + 1), "*"))
            structure.Fields.emplace_back(name);
    return structure;
}

LString FormatTableStructure(int type, const LString& delimiter,
                             const std::vector<LString>& fields) {
    LString text = "^Prop/";
    // Any type but Packed is written in the delimited form, so this expects Delimited or Packed.
    text += type == TableStructure::Packed ? LString("1") : LString("0") + delimiter;
    for (size_t i = 0; i < fields.size(); ++i) {
        text += i == 0 ? "/" : "*";
        text += fields[i];
    }
    return text;
}

// Null means sound. The refused characters are the ones ParseTableStructure cuts at: a name "a*b"
// would come back as two columns, and a "/" in the delimiter would end the type early.
const char* CheckNewTable(int type, const LString& delimiter, const std::vector<LString>& fields) {
    if (type == TableStructure::Delimited &&
        (delimiter.IsEmpty() || delimiter.View().find('/') != std::string_view::npos))
        return "TableBadDelimiter";
    for (const LString& field : fields)
        if (field.IsEmpty() || field.View().find_first_of("*/") != std::string_view::npos)
            return "TableBadFieldName";
    return nullptr;
}

// Stricter than TableRegistry::IsValidName, which also accepts a leading digit and a lone "%".
bool IsTableNameForDialog(const LString& name) {
    std::string_view text = name.View();
    if (!text.empty() && text[0] == '%')
        text.remove_prefix(1);
    // isalpha depends on the current locale, so bytes from 128 up are ruled out explicitly.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        static_cast<unsigned char>(text[0]) >= 128)
        return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 128 || !std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

LString FormatRecordIndex(std::string_view key) {
    std::string text;
    bool first = true;
    for (const std::string_view subscript : Split(key, std::string_view(&KeySeparator, 1))) {
        if (!first)
            text += ',';
        first = false;
        if (LString(subscript).IsInt()) {
            text += subscript;
            continue;
        }
        text += '"';
        for (const char c : subscript) {
            if (c == '"')
                text += '"';
            text += c;
        }
        text += '"';
    }
    return LString(text);
}

// The key is assigned only after the whole index has been read, so a refused index leaves it
// alone.
bool ParseRecordIndex(const LString& index, LString& key) {
    const std::string_view text = index.View();
    std::string result;
    size_t i = 0;
    int count = 0;
    for (;;) {
        std::string subscript;
        // A quoted subscript may contain commas. Two quotes in a row stand for one, and a single
        // quote ends the subscript.
        if (i < text.size() && text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= text.size())
                    return false; // unclosed
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        subscript += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                subscript += text[i++];
            }
        } else {
            // An unquoted subscript runs to the next comma and must be an integer. An empty index,
            // "1,,2" and "1," all fail here because the subscript is empty.
            const size_t start = i;
            while (i < text.size() && text[i] != ',')
                ++i;
            subscript = std::string(text.substr(start, i - start));
            if (!IsIntegerSubscript(subscript))
                return false;
        }
        if (subscript.empty())
            return false;
        if (count++ > 0)
            result += KeySeparator;
        result += subscript;
        if (i == text.size())
            break;
        if (text[i] != ',')
            return false; // trailing text
        ++i;
    }
    key = LString(result);
    return !result.empty();
}

// The value decides how many fields come back for delimited and packed tables, so the count can
// differ from DataColumns.
std::vector<LString> SplitRecord(const TableStructure& structure, const LString& value) {
    std::vector<LString> fields;
    switch (structure.Type) {
    case TableStructure::FreeForm:
        fields.push_back(value);
        break;
    case TableStructure::Delimited:
        for (const std::string_view part : Split(value.View(), structure.Delimiter.View()))
            fields.emplace_back(part);
        break;
    case TableStructure::Packed:
        for (int i = 1; i <= value.ItemCount(); ++i)
            fields.push_back(value.Item(i));
        break;
    default:
        break;
    }
    return fields;
}

bool JoinRecord(const TableStructure& structure, const std::vector<LString>& fields,
                LString& value) {
    // Built aside so that a refused field leaves the caller's value unchanged.
    LString result;
    switch (structure.Type) {
    case TableStructure::FreeForm:
        if (!fields.empty())
            result = fields[0];
        break;
    case TableStructure::Delimited:
        for (size_t i = 0; i < fields.size(); ++i) {
            // Such a field would be cut in two when the value is split again.
            if (fields[i].View().find(structure.Delimiter.View()) != std::string_view::npos)
                return false;
            if (i > 0)
                result += structure.Delimiter;
            result += fields[i];
        }
        break;
    case TableStructure::Packed:
        for (const LString& field : fields)
            if (!result.AppendItem(field))
                return false;
        break;
    default:
        break;
    }
    value = result;
    return true;
}
