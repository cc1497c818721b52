/*
 * Keeps variables in one sorted map whose order puts a key directly before its descendants, so
 * deleting a tree, testing for descendants and stepping to the next subscript each take one search
 * and a look at what follows. CompareKeys sets that order and the searches reach it through
 * KeyOrder. It reads the current code page on each call, so stored entries stay findable only
 * while upper-casing stays the same.
 */
#include "engine/Variables.h"

#include "base/CodePage.h"

#include <algorithm>

namespace {

// Field count and the length of the first `count` fields of a key.
int FieldCount(std::string_view key) {
    return 1 + static_cast<int>(std::count(key.begin(), key.end(), TVariables::Separator));
}

// The separator that ends the last counted field is left out: for "A", byte 1, "BC", byte 1, "D",
// a count of 1 gives 1 and a count of 2 gives 4. A count of 0 gives 0; too few fields give the
// whole length.
size_t FirstFieldsLength(std::string_view key, int count) {
    size_t at = 0;
    for (int field = 1; field <= count; ++field) {
        const size_t separator = key.find(TVariables::Separator, at);
        if (separator == std::string_view::npos)
            return key.size();
        if (field == count)
            return separator;
        at = separator + 1;
    }
    return 0;
}

} // namespace

int CompareKeys(std::string_view a, std::string_view b) {
    const CodePage& page = CodePage::Current();
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        // Adding 1 lifts every other byte, even byte 0, above the separator's weight of 0. Letters
        // that differ only in case weigh the same, so the loop goes on.
        const unsigned wx = x == 1 ? 0u : page.Upper(x) + 1u;
        const unsigned wy = y == 1 ? 0u : page.Upper(y) + 1u;
        if (wx != wy)
            return wx < wy ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool IsDescendantKey(std::string_view key, std::string_view parent) {
    return key.size() > parent.size() && key[parent.size()] == TVariables::Separator &&
           EqualNoCase(key.substr(0, parent.size()), parent);
}

void TVariables::Set(std::string_view key, LString value) {
    auto at = FEntries.lower_bound(key);
    // The search may land on a greater key, hence the second comparison. A replaced entry keeps
    // the spelling it was first stored with.
    if (at != FEntries.end() && CompareKeys(at->first, key) == 0)
        at->second = std::move(value);
    else
        FEntries.emplace_hint(at, LString(key), std::move(value));
}

void TVariables::Remove(std::string_view key) {
    const auto at = FEntries.find(key);
    if (at != FEntries.end())
        FEntries.erase(at);
}

void TVariables::KillTree(std::string_view key) {
    auto at = FEntries.lower_bound(key);
    if (at != FEntries.end() && CompareKeys(at->first, key) == 0)
        at = FEntries.erase(at);
    while (at != FEntries.end() && IsDescendantKey(at->first, key))
        at = FEntries.erase(at);
}

void TVariables::Clear() {
    FEntries.clear();
}

const LString* TVariables::Get(std::string_view key) const {
    const auto at = FEntries.find(key);
    return at == FEntries.end() ? nullptr : &at->second;
}

LString* TVariables::MutableValue(std::string_view key) {
    const auto at = FEntries.find(key);
    return at == FEntries.end() ? nullptr : &at->second;
}

int TVariables::DataOf(std::string_view key) const {
    auto at = FEntries.lower_bound(key);
    const bool exists = at != FEntries.end() && CompareKeys(at->first, key) == 0;
    // Top-level names do not start with a separator, so IsDescendantKey cannot find them under the
    // empty key; it reports descendants even in an empty scope.
    if (key.empty())
        return exists ? 11 : 1;
    if (exists) {
        ++at;
        return (at != FEntries.end() && IsDescendantKey(at->first, key)) ? 11 : 10;
    }
    return (at != FEntries.end() && IsDescendantKey(at->first, key)) ? 1 : 0;
}

LString TVariables::NextKey(std::string_view key) const {
    const int level = FieldCount(key);
    const std::string_view parent = key.substr(0, FirstFieldsLength(key, level - 1));
    // The key and its descendants (the key, byte 1, ...) sort below the key
    // followed by byte 0, and everything else after the key sorts above it:
    // one search skips them all.
    LString past(key);
    past += '\0';
    const auto at = FEntries.lower_bound(past.View());
    if (at != FEntries.end() && (level == 1 || IsDescendantKey(at->first, parent))) {
        const std::string_view next = at->first.View();
        // The entry found may lie deeper than the level asked for: from "A", byte 1, an entry "A",
        // 1, "B", 1, "X" yields "A", 1, "B", which need not have a value itself.
        return LString(next.substr(0, FirstFieldsLength(next, level)));
    }
    LString result(parent);
    result += Separator;
    return result;
}
