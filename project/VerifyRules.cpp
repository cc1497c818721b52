/*
 * Turns the text of the rules file into a map from tag to link attributes plus a list of the
 * accepted lines. The Load functions supply the text and Parse does all checking, so a
 * LinkAttributes it returns holds at least one pair. AttributesOf then answers lookups from the
 * map.
 */
#include "project/VerifyRules.h"

#include "base/Errors.h"
#include "base/TextLines.h"
#include "common/Config.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace {

// How much of a bad line an error message shows.
constexpr int ShownLineLength = 60;

// Letters, digits and the punctuation HTML names use ("data-x", "xlink:href").
bool IsNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

// An empty word is no name; Parse relies on this to refuse a line with a missing attribute.
bool IsName(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), IsNameByte);
}

} // namespace

LinkAttributes LinkAttributes::Load(const LString& path) {
    LString text;
    if (!platform::ReadWholeFile(path, text))
        throw EDos(path);
    return Parse(text, path);
}

LinkAttributes LinkAttributes::LoadFromProgramFolder() {
    return Load(ProgramDir() + "\\verify.cfg");
}

LinkAttributes LinkAttributes::Parse(const LString& text, const LString& fileName) {
    LinkAttributes rules;
    const std::vector<LString> lines = Engine::SplitLines(text.View());
    for (size_t i = 0; i < lines.size(); ++i) {
        LString line = lines[i];
        line.ControlsToSpaces();
        line.CollapseSpaces();
        if (line.IsEmpty())
            continue;
        const LString upper = line.UpperCase();
        const std::string_view prepared = upper.View();
        // Splits at the first space: "A HREF" gives "A" and "HREF". "A HREF X" gives the attribute
        // "HREF X", which IsName refuses for its space, and a lone "A" gives an empty attribute.
        const size_t space = prepared.find(' ');
        const std::string_view tag = prepared.substr(0, space);
        const std::string_view attribute =
            space == std::string_view::npos ? std::string_view() : prepared.substr(space + 1);
        if (!IsName(tag) || !IsName(attribute))
            throw Exception(FormatMes(
                MesName("VerifyRulesBadLine"), fileName, LString(static_cast<int>(i + 1)),
                line.Length() > ShownLineLength ? line.SubString(1, ShownLineLength) + "..."
                                                : line));
        // Creates the list for a new tag. The attribute cannot be in it yet and is added below, so
        // no tag is left with an empty list.
        std::vector<std::string>& attributes = rules.FByTag[std::string(tag)];
        if (std::find(attributes.begin(), attributes.end(), attribute) != attributes.end())
            continue;
        attributes.emplace_back(attribute);
        rules.FLines.push_back(upper);
    }
    if (rules.FLines.empty())
        throw Exception(FormatMes(MesName("VerifyRulesEmpty"), fileName));
    return rules;
}

// The comparison is exact, so a name in lower case finds nothing. The pointer refers into this
// object and is valid while it lives.
const std::vector<std::string>* LinkAttributes::AttributesOf(std::string_view upperTag) const {
    const auto found = FByTag.find(upperTag);
    return found == FByTag.end() ? nullptr : &found->second;
}
