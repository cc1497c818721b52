#include "engine/AppendInPlace.h"

#include "base/CodePage.h"
#include "engine/Expression.h"
#include "engine/Names.h"

#include <string_view>
#include <vector>

namespace Engine {
namespace {

bool IsNameByte(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// Length of the name at the front of `text` (a letter or `%`, then letters
// and digits), 0 when there is none.
size_t NameLength(std::string_view text) {
    if (text.empty() || !(IsAsciiLetter(text[0]) || text[0] == '%'))
        return 0;
    size_t at = 1;
    while (at < text.size() && IsNameByte(text[at]))
        ++at;
    return at;
}

// Length of the operand without side effects at the front of `text`, 0 when
// there is none.
size_t SimpleOperandLength(std::string_view text) {
    if (text.empty())
        return 0;
    if (text[0] == '"') {
        size_t at = 1;
        for (;;) {
            const size_t quote = text.find('"', at);
            if (quote == std::string_view::npos)
                return 0;
            if (quote + 1 < text.size() && text[quote + 1] == '"') {
                at = quote + 2;
                continue;
            }
            return quote + 1;
        }
    }
    if (IsAsciiDigit(text[0])) {
        size_t at = 0;
        while (at < text.size() && IsAsciiDigit(text[at]))
            ++at;
        if (at < text.size() && text[at] == '.') {
            ++at;
            while (at < text.size() && IsAsciiDigit(text[at]))
                ++at;
        }
        return at;
    }
    const size_t name = NameLength(text);
    // A name with subscripts evaluates expressions.
    if (name == 0 || (name < text.size() && text[name] == '('))
        return 0;
    return name;
}

// True when the expression at the front of `text` is `target_operand...`
// ending where an assignment's expression ends.
bool IsAppendToItself(std::string_view text, std::string_view target) {
    const size_t name = NameLength(text);
    if (name != target.size() || name >= text.size() || text[name] != '_' ||
        !EqualNoCase(text.substr(0, name), target))
        return false;
    size_t at = name;
    while (at < text.size() && text[at] == '_') {
        const size_t operand = SimpleOperandLength(text.substr(at + 1));
        if (operand == 0)
            return false;
        at += 1 + operand;
    }
    return at == text.size() || text[at] == ' ' || text[at] == ',';
}

} // namespace

bool AppendInPlace(Interpreter& in, const LString& target) {
    const std::string_view name = target.View();
    if (NameLength(name) != name.size() || !IsAppendToItself(in.Rest(), name))
        return false;
    TVariables& scope = name[0] == '%' ? in.Scopes.Root() : in.Scopes.Current();
    // Reading the operands changes no variable, so the value stays where it is.
    LString* value = scope.MutableValue(name);
    if (!value)
        return false; // the ordinary way raises the error

    // The left operand, as EvaluatePrimary would read it.
    in.MarkHere();
    in.NameMark = in.Consumed();
    in.Skip(static_cast<int>(name.size()));
    long long length = value->Length();
    // The usual `X=X_a` needs no list of operands.
    LString first;
    std::vector<LString> others;
    bool haveFirst = false;
    while (in.NextIs('_')) {
        in.Skip();
        LString operand = EvaluatePrimary(in);
        length += operand.Length();
        in.CheckLength(length);
        if (!haveFirst) {
            first = std::move(operand);
            haveFirst = true;
        } else {
            others.push_back(std::move(operand));
        }
    }
    value->Reserve(static_cast<int>(length));
    *value += first;
    for (const LString& operand : others)
        *value += operand;
    in.MarkHere();
    return true;
}

} // namespace Engine
