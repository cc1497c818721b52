/*
 * Answers case-insensitive name lookups from folder listings held in memory while at least one
 * scope lives. Each listing carries a stamp of its folder, and a lookup reads the folder again
 * when the stamp no longer matches. The program's own changes are applied to the listing instead:
 * BeforeChange, then the change itself, then NoteChange, which edits the names and takes a new
 * stamp. One mutex guards the map of listings, and the scope count is tested first so that nothing
 * is done without a scope.
 */
#include "platform/FolderListings.h"

#include "base/CodePage.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

bool listings::NameBefore(const std::string& a, const std::string& b) {
    const CodePage& page = CodePage::Current();
    const int c = CompareNoCase(page.FromUtf8(a), page.FromUtf8(b));
    // The byte comparison breaks ties, so two different names never rank equal: "README" comes
    // before "Readme".
    return c != 0 ? c < 0 : a < b;
}

namespace {

// What tells that a folder changed: its identity and its change time.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    // The change time also moves when a program sets the modification time back, which the
    // modification time alone would hide.
    timespec changed{};

    bool operator==(const Stamp& other) const {
        return device == other.device && inode == other.inode &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

bool StampOf(const std::string& folder, Stamp& stamp) {
    struct stat st;
    // An empty folder string stands for the root, as SplitNative gives it for "/name".
    if (::stat(folder.empty() ? "/" : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return true;
}

// The names of one folder, and the spellings of each name without regard to
// letter case in the program's order.
struct Listing {
    Stamp stamp;
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::vector<std::string>> byKey;

    static std::string KeyOf(std::string_view nameUtf8) {
        const CodePage& page = CodePage::Current();
        // Two names share a key when their code page bytes are equal after upper-casing, so
        // "Readme" and "README" meet under one key.
        std::string key = page.FromUtf8(nameUtf8);
        for (char& c : key)
            c = static_cast<char>(page.Upper(static_cast<unsigned char>(c)));
        return key;
    }

    void Add(const std::string& name) {
        if (!names.insert(name).second)
            return;
        std::vector<std::string>& spellings = byKey[KeyOf(name)];
        // Inserting in order keeps the preferred spelling at the front, where Find takes it.
        spellings.insert(
            std::upper_bound(spellings.begin(), spellings.end(), name, listings::NameBefore), name);
    }

    void Remove(const std::string& name) {
        if (names.erase(name) == 0)
            return;
        const auto found = byKey.find(KeyOf(name));
        if (found == byKey.end())
            return;
        std::vector<std::string>& spellings = found->second;
        spellings.erase(std::remove(spellings.begin(), spellings.end(), name), spellings.end());
        // An empty list must not stay: Find takes the key itself as proof that the name is present
        // and then reads the first spelling.
        if (spellings.empty())
            byKey.erase(found);
    }
};

bool ReadListing(const std::string& folder, Listing& listing) {
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return false;
    // Names are only added, so the listing has to be empty on entry.
    while (dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..")
            listing.Add(name);
    }
    ::closedir(dir);
    return true;
}

std::atomic<int> activeScopes{0};
std::mutex listingsMutex;
std::unordered_map<std::string, Listing> keptListings;

} // namespace

FolderListingScope::FolderListingScope() {
    ++activeScopes;
}

FolderListingScope::~FolderListingScope() {
    // Only the last of several overlapping scopes drops the listings.
    if (--activeScopes == 0) {
        std::lock_guard<std::mutex> lock(listingsMutex);
        keptListings.clear();
    }
}

namespace listings {

bool Find(const std::string& folder, std::string_view nameUtf8, std::string& found, bool& present) {
    if (activeScopes.load() == 0)
        return false;
    Stamp now;
    if (!StampOf(folder, now))
        return false;
    std::lock_guard<std::mutex> lock(listingsMutex);
    // A folder seen for the first time gets an empty entry with a zero stamp, and so is read by
    // the same path as a stale one.
    Listing& listing = keptListings[folder];
    if (!(listing.stamp == now)) {
        listing = Listing();
        // The stamp is taken before the folder is read, so a change while
        // it is read shows at the next lookup.
        listing.stamp = now;
        if (!ReadListing(folder, listing)) {
            // Without this the empty listing would stay under a valid stamp and answer that no
            // name exists.
            keptListings.erase(folder);
            return false;
        }
    }
    const std::string name(nameUtf8);
    // The exact spelling wins even when another one sorts before it.
    if (listing.names.count(name)) {
        found = name;
        present = true;
        return true;
    }
    const auto spellings = listing.byKey.find(Listing::KeyOf(nameUtf8));
    present = spellings != listing.byKey.end();
    if (present)
        found = spellings->second.front();
    return true;
}

namespace {

bool SplitNative(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return false;
    // "/a/b" splits into "/a" and "b", "/b" into an empty folder and "b".
    folder = slash == 0 ? std::string() : path.substr(0, slash);
    name = path.substr(slash + 1);
    return true;
}

// The kept listing of `folder`, null when none is kept.
Listing* KeptListing(const std::string& folder) {
    // The caller holds listingsMutex, and the pointer is good only until the entry is erased.
    const auto kept = keptListings.find(folder);
    return kept == keptListings.end() ? nullptr : &kept->second;
}

// Takes the folder's new stamp after a change; a folder that is gone loses
// its listing.
void Restamp(const std::string& folder) {
    Listing* listing = KeptListing(folder);
    if (listing && !StampOf(folder, listing->stamp))
        keptListings.erase(folder);
}

} // namespace

void BeforeChange(const char* removed, const char* created) {
    if (activeScopes.load() == 0)
        return;
    std::lock_guard<std::mutex> lock(listingsMutex);
    std::string folders[2], name;
    bool split[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const char* path = i == 0 ? removed : created;
        split[i] = path && SplitNative(path, folders[i], name);
        if (!split[i] || (i == 1 && split[0] && folders[1] == folders[0]))
            continue;
        const Listing* listing = KeptListing(folders[i]);
        Stamp now;
        // This must happen before the change. NoteChange takes a fresh stamp, which would
        // otherwise make a listing that missed another program's change look current.
        if (listing && !(StampOf(folders[i], now) && now == listing->stamp))
            keptListings.erase(folders[i]);
    }
}

void NoteChange(const char* removed, const char* created) {
    if (activeScopes.load() == 0)
        return;
    // The stat calls made while restamping may overwrite the errno that the caller still wants to
    // read.
    const int savedErrno = errno;
    std::lock_guard<std::mutex> lock(listingsMutex);
    std::string folders[2], name;
    bool split[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const char* path = i == 0 ? removed : created;
        split[i] = path && SplitNative(path, folders[i], name);
        Listing* listing = split[i] ? KeptListing(folders[i]) : nullptr;
        if (listing && i == 0)
            listing->Remove(name);
        else if (listing)
            listing->Add(name);
    }
    // Stamps are taken after both names are applied, and once per folder: renaming "/a/x" to
    // "/a/y" removes x, adds y and then stamps "/a".
    for (int i = 0; i < 2; ++i)
        if (split[i] && !(i == 1 && split[0] && folders[1] == folders[0]))
            Restamp(folders[i]);
    errno = savedErrno;
}

} // namespace listings
} // namespace platform
