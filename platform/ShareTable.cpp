/*
 * Keeps the access and sharing modes of the files open in this process, to refuse opens and
 * deletions that conflict. Register returns an id that Unregister needs to drop that open again;
 * MayDeleteNative finds the key of a path for MayDelete.
 */
#include "platform/ShareTable.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <sys/stat.h>

namespace platform {

ShareTable& ShareTable::Instance() {
    static ShareTable table;
    return table;
}

int ShareTable::Register(const uint64_t key[2], int access, int share) {
    std::lock_guard<std::mutex> lock(FMutex);
    // A new entry has no opens to conflict with, so a refusal never leaves an empty list behind.
    std::vector<Open>& opens = FOpens[{key[0], key[1]}];
    for (const Open& other : opens) {
        // Both directions count: a reader that shares everything still refuses a newcomer that
        // does not share reading.
        if ((access & AccessRead) && !(other.share & ShareRead))
            return 0;
        if ((access & AccessWrite) && !(other.share & ShareWrite))
            return 0;
        if ((other.access & AccessRead) && !(share & ShareRead))
            return 0;
        if ((other.access & AccessWrite) && !(share & ShareWrite))
            return 0;
    }
    const int id = FNextId++;
    if (FNextId <= 0)
        FNextId = 1;
    opens.push_back({id, access, share});
    return id;
}

void ShareTable::Unregister(const uint64_t key[2], int id) {
    std::lock_guard<std::mutex> lock(FMutex);
    auto it = FOpens.find({key[0], key[1]});
    if (it == FOpens.end())
        return;
    auto& opens = it->second;
    opens.erase(
        std::remove_if(opens.begin(), opens.end(), [id](const Open& o) { return o.id == id; }),
        opens.end());
    if (opens.empty())
        FOpens.erase(it);
}

bool ShareTable::MayDelete(const uint64_t key[2]) {
    std::lock_guard<std::mutex> lock(FMutex);
    auto it = FOpens.find({key[0], key[1]});
    if (it == FOpens.end())
        return true;
    for (const Open& o : it->second)
        if (!(o.share & ShareDelete))
            return false;
    return true;
}

bool MayDeleteNative(const char* native) {
    struct stat st;
    // lstat takes a link itself, not its target, since a deletion removes the link.
    if (::lstat(native, &st) != 0)
        return true;
    const uint64_t key[2] = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return ShareTable::Instance().MayDelete(key);
}

} // namespace platform
