#pragma once

#include "engine/GArray.h"
#include "engine/TableStore.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The open tables of the program, by name without regard to case. Tables
// are opened (and loaded) on first use and written back by FlushTables,
// which the background timer runs (FlushTimer).
//
// The folder of a table: the library folder (configuration LIB) for names
// beginning with `%`, otherwise the project folder; a table keeps the
// absolute folder it was opened from.
class TableRegistry : public TableStore {
public:
    // Where tables are found; by default the configuration's LIB and the
    // project folder of Engine::Project().
    struct Folders {
        std::function<LString()> library;
        std::function<LString()> project;
    };
    TableRegistry();
    explicit TableRegistry(Folders folders);
    ~TableRegistry() override;

    // A table name is an optional `%` and then ASCII letters and digits,
    // not empty. Anything else could name a file outside the table's
    // folder.
    static bool IsValidName(std::string_view name);

    // The registered table of that name; when there is none, a new one is
    // loaded and registered. MError without location: 0 for an invalid
    // name; 6, 8 or 9 when the file cannot be loaded (the table is then not
    // registered, so nothing overwrites the file).
    GArray& OpenTable(const LString& name);
    // The registered table of that name, or null.
    GArray* FindTable(const LString& name) const;
    int Count() const { return static_cast<int>(FTables.size()); }
    std::vector<LString> Names() const;

    // Writes the table's file when it is modified. True on failure, with the
    // operating system's last error kept.
    bool SaveTable(GArray& table);
    // Saves every modified table. A failure shows message 53 with Abort,
    // Retry and Ignore: Abort drops the table without saving, Retry keeps it
    // modified, Ignore keeps the changes in memory only. True when no table
    // is left for a retry. The current folder is restored.
    bool FlushTables();
    // Saves and removes every table. The tables that cannot be saved stay
    // registered and the first failure raises EDos.
    void CloseTables();
    // Saves and removes the table if it is open (a failed save raises EDos),
    // then deletes its file. Error 0 for an invalid name.
    void DropTable(const LString& name);

    // Saves failed since this object was made (each failed try counts).
    int FailedSaves() const { return FFailedSaves; }

    // TableStore
    TVariables& Open(const LString& name) override { return OpenTable(name); }
    void Drop(const LString& name) override { DropTable(name); }

private:
    struct NameOrder {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Registry = std::map<LString, std::unique_ptr<GArray>, NameOrder>;

    // The absolute folder for a new table of that name.
    LString FolderFor(const LString& name) const;
    void Remove(const LString& name);

    Folders FFolders;
    Registry FTables;
    int FFailedSaves = 0;
};

namespace Engine {

// The program's table registry, created on first use.
TableRegistry& TableFiles();
// Makes TableFiles() the table store of the engine.
void InstallTableFiles();

} // namespace Engine
