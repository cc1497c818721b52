/*
 * Maps Windows special-folder numbers to the folders of an XDG desktop, working in native "/" text
 * until the last step. SpecialFolder asks NativeSpecialFolder, which answers a known number from
 * an XDG base folder, a user folder or $HOME. For user folders an environment variable wins over
 * user-dirs.dirs, and a default under $HOME comes last. Nothing is kept between calls, so a
 * changed environment or file shows at the next call. An empty string means "no folder"
 * throughout.
 */
#include "common/SpecialFolders.h"

#include "platform/FileSystem.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// An unset variable reads like an empty one; getenv's null must not reach the std::string
// constructor.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string Home() {
    return Environment("HOME");
}

// An XDG base folder: the variable when it names an
// absolute folder, else $HOME + the fallback.
std::string XdgBase(const char* variable, const char* fallback) {
    const std::string value = Environment(variable);
    // A relative value is ignored, as the XDG rules ask: XDG_DATA_HOME=data with HOME=/home/u
    // gives /home/u/.local/share.
    if (!value.empty() && value[0] == '/')
        return value;
    const std::string home = Home();
    return home.empty() ? std::string() : home + fallback;
}

// `tail` under `base`, or "" when there is no base.
std::string Under(const std::string& base, const char* tail) {
    return base.empty() ? std::string() : base + tail;
}

// The value of `key` in ~/.config/user-dirs.dirs (lines KEY="$HOME/Folder"
// or KEY="/absolute"), or "".
std::string UserDirsEntry(const std::string& key) {
    const std::string file = Under(XdgBase("XDG_CONFIG_HOME", "/.config"), "/user-dirs.dirs");
    if (file.empty())
        return std::string();
    LString text;
    if (!platform::ReadWholeFile(platform::FromNativePath(file), text))
        return std::string();
    // The file is UTF-8; only its ASCII syntax matters here, so the bytes are
    // read as they are.
    const std::string_view all(text.Data(), static_cast<size_t>(text.Length()));
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        // Moved on before the checks below, so that each continue goes to the next line. After a
        // last line without a newline, start lies past the end and the loop stops.
        start = end + 1;
        // The length is tested before the two characters are indexed; the 3 covers the equals
        // sign, the opening quote and at least one more character.
        if (line.substr(0, key.size()) != key || line.size() < key.size() + 3 ||
            line[key.size()] != '=' || line[key.size() + 1] != '"')
            continue;
        std::string_view value = line.substr(key.size() + 2);
        const size_t close = value.find('"');
        if (close == std::string_view::npos)
            continue;
        value = value.substr(0, close);
        // "$HOME/Tunes" with HOME=/home/u gives /home/u/Tunes. Other values count only when
        // absolute; the rest are passed over and the search goes on.
        if (value.substr(0, 5) == "$HOME")
            return Home() + std::string(value.substr(5));
        if (!value.empty() && value[0] == '/')
            return std::string(value);
    }
    return std::string();
}

// An XDG user folder: $XDG_<NAME>_DIR, else user-dirs.dirs, else ~/fallback.
std::string UserFolder(const char* name, const char* fallback) {
    const std::string key = std::string("XDG_") + name + "_DIR";
    std::string value = Environment(key.c_str());
    // A relative variable counts as missing, so the file is asked next.
    if (value.empty() || value[0] != '/')
        value = UserDirsEntry(key);
    if (value.empty()) {
        const std::string home = Home();
        if (!home.empty())
            value = home + "/" + fallback;
    }
    return value;
}

std::string NativeSpecialFolder(int id) {
    using namespace SpecialFolderId;
    switch (id) {
    case Desktop:
    case DesktopDirectory:
        return UserFolder("DESKTOP", "Desktop");
    case Documents:
        return UserFolder("DOCUMENTS", "Documents");
    case Programs:
    case StartMenu:
        return Under(XdgBase("XDG_DATA_HOME", "/.local/share"), "/applications");
    case Startup:
        return Under(XdgBase("XDG_CONFIG_HOME", "/.config"), "/autostart");
    case Music:
        return UserFolder("MUSIC", "Music");
    case Video:
        return UserFolder("VIDEOS", "Videos");
    case Pictures:
        return UserFolder("PICTURES", "Pictures");
    case Templates:
        return UserFolder("TEMPLATES", "Templates");
    case Fonts:
        return Under(XdgBase("XDG_DATA_HOME", "/.local/share"), "/fonts");
    case AppData:
        return XdgBase("XDG_CONFIG_HOME", "/.config");
    case LocalAppData:
        return XdgBase("XDG_DATA_HOME", "/.local/share");
    case InternetCache:
        return XdgBase("XDG_CACHE_HOME", "/.cache");
    case Profile:
        return Home();
    case Favorites:
        // No desktop has one: a folder of the program's own.
        return Under(XdgBase("XDG_DATA_HOME", "/.local/share"), "/zimra/Favorites");
    default:
        return std::string();
    }
}

} // namespace

LString SpecialFolder(int id) {
    const std::string native = NativeSpecialFolder(id);
    // Also turns away a relative result, which comes up when HOME itself is relative.
    if (native.empty() || native[0] != '/')
        return LString();
    return platform::FromNativePath(native);
}

LString WindowsFolder() {
    return LString("\\usr\\bin");
}
