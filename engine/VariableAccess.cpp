/*
 * Carries out variable operations on reference texts. Resolve turns a reference into a store and a
 * key by its first byte, and the operation then runs on that store, be it a scope or a table. Two
 * cases are handled before Resolve: assignment to a `$` name, and killing a whole table.
 */
#include "engine/VariableAccess.h"

#include "engine/SystemNames.h"
#include "engine/TableStore.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace Engine {
namespace {

// Where a reference is stored: a scope or a table, and the key inside it.
struct Place {
    // Neither member is owned: the key is a view into the reference text, which must outlive the
    // Place.
    TVariables* store;
    std::string_view key;
};

TableStore& Tables(Interpreter& in) {
    TableStore* store = InstalledTableStore();
    if (!store) {
        // Sets the last error first, so that the raised system error does not go with one left by
        // an earlier call.
        platform::FailFromErrno(ENOSYS);
        in.Raise(ErrSystem);
    }
    return *store;
}

Place Resolve(Interpreter& in, const LString& reference) {
    const std::string_view text = reference.View();
    if (text.empty())
        return Place{&in.Scopes.Current(), text};
    switch (text.front()) {
    case '%':
        return Place{&in.Scopes.Root(), text};
    case '^': {
        // For "^AB", byte 1 and "5" the separator is at 3: the name is the 2 bytes "AB" and the
        // key is "5". Without a separator the key is empty, which means the table's root node.
        // Even a mere read opens the table here.
        const size_t separator = text.find(TVariables::Separator);
        const LString name(text.substr(
            1, separator == std::string_view::npos ? std::string_view::npos : separator - 1));
        TableStore& tables = Tables(in);
        TVariables& table =
            AtCurrentPosition(in, [&]() -> TVariables& { return tables.Open(name); });
        return Place{&table, separator == std::string_view::npos ? std::string_view()
                                                                 : text.substr(separator + 1)};
    }
    case '$':
        // A system name reached through an indirect name: only assignment
        // knows `$` names.
        in.Raise(ErrSyntax);
    default:
        return Place{&in.Scopes.Current(), text};
    }
}

} // namespace

void SetVariable(Interpreter& in, const LString& reference, LString value) {
    // Must come before Resolve, which raises a syntax error for `$` names.
    if (!reference.IsEmpty() && reference.Data()[0] == '$') {
        AssignSystemName(in, reference, value);
        return;
    }
    const Place place = Resolve(in, reference);
    AtCurrentPosition(in, [&] { place.store->Set(place.key, std::move(value)); });
}

LString GetVariable(Interpreter& in, const LString& reference) {
    const Place place = Resolve(in, reference);
    const LString* value = place.store->Get(place.key);
    if (!value)
        in.Raise(ErrUndefined);
    return *value;
}

int DataOf(Interpreter& in, const LString& reference) {
    const Place place = Resolve(in, reference);
    return place.store->DataOf(place.key);
}

LString NextSubscript(Interpreter& in, const LString& reference) {
    const Place place = Resolve(in, reference);
    // The level counts fields of the key. A local "A", byte 1, "3" has one separator, so the level
    // is 2 and field 1 is the name. A table key does not include the table's name, so its first
    // subscript is at level 1.
    const int level =
        1 + static_cast<int>(std::count(place.key.begin(), place.key.end(), TVariables::Separator));
    return place.store->NextKey(place.key).Field(TVariables::Separator, level);
}

void KillVariable(Interpreter& in, const LString& reference) {
    const std::string_view text = reference.View();
    // Going through Resolve would load the table first, so a file that cannot be loaded could not
    // be dropped, and KillTree works on the entries rather than the file.
    if (!text.empty() && text.front() == '^' &&
        text.find(TVariables::Separator) == std::string_view::npos) {
        TableStore& tables = Tables(in);
        AtCurrentPosition(in, [&] { tables.Drop(LString(text.substr(1))); });
        return;
    }
    const Place place = Resolve(in, reference);
    AtCurrentPosition(in, [&] { place.store->KillTree(place.key); });
}

void KillLocals(Interpreter& in) {
    TVariables& scope = in.Scopes.Current();
    if (&scope != &in.Scopes.Root()) {
        scope.Clear();
        return;
    }
    // At the top level the current scope is the root, which also holds the
    // `%` variables; they stay.
    std::vector<LString> locals;
    // The keys are copied first because removing entries during the walk would disturb it.
    // Subscripted `%` variables stay too, since their keys begin with the same byte.
    for (const auto& [key, value] : scope.Items())
        if (key.IsEmpty() || key.Data()[0] != '%')
            locals.push_back(key);
    for (const LString& key : locals)
        scope.Remove(key.View());
}

} // namespace Engine
