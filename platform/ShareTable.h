#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

// The sharing modes of the files this process holds open, keyed by device
// and inode, with the Windows compatibility rule: an open is refused when it
// asks for an access that an earlier open does not share, or when it does
// not share an access an earlier open holds.
class ShareTable {
public:
    static ShareTable& Instance();

    // The id of the new open (never 0), or 0 when sharing refuses it.
    int Register(const uint64_t key[2], int access, int share);
    void Unregister(const uint64_t key[2], int id);
    // True when no open of the file refuses its deletion (or renaming).
    bool MayDelete(const uint64_t key[2]);

private:
    struct Open {
        int id;
        int access;
        int share;
    };
    std::mutex FMutex;
    std::map<std::pair<uint64_t, uint64_t>, std::vector<Open>> FOpens;
    int FNextId = 1;
};

// True when the file at `native` is not open here without delete sharing
// (a missing file counts as true).
bool MayDeleteNative(const char* native);

} // namespace platform
