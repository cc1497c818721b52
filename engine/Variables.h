#pragma once

#include "base/LString.h"

#include <map>
#include <string_view>

// The order of variable keys: the upper-cased bytes of the code page, with
// the subscript separator (byte 1) below every other byte, so a key comes
// directly before the keys that extend it with more subscripts and the keys
// of one level follow the order of their next field.
int CompareKeys(std::string_view a, std::string_view b);

struct KeyOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareKeys(a, b) < 0; }
};

// True when `key` begins with `parent` (without regard to case) followed by
// the separator byte 1.
bool IsDescendantKey(std::string_view key, std::string_view parent);

// A variable scope: keys (name, then byte 1 and the subscript for each
// subscript) with their values. Keys compare without regard to case. Table
// files derive from it to track changes.
class TVariables {
public:
    static constexpr char Separator = '\1';
    using Entries = std::map<LString, LString, KeyOrder>;

    TVariables() = default;
    TVariables(const TVariables&) = delete;
    TVariables& operator=(const TVariables&) = delete;
    virtual ~TVariables() = default;

    // Replaces the value of an existing key, else inserts the key.
    virtual void Set(std::string_view key, LString value);
    // Removes exactly that key.
    virtual void Remove(std::string_view key);
    // Removes the key and every key that extends it with subscripts.
    virtual void KillTree(std::string_view key);
    virtual void Clear();

    // The value, or null when the key is absent.
    const LString* Get(std::string_view key) const;
    // The stored value itself, to change it in place; null when the key is
    // absent. For plain scopes only: a store that tracks its changes through
    // Set would not see such a change.
    LString* MutableValue(std::string_view key);
    // 10 when the key has a value, plus 1 when it has descendants.
    int DataOf(std::string_view key) const;
    // The key's first fields up to its own level taken from the next key at
    // that level, or the key's parent with an empty last field when none.
    LString NextKey(std::string_view key) const;

    const Entries& Items() const { return FEntries; }
    int Count() const { return static_cast<int>(FEntries.size()); }

protected:
    Entries FEntries;
};
