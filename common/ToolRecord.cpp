/*
 * Turns external tool records into configuration strings and back, and picks the viewer for an
 * output file. ReadTools and WriteTools walk the numbered keys and leave the field layout to
 * FromText and ToText, which must keep the same field order.
 */
#include "common/ToolRecord.h"

#include "common/Config.h"
#include "common/PathHelpers.h"

#include <string_view>

namespace {

constexpr char Separator = '\x01';
constexpr int FieldCount = 11;

LString ToolKey(int index) {
    return LString("Tool") + LString(index);
}

} // namespace

// Text with too few fields leaves the later ones empty; anything after an eleventh separator is
// dropped.
ToolRecord ToolRecord::FromText(const LString& text) {
    LString fields[FieldCount];
    std::string_view rest = text.View();
    for (int i = 0; i < FieldCount; ++i) {
        const size_t end = rest.find(Separator);
        fields[i] = LString(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    ToolRecord record;
    record.Description = fields[0];
    record.Program = fields[1];
    record.StartFolder = fields[2];
    record.CommandLine = fields[3];
    record.OpenResult = fields[4].ToInt() != 0;
    record.ResultName = fields[5];
    record.Button = fields[6].ToInt() != 0;
    // Keeps the key code and the modifier bits: Ctrl+Shift+A is 0x6041, stored as 24641.
    record.HotKey = fields[7].ToInt() & 0xFFFF;
    record.Kind = fields[8].ToInt();
    if (record.Kind < NoFile || record.Kind > CompiledFile)
        record.Kind = NoFile;
    record.Capture = fields[9].ToInt() != 0;
    record.Extensions = fields[10];
    return record;
}

LString ToolRecord::ToText() const {
    const LString fields[FieldCount] = {
        Description,
        Program,
        StartFolder,
        CommandLine,
        LString(OpenResult ? "1" : "0"),
        ResultName,
        LString(Button ? "1" : "0"),
        LString(HotKey),
        LString(Kind),
        LString(Capture ? "1" : "0"),
        Extensions,
    };
    // Even a blank record gives ten separators, so its text does not end the list in ReadTools.
    LString text;
    for (int i = 0; i < FieldCount; ++i) {
        if (i > 0)
            text += Separator;
        text += fields[i];
    }
    return text;
}

std::vector<ToolRecord> ReadTools() {
    std::vector<ToolRecord> tools;
    for (int i = 0;; ++i) {
        const LString text = GetConfig(ToolKey(i));
        if (text.IsEmpty())
            break;
        tools.push_back(ToolRecord::FromText(text));
    }
    return tools;
}

void WriteTools(const std::vector<ToolRecord>& tools) {
    // Old keys go first, else a shorter list would leave a tail: with five stored and three
    // written, Tool3 and Tool4 would still be read.
    for (int i = 0; !GetConfig(ToolKey(i)).IsEmpty(); ++i)
        SetConfig(ToolKey(i), LString());
    for (size_t i = 0; i < tools.size(); ++i)
        SetConfig(ToolKey(static_cast<int>(i)), tools[i].ToText());
}

// The first match wins, so list order sets the priority. Records without masks are skipped, and
// the leading "|" stands for an empty filter description.
int FindViewer(const std::vector<ToolRecord>& tools, const LString& outputName) {
    for (size_t i = 0; i < tools.size(); ++i)
        if (!tools[i].Extensions.IsEmpty() &&
            MatchFilter(outputName, LString("|") + tools[i].Extensions))
            return static_cast<int>(i);
    return -1;
}
