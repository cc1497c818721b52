/*
 * Keeps one GArray per open table in a map keyed by name and moves tables between memory and their
 * files. OpenTable loads and registers a table on first use, SaveTable hands it to
 * TableFile::Save, and FlushTables, CloseTables and DropTable build on SaveTable. Loading and
 * saving change the process's current folder, so each table gets an absolute folder when it is
 * opened. The engine reaches the registry as its TableStore once InstallTableFiles has run.
 */
#include "engine/TableRegistry.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/MessageFormat.h"
#include "common/UiHost.h"
#include "engine/Names.h"
#include "engine/ProjectAccess.h"
#include "engine/TableFile.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"

#include <optional>

namespace {

constexpr int MessageCannotSaveTable = 53;

// The functions run each time a folder is needed, so a later change of project affects only tables
// opened after it.
TableRegistry::Folders DefaultFolders() {
    return TableRegistry::Folders{
        [] { return LibraryFolder(); },
        [] { return Engine::Project().Folder(); },
    };
}

} // namespace

// Names that differ only in case are equivalent keys. With is_transparent, find takes a
// string_view without building an LString.
bool TableRegistry::NameOrder::operator()(std::string_view a, std::string_view b) const {
    return CompareNoCase(a, b) < 0;
}

TableRegistry::TableRegistry() : TableRegistry(DefaultFolders()) {}

TableRegistry::TableRegistry(Folders folders) : FFolders(std::move(folders)) {}

TableRegistry::~TableRegistry() = default;

// The empty test applies only to a name without the prefix, so a lone "%" is valid.
bool TableRegistry::IsValidName(std::string_view name) {
    if (!name.empty() && name.front() == '%')
        name.remove_prefix(1);
    else if (name.empty())
        return false;
    for (const char c : name)
        if (!Engine::IsAsciiLetter(c) && !Engine::IsAsciiDigit(c))
            return false;
    return true;
}

LString TableRegistry::FolderFor(const LString& name) const {
    const bool library = !name.IsEmpty() && name[1] == '%';
    const std::function<LString()>& source = library ? FFolders.library : FFolders.project;
    // A missing function or an empty folder falls back to the current folder.
    LString folder = source ? source() : LString();
    if (folder.IsEmpty())
        folder = platform::CurrentFolder();
    return platform::AbsoluteProgramPath(folder);
}

GArray& TableRegistry::OpenTable(const LString& name) {
    if (!IsValidName(name.View()))
        throw MError(Engine::ErrSyntax, name);
    if (GArray* table = FindTable(name))
        return *table;
    auto table = std::make_unique<GArray>(name, FolderFor(name));
    // Loading comes before registering: when it throws, the unique_ptr frees the table and the map
    // is unchanged.
    TableFile::Load(*table);
    // Taken before the move empties the pointer; the GArray itself stays at the same address.
    GArray& registered = *table;
    FTables.emplace(name, std::move(table));
    return registered;
}

GArray* TableRegistry::FindTable(const LString& name) const {
    const auto at = FTables.find(name.View());
    return at == FTables.end() ? nullptr : at->second.get();
}

// Returns copies, so callers can remove tables while they walk the list.
std::vector<LString> TableRegistry::Names() const {
    std::vector<LString> names;
    names.reserve(FTables.size());
    for (const auto& entry : FTables)
        names.push_back(entry.first);
    return names;
}

void TableRegistry::Remove(const LString& name) {
    const auto at = FTables.find(name.View());
    if (at != FTables.end())
        FTables.erase(at);
}

// The result is the reverse of TableFile::Save: true means failure. An exception from Save passes
// through without being counted.
bool TableRegistry::SaveTable(GArray& table) {
    if (TableFile::Save(table))
        return false;
    ++FFailedSaves;
    return true;
}

bool TableRegistry::FlushTables() {
    const LString current = platform::CurrentFolder();
    bool done = true;
    // By name, looked up afresh each time: the message box may let other
    // code open or drop tables meanwhile.
    for (const LString& name : Names()) {
        GArray* table = FindTable(name);
        if (!table || !table->IsModified())
            continue;
        LString text;
        try {
            if (!SaveTable(*table))
                continue;
            text = FormatMes(MessageCannotSaveTable, table->FileName(),
                             platform::LastErrorDescription());
        } catch (const Exception& error) {
            text = error.Message();
        } catch (const std::exception& error) {
            text = LString(error.what());
        }
        const int button = UserInterface().MessageBox(
            text, ProgramTitle(), MessageBoxFlags::AbortRetryIgnore | MessageBoxFlags::IconError);
        // The pointer from before the message box may be dangling by now, so the table is looked
        // up again.
        table = FindTable(name);
        if (!table)
            continue;
        if (button == MessageBoxFlags::IdAbort) {
            Remove(name);
        } else if (button == MessageBoxFlags::IdIgnore) {
            // Later flushes skip the table while it stays unmarked.
            table->SetModified(false);
        } else {
            // Retry does not save again here; the table stays modified for the next flush.
            done = false;
        }
    }
    platform::SetCurrentFolder(current);
    return done;
}

// A failure does not stop the loop, so the remaining tables are still saved. Only the first
// failure is kept, and it is raised at the end.
void TableRegistry::CloseTables() {
    std::optional<EDos> failure;
    for (const LString& name : Names()) {
        GArray* table = FindTable(name);
        if (!table)
            continue;
        if (SaveTable(*table)) {
            if (!failure)
                failure.emplace(table->FilePath());
            continue;
        }
        Remove(name);
    }
    if (failure)
        throw *failure;
}

void TableRegistry::DropTable(const LString& name) {
    if (!IsValidName(name.View()))
        throw MError(Engine::ErrSyntax, name);
    LString path;
    if (GArray* table = FindTable(name)) {
        if (SaveTable(*table))
            throw EDos(table->FilePath());
        // An open table keeps the folder it was opened from, which may no longer be what FolderFor
        // gives. The path is copied before Remove destroys the table.
        path = table->FilePath();
        Remove(name);
    } else {
        path = GArray::PathIn(FolderFor(name), name + ".^");
    }
    const LString folder = platform::ExtractFolder(path);
    if (!platform::SetCurrentFolder(folder)) {
        const int error = platform::LastError();
        // Without the folder there is no file to delete, so the drop counts as done.
        if (error == platform::ErrorPathNotFound || error == platform::ErrorFileNotFound)
            return;
        throw EDos(folder);
    }
    // A process saving the table meanwhile finishes first. Without the lock
    // the file is still deleted, as it always was.
    platform::ReplaceLock lock;
    lock.Acquire(path);
    int error = 0;
    // A false result with error 0 means that the file is absent; any other error means that its
    // presence could not be determined.
    if (!platform::Exists(path, &error)) {
        if (error != 0)
            throw EDos(error, path);
        return;
    }
    platform::ClearReadOnly(path);
    if (!platform::DeleteFile(path))
        throw EDos(path);
}

namespace Engine {

TableRegistry& TableFiles() {
    static TableRegistry registry;
    return registry;
}

void InstallTableFiles() {
    SetTableStore(&TableFiles());
}

} // namespace Engine
