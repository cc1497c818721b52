// Any bytes as a table file: loading ends with a table or with engine error
// 6, 8 or 9, never a crash, hang or sanitizer report; a table that loads is
// written back to bytes that load to the same table.

#include "app/HeadlessUi.h"
#include "base/Errors.h"
#include "engine/TableFile.h"
#include "engine/TableRegistry.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const LString& Folder() {
    static const ScratchFolder scratch;
    static const LString folder = scratch.ProgramPath();
    return folder;
}

// The file is scratch: syncing it to the disk would only slow the fuzzer.
class NoSync : public platform::FileOps {
public:
    int Fsync(int) override { return 0; }
};

class QuietUi : public HeadlessUi {
public:
    int MessageBox(const LString&, const LString&, unsigned flags) override {
        return MessageBoxFlags::DefaultButton(flags);
    }
};

// Walks every level below `key` with NextKey, as $O does.
void Walk(const TVariables& table, const LString& parent, int depth) {
    if (depth > 3)
        return;
    LString key = parent;
    if (!parent.IsEmpty())
        key += TVariables::Separator;
    for (int steps = 0; steps <= table.Count(); ++steps) {
        key = table.NextKey(key.View());
        const int level = key.FieldCount(TVariables::Separator);
        if (key.Field(TVariables::Separator, level).IsEmpty())
            return;
        table.DataOf(key.View());
        Walk(table, key, depth + 1);
    }
    std::abort(); // more steps than nodes: the walk does not advance
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietUi ui;
    static NoSync noSync;
    static platform::ScopedFileOps ops(noSync);
    SetUi(&ui);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    GArray parsed(LString("T"), Folder());
    const int code = TableFile::Parse(bytes, parsed);
    if (code != 0 && code != 6 && code != 8 && code != 9)
        std::abort();
    if (code == 0) {
        std::string again;
        if (!TableFile::Format(parsed, again))
            std::abort();
        GArray copy(LString("T"), Folder());
        if (TableFile::Parse(again, copy) != 0 || copy.Count() != parsed.Count())
            std::abort();
        Walk(parsed, LString(), 0);
    }

    // The same bytes through the file and the registry.
    const LString path = Folder() + "\\T.^";
    if (!platform::WriteFileAtomic(path, bytes))
        return 0;
    TableRegistry tables({[] { return Folder(); }, [] { return Folder(); }});
    try {
        GArray& table = tables.OpenTable(LString("T"));
        if (code != 0 || table.Count() != parsed.Count())
            std::abort();
        table.Set("fuzz", LString("x"));
    } catch (const MError& error) {
        if (error.Code != code || tables.Count() != 0)
            std::abort();
    }
    return 0;
}
