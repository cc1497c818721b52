/*
 * Collects `&` definitions from source lines into one program-wide list of tag code.
 * TakeUserTagDefinition recognises the opening line, lets DefineUserTag read and register the
 * fragment, and turns its refusal into error 13. FindUserTag then searches the list until
 * ClearUserTags empties it.
 */
#include "engine/UserTags.h"

#include "base/CodePage.h"
#include "base/Errors.h"

#include <memory>
#include <utility>

namespace Engine {
namespace {

// The unique_ptr keeps each TCode at a fixed address while the vector grows.
std::vector<std::pair<LString, std::unique_ptr<TCode>>>& Tags() {
    static std::vector<std::pair<LString, std::unique_ptr<TCode>>> tags;
    return tags;
}

bool StartsWithAmpersand(const LString& line) {
    return !line.IsEmpty() && line.Data()[0] == '&';
}

} // namespace

bool DefineUserTag(const LString& sourceName, const std::vector<LString>& lines, int& index) {
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return false;
    LString first = lines[index];
    first.ControlsToSpaces();
    const std::string_view text = first.View();
    // "&box(a): x" gives the word "&box(a):" and the name "box". A space inside the parentheses
    // ends the word early, so "&box(a, b):" is refused.
    const std::string_view word = text.substr(0, text.find(' '));
    if (word.size() < 2 || word.back() != ':')
        return false;
    std::string_view name = word.substr(1, word.size() - 2);
    name = name.substr(0, name.find('('));
    const LString tagName(name);

    auto code = std::make_unique<TCode>(sourceName, index);
    code->AddLine(first);
    int at = index + 1;
    for (;; ++at) {
        if (at >= static_cast<int>(lines.size()))
            return false;
        const LString& line = lines[at];
        if (!StartsWithAmpersand(line)) {
            code->AddLine(line);
            continue;
        }
        // The opening line keeps its `&`, while the closing line is stored without it.
        code->AddLine(LString(line.Data() + 1, line.Length() - 1));
        break;
    }
    Tags().emplace_back(tagName, std::move(code));
    // Moved only on success, so a refused definition leaves the caller's position alone.
    index = at;
    return true;
}

bool TakeUserTagDefinition(const LString& sourceName, const std::vector<LString>& lines, int& index,
                           TCode& code) {
    if (!StartsWithAmpersand(lines[index]))
        return false;
    const int start = index;
    if (!DefineUserTag(sourceName, lines, index))
        RaiseNotClosed(sourceName, start, lines[start].Length());
    for (int k = start; k <= index; ++k)
        code.AddLine(LString());
    return true;
}

void RaiseNotClosed(const LString& fileName, int line, int length) {
    MError error(ErrNotClosed);
    error.File = fileName;
    error.Line = line;
    error.Column = 0;
    error.Length = length;
    error.Located = true;
    throw error;
}

// A repeated name is appended, so the earliest definition wins. The list owns the result, which
// ClearUserTags destroys.
TCode* FindUserTag(std::string_view name) {
    for (const auto& [tagName, code] : Tags())
        if (EqualNoCase(tagName.View(), name))
            return code.get();
    return nullptr;
}

void ClearUserTags() {
    Tags().clear();
}

} // namespace Engine
