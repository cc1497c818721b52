#include "engine/TableFile.h"

#include "engine/Errors.h"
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

void Load(GArray& table) {
    if (!platform::SetCurrentFolder(table.Folder()))
        RaiseSystemError();
    platform::File file;
    if (!file.Open(table.FilePath(), platform::Creation::OpenExisting, platform::AccessRead,
                   platform::ShareNone)) {
        if (platform::LastError() == platform::ErrorFileNotFound)
            return;
        throw MError::SystemFailure(table.FilePath());
    }
    std::string bytes;
    const int64_t size = file.Size();
    if (size > 0)
        bytes.reserve(static_cast<size_t>(size));
    char buffer[65536];
    for (;;) {
        const long n = file.Read(buffer, sizeof buffer);
        if (n < 0)
            RaiseSystemError();
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    file.Close();
    const int code = Parse(bytes, table);
    table.SetModified(false);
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
    std::string bytes;
    if (!Format(table, bytes)) {
        platform::SetLastError(platform::ErrorInvalidParameter);
        return false;
    }
    if (!platform::WriteFileAtomic(table.FilePath(), bytes, platform::Backup::Keep))
        return false;
    table.SetModified(false);
    return true;
}

} // namespace TableFile
