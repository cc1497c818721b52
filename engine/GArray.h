#pragma once

#include "base/LString.h"
#include "engine/Variables.h"

// A table held in memory: a variable scope that knows its file and whether
// it holds changes not yet written. Keys are the subscripts of `^name(...)`
// joined by byte 1.
class GArray : public TVariables {
public:
    // Keys and values longer than this cannot be stored in a table file
    // (their length is written in 16 bits).
    static constexpr int MaxFieldLength = 65535;

    // A table called `name`, kept in the absolute folder `folder`.
    GArray(LString name, LString folder);

    // As TVariables, and the table counts as modified. Set refuses a key or
    // value of more than MaxFieldLength bytes with engine error 7 (MError
    // without location), changing nothing.
    void Set(std::string_view key, LString value) override;
    void Remove(std::string_view key) override;
    void KillTree(std::string_view key) override;
    void Clear() override;

    // Inserts a record read from the file; the table stays unmodified.
    void Load(std::string_view key, std::string_view value);

    const LString& Name() const { return FName; }
    // The table name + ".^".
    const LString& FileName() const { return FFileName; }
    // The folder the table was opened from, and its file there.
    const LString& Folder() const { return FFolder; }
    LString FilePath() const { return PathIn(FFolder, FFileName); }
    // `folder`, a backslash unless it ends with one, and `fileName`.
    static LString PathIn(const LString& folder, const LString& fileName);

    bool IsModified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }

private:
    LString FName;
    LString FFileName;
    LString FFolder;
    bool FModified = false;
};
