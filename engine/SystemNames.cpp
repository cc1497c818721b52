/*
 * Decides what a `$` in macro code stands for and runs its handler. EvaluateSystemName tries a
 * `$Z` name, then a function, then a variable, and moves past what it recognised, so the handler
 * continues at its own arguments. AssignSystemName instead works on a complete reference text and
 * does not touch the reading position itself. Both find handlers through the tables.
 */
#include "engine/SystemNames.h"

#include "engine/Names.h"

namespace Engine {
namespace {

// The comparison is case-sensitive, so both callers upper-case the name first.
const SystemNameEntry* FindName(std::string_view name) {
    for (const SystemNameEntry* entry = SystemNames; entry->name; ++entry)
        if (name == entry->name)
            return entry;
    return nullptr;
}

SystemFunction FindFunction(char letter) {
    for (const SystemFunctionEntry* entry = SystemFunctions; entry->letter; ++entry)
        if (entry->letter == letter)
            return entry->function;
    return nullptr;
}

SystemGetter FindVariable(char letter) {
    for (const SystemVariableEntry* entry = SystemVariables; entry->letter; ++entry)
        if (entry->letter == letter)
            return entry->get;
    return nullptr;
}

} // namespace

LString EvaluateSystemName(Interpreter& in) {
    const std::string_view rest = in.Rest();
    // A bare `$Z` at the end of the text is too short for this branch; it falls through to the
    // variables, where Z is not listed, and raises the syntax error there.
    if (rest.size() >= 3 && FoldAscii(rest[1]) == 'Z') {
        in.Skip(2);
        const LString name = ReadName(in, false, false).UpperCase();
        const SystemNameEntry* entry = FindName(name.View());
        if (!entry || !entry->get)
            in.Raise(ErrSyntax);
        return entry->get(in);
    }
    if (rest.size() >= 4 && rest[2] == '(') {
        const SystemFunction function = FindFunction(FoldAscii(rest[1]));
        in.Skip(3);
        if (!function)
            in.Raise(ErrSyntax);
        return function(in);
    }
    in.Skip();
    if (in.AtEnd())
        in.Raise(ErrSyntax);
    const SystemGetter variable = FindVariable(FoldAscii(in.Take()));
    if (!variable)
        in.Raise(ErrSyntax);
    return variable(in);
}

void AssignSystemName(Interpreter& in, const LString& reference, const LString& value) {
    const LString upper = reference.UpperCase();
    const std::string_view text = upper.View();
    const SystemNameEntry* entry = nullptr;
    std::string_view subscripts;
    if (text.substr(0, 2) == "$Z") {
        // For `$ZSYS`, byte 1 and SHOWUSERTAG the separator is at 5: the name is the 3 bytes from
        // 2, the subscripts start at 6. Without a separator the name runs to the end and the
        // subscripts stay empty.
        const size_t separator = text.find(TVariables::Separator);
        entry = FindName(text.substr(2, separator == std::string_view::npos ? std::string_view::npos
                                                                            : separator - 2));
        if (separator != std::string_view::npos)
            subscripts = text.substr(separator + 1);
    }
    if (!entry || !entry->set) {
        in.Mark = in.NameMark;
        in.Raise(ErrSyntax);
    }
    entry->set(in, LString(subscripts), value);
}

} // namespace Engine
