#include "engine/TableFile.h"

#include "base/Errors.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"

namespace TableFile {
namespace {

unsigned ReadWord16(std::string_view bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// One length-prefixed string at `at`: 0 and `field` set, -1 at the end of
// the text, 2 when only one length byte is left, 1 when fewer bytes follow
// than the length says (the same codes as LString::ReadFrom).
int ReadField(std::string_view bytes, size_t& at, std::string_view& field) {
    const size_t left = bytes.size() - at;
    if (left == 0)
        return -1;
    if (left == 1)
        return 2;
    const size_t length = ReadWord16(bytes, at);
    at += 2;
    if (bytes.size() - at < length) {
        at = bytes.size();
        return 1;
    }
    field = bytes.substr(at, length);
    at += length;
    return 0;
}

void AppendField(std::string& bytes, std::string_view field) {
    bytes += static_cast<char>(field.size() & 0xFF);
    bytes += static_cast<char>((field.size() >> 8) & 0xFF);
    bytes += field;
}

[[noreturn]] void RaiseSystemError() {
    throw MError(Engine::ErrSystem);
}

} // namespace

int Parse(std::string_view bytes, GArray& table) {
    if (bytes.size() < Magic.size() || bytes.substr(0, Magic.size()) != Magic)
        return Engine::ErrTableDamaged;
    if (bytes.size() < static_cast<size_t>(HeaderSize))
        return Engine::ErrTableDamaged;
    if (bytes.substr(Magic.size(), 4) != std::string_view("\0\0\0\0", 4))
        return Engine::ErrTableVersion;
    size_t at = HeaderSize;
    for (;;) {
        std::string_view key, value;
        const int keyRead = ReadField(bytes, at, key);
        if (keyRead == -1)
            return 0;
        if (keyRead == 2)
            return Engine::ErrTableDamaged;
        if (keyRead == 1)
            return Engine::ErrSystem;
        if (ReadField(bytes, at, value) != 0)
            return Engine::ErrTableDamaged;
        table.Load(key, value);
    }
}

bool Format(const GArray& table, std::string& bytes) {
    size_t size = HeaderSize;
    for (const auto& [key, value] : table.Items()) {
        if (key.Length() > GArray::MaxFieldLength || value.Length() > GArray::MaxFieldLength)
            return false;
        size += 4 + static_cast<size_t>(key.Length()) + static_cast<size_t>(value.Length());
    }
    bytes.clear();
    bytes.reserve(size);
    bytes += Magic;
    bytes.append(4, '\0');
    for (const auto& [key, value] : table.Items()) {
        AppendField(bytes, key.View());
        AppendField(bytes, value.View());
    }
    return true;
}

namespace {

// Reads the whole open file; false with the last error set.
bool ReadAll(platform::File& file, std::string& bytes) {
    bytes.clear();
    const int64_t size = file.Size();
    if (size > 0)
        bytes.reserve(static_cast<size_t>(size));
    char buffer[65536];
    for (;;) {
        const long n = file.Read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// The file of `table` as it is now, into `onDisk` (empty when there is
// none). False with the last error set when it cannot be read or parsed.
bool ReadCurrent(const GArray& table, GArray& onDisk) {
    platform::File file;
    if (!file.Open(table.FilePath(), platform::Creation::OpenExisting, platform::AccessRead,
                   platform::ShareNone))
        return platform::LastError() == platform::ErrorFileNotFound;
    std::string bytes;
    if (!ReadAll(file, bytes) || !file.Close())
        return false;
    if (Parse(bytes, onDisk) != 0) {
        // Not a file this program wrote whole: leave it as it is.
        platform::SetLastError(platform::ErrorInvalidData);
        return false;
    }
    return true;
}

} // namespace

void Load(GArray& table) {
    if (!platform::SetCurrentFolder(table.Folder()))
        RaiseSystemError();
    platform::File file;
    if (!file.Open(table.FilePath(), platform::Creation::OpenExisting, platform::AccessRead,
                   platform::ShareNone)) {
        if (platform::LastError() == platform::ErrorFileNotFound) {
            table.SetSeenFile(GArray::FileSeen::Absent);
            return;
        }
        throw MError::SystemFailure(table.FilePath());
    }
    platform::FileInfo read;
    const bool known = platform::Stat(file, read);
    std::string bytes;
    if (!ReadAll(file, bytes))
        RaiseSystemError();
    file.Close();
    const int code = Parse(bytes, table);
    table.SetModified(false);
    table.SetSeenFile(known ? GArray::FileSeen::Known : GArray::FileSeen::Unknown, read);
    if (code == Engine::ErrSystem) {
        // A key cut short by the end of the file: no system call failed.
        platform::SetLastError(platform::ErrorHandleEof);
    }
    if (code != 0)
        throw MError(code);
}

bool Save(GArray& table) {
    if (!table.IsModified())
        return true;
    if (!platform::SetCurrentFolder(table.Folder()))
        return false;
    // Other processes save this file too: one at a time, and each applies
    // its own changes onto what the one before it left.
    platform::ReplaceLock lock;
    if (!lock.Acquire(table.FilePath()))
        return false;
    const bool unchanged = lock.FileExists()
                               ? table.SeenState() == GArray::FileSeen::Known &&
                                     platform::SameFileVersion(lock.File(), table.SeenFile())
                               : table.SeenState() == GArray::FileSeen::Absent;
    GArray merged(table.Name(), table.Folder());
    if (!unchanged) {
        if (!ReadCurrent(table, merged))
            return false;
        table.ApplyChangesTo(merged);
    }
    const GArray& content = unchanged ? table : merged;
    std::string bytes;
    if (!Format(content, bytes)) {
        platform::SetLastError(platform::ErrorInvalidParameter);
        return false;
    }
    platform::FileInfo written;
    if (!platform::WriteFileAtomic(table.FilePath(), bytes, platform::Backup::Keep, &written))
        return false;
    if (!unchanged)
        table.TakeEntries(merged);
    table.MarkSaved();
    table.SetSeenFile(GArray::FileSeen::Known, written);
    return true;
}

} // namespace TableFile
