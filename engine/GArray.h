#pragma once

#include "base/LString.h"
#include "engine/Variables.h"
#include "platform/FileSystem.h"

#include <map>
#include <set>

// A table held in memory: a variable scope that knows its file and whether
// it holds changes not yet written. Keys are the subscripts of `^name(...)`
// joined by byte 1.
//
// Other processes may save the same file meanwhile. So the table also keeps
// which nodes this process set or killed since it was loaded or last saved,
// and which version of the file it read or wrote last; a save that finds
// another version applies these changes onto that file's content instead of
// writing its own copy over it.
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

    // The version of the file last read or written (absent: there was none;
    // unknown: compare as changed).
    enum class FileSeen { Absent, Known, Unknown };
    FileSeen SeenState() const { return FSeen; }
    const platform::FileInfo& SeenFile() const { return FSeenFile; }
    void SetSeenFile(FileSeen state, const platform::FileInfo& file = platform::FileInfo());

    // Applies this process's changes since the last load or save onto
    // `other` (the content of the file as another process left it): first
    // the kills, each removing what `other` holds there, then the nodes set
    // here, with their values now. The result holds every node another
    // process saved that was not changed here, and every node changed here
    // as it is here.
    void ApplyChangesTo(GArray& other) const;
    // Takes the entries of `other` as its own (after a save that merged).
    void TakeEntries(GArray& other);
    // The file holds everything: forgets the changes and clears modified.
    void MarkSaved();

private:
    void NoteKill(std::string_view key, bool withDescendants);

    LString FName;
    LString FFileName;
    LString FFolder;
    bool FModified = false;

    // The changes: the whole table emptied first, then kills (true: with
    // descendants), then the keys set. A kill drops the earlier records it
    // covers, so the records never outgrow the table.
    bool FCleared = false;
    std::map<LString, bool, KeyOrder> FKills;
    std::set<LString, KeyOrder> FSets;
    FileSeen FSeen = FileSeen::Absent;
    platform::FileInfo FSeenFile;
};
