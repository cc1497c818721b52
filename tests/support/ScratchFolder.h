/*
 * Gives a test a private directory that lasts as long as the object. The helpers append a relative
 * name to the stored native path, and ProgramPath converts the result to the form the program's
 * own code takes.
 */
#pragma once

#include "base/LString.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away. Paths given to its helpers are native,
// relative to the folder.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zimra-test-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so `pattern` then holds the real
        // folder name.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        FNative = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        // A test may have taken permissions away, and a folder without them cannot be listed or
        // emptied. The top folder comes first because the walk below has to read it.
        std::filesystem::permissions(FNative, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        // The iterator enters a sub-folder only when it advances, so each folder gets its
        // permissions back before it is read.
        for (auto& entry : std::filesystem::recursive_directory_iterator(FNative, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(FNative, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Native() const { return FNative; }
    std::string Native(const std::string& relative) const { return FNative + "/" + relative; }
    LString ProgramPath() const { return platform::FromNativePath(FNative); }
    LString ProgramPath(const std::string& relative) const {
        return platform::FromNativePath(Native(relative));
    }

    void Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = Native(relative);
        // Lets `relative` name sub-folders that do not exist yet: "a/b.txt" creates a first.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& relative) const {
        // A file that cannot be opened reads as an empty string; use Exists to tell it from an
        // empty file.
        std::ifstream in(Native(relative), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& relative) const {
        // The link itself is examined, not its target, so a dangling symbolic link counts as
        // existing.
        return std::filesystem::exists(std::filesystem::symlink_status(Native(relative)));
    }
    // Names directly in the folder (or a sub-folder), sorted.
    std::vector<std::string> List(const std::string& relative = std::string()) const {
        std::vector<std::string> names;
        for (auto& entry :
             std::filesystem::directory_iterator(relative.empty() ? FNative : Native(relative)))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so sorting is what lets tests compare the result
        // with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string FNative;
};
