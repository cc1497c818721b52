/*
 * Takes entry lines apart and builds new ones, keeping no state of its own. Functions that change
 * a line return a fresh copy with one part replaced, so the caller has to store the result. The
 * name helpers reduce file names to a base and an extension class, so that HTML variants compare
 * as equal.
 */
#include "project/ProjectEntry.h"

#include "base/CodePage.h"

#include <climits>
#include <string_view>

namespace {

constexpr char Separator = '*';

std::string_view NameOf(std::string_view path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

LString EntryFieldOf(const LString& line, int n) {
    return line.Field(Separator, n);
}

LString EntryFieldsFrom(const LString& line, int n) {
    return line.Fields(Separator, n, INT_MAX);
}

bool IsFlagSet(const LString& field) {
    return field.ToInt() != 0;
}

LString NewEntryLine(const LString& path, const LString& output) {
    // "a.htm" and "b.htm" give "a.htm*b.htm**0": no start module, and compile always off.
    return path + "*" + output + "**0";
}

LString WithOutputName(const LString& line, const LString& output) {
    LString result = EntryFieldOf(line, EntryField::Source) + "*" + output;
    // A two-field line gets no trailing separator: "a*b" becomes "a*c", while "a*b*m" becomes
    // "a*c*m".
    if (line.FieldCount(Separator) > 2) {
        result += Separator;
        result += EntryFieldsFrom(line, EntryField::StartModule);
    }
    return result;
}

LString WithEditorState(const LString& line, bool wordWrap, const LString& position) {
    // Padding puts the word wrap in field 6 even on a short line: "a*b" with wrap on and "3/1"
    // gives "a*b****1*3/1*".
    return line.FieldsPadded(Separator, 1, 5) + "*" + (wordWrap ? "1" : "0") + "*" + position +
           "*" + EntryFieldsFrom(line, EntryField::EditorPos + 1);
}

std::vector<LString> RemarkOf(const LString& line) {
    std::vector<LString> lines;
    // Reading to the end of the line lets a remark contain "*" itself.
    const LString remark = EntryFieldsFrom(line, EntryField::Remark);
    if (remark.IsEmpty())
        return lines;
    const std::string_view text = remark.View();
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(RemarkLineBreak, start);
        if (at == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

LString WithRemark(const LString& line, const std::vector<LString>& remark) {
    // An empty remark leaves field 11 empty, which RemarkOf reads back as no lines.
    LString result = line.FieldsPadded(Separator, 1, EntryField::Remark - 1);
    result += Separator;
    for (size_t i = 0; i < remark.size(); ++i) {
        if (i > 0)
            result += RemarkLineBreak;
        result += remark[i];
    }
    return result;
}

LString ExtensionClass(const LString& name) {
    const std::string_view file = NameOf(name.View());
    const size_t dot = file.find_last_of('.');
    const LString extension(dot == std::string_view::npos ? file : file.substr(dot + 1));
    const LString upper = extension.UpperCase();
    if (upper == "HTM" || upper == "HTML" || upper == "ZMT" || upper == "RM")
        return LString("*");
    return upper;
}

LString BaseName(const LString& path) {
    const std::string_view file = NameOf(path.View());
    const size_t dot = file.find_last_of('.');
    // Only the last dot counts: "a.b.htm" gives "a.b".
    return dot == std::string_view::npos ? LString() : LString(file.substr(0, dot));
}
