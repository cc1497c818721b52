#include "engine/DeviceFile.h"

#include "base/Errors.h"
#include "common/Config.h"
#include "engine/Limits.h"

namespace {

// Only such names become file names of the program folder: letters, digits,
// `-`, `_` and `.`, so a name cannot reach another folder.
bool IsPlainCharsetName(const LString& name) {
    for (const char c : name.View()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!plain)
            return false;
    }
    return true;
}

// The ".chs" table of a character set: byte i is the program's code of the
// character whose code in that set is i. Empty when the name is not a plain
// one or the file cannot be read or is not exactly 256 bytes.
LString LoadCharsetTable(const LString& name) {
    if (!IsPlainCharsetName(name))
        return LString();
    LString table;
    if (!platform::ReadWholeFile(ProgramDir() + "\\" + name + ".chs", table) ||
        table.Length() != 256)
        return LString();
    return table;
}

// The table back from the program's set into the declared one.
LString InvertTable(const LString& table) {
    LString inverted('\0', 256);
    char* bytes = inverted.MutableData();
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    for (int i = 0; i < 256; ++i)
        bytes[static_cast<unsigned char>(table.Data()[i])] = static_cast<char>(i);
    return inverted;
}

} // namespace

DeviceFile::DeviceFile(const LString& path, int access, platform::Creation creation, int share) {
    if (!FFile.Open(path, creation, access, share))
        Fail();
}

DeviceFile::~DeviceFile() {
    Finish();
}

void DeviceFile::Fail() {
    throw MError(Engine::ErrSystem);
}

void DeviceFile::SetLineEnd(int saveStyle) {
    FLineEnd = saveStyle == 1 ? "\n" : saveStyle == 2 ? "\r" : "\r\n";
}

void DeviceFile::SetCharacterSet(const LString& name) {
    FReadTable.Clear();
    FWriteTable.Clear();
    if (name.IsEmpty() || name == GetConfig("CharSet"))
        return;
    LString table = LoadCharsetTable(name);
    if (table.IsEmpty())
        return;
    FWriteTable = InvertTable(table);
    FReadTable = std::move(table);
}

void DeviceFile::Write(std::string_view text) {
    if (text.empty())
        return;
    if (FWriteTable.IsEmpty()) {
        if (!FFile.Write(text.data(), text.size()))
            Fail();
        return;
    }
    LString recoded(text);
    recoded.Recode(FWriteTable);
    if (!FFile.Write(recoded.Data(), static_cast<size_t>(recoded.Length())))
        Fail();
}

void DeviceFile::NewLine() {
    Write(FLineEnd.View());
}

LString DeviceFile::Read(bool oneCharacter) {
    LString text = oneCharacter ? ReadCharacter() : ReadLine();
    return text;
}

LString DeviceFile::ReadCharacter() {
    FAtEnd = false;
    unsigned char byte;
    const long n = FFile.Read(&byte, 1);
    if (n < 0)
        Fail();
    if (n == 0) {
        FAtEnd = true;
        return LString();
    }
    if (!FReadTable.IsEmpty() && FReadTable.Data()[byte] != 0)
        byte = static_cast<unsigned char>(FReadTable.Data()[byte]);
    return LString(static_cast<int>(byte));
}

LString DeviceFile::ReadLine() {
    FAtEnd = false;
    LString line;
    char block[256];
    for (;;) {
        const int64_t blockStart = FFile.Position();
        const long n = FFile.Read(block, sizeof block);
        if (n < 0)
            Fail();
        if (n == 0) {
            FAtEnd = true;
            break;
        }
        long i = 0;
        while (i < n && block[i] != '\r' && block[i] != '\n')
            ++i;
        if (i > Engine::MaxTextLength - line.Length())
            throw MError(Engine::ErrTooLarge);
        line.Append(block, static_cast<int>(i));
        if (i == n)
            continue;
        // Past the line end, and past its partner when the two form a pair.
        const char end = block[i];
        const char partner = end == '\r' ? '\n' : '\r';
        int64_t next = blockStart + i + 1;
        char following;
        if (i + 1 < n) {
            following = block[i + 1];
        } else {
            if (!FFile.Seek(next))
                Fail();
            const long m = FFile.Read(&following, 1);
            if (m < 0)
                Fail();
            if (m == 0)
                following = 0;
        }
        if (following == partner)
            ++next;
        if (!FFile.Seek(next))
            Fail();
        break;
    }
    line.Recode(FReadTable);
    return line;
}

bool DeviceFile::Finish() noexcept {
    if (!FFile.IsOpen())
        return true;
    return FFile.Close();
}
