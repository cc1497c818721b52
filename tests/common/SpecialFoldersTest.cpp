/*
 * Checks how numbered special folders are mapped to XDG folders and returned in the program's
 * backslash form. The tests steer the result through environment variables and a user-dirs.dirs
 * file in a scratch home. ScopedEnvironment records the old values and puts them back, because the
 * environment is shared by the whole process.
 */
#include "common/SpecialFolders.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, as the pointer from getenv may not survive
        // setenv. The present flag keeps an unset variable apart from one set to an empty text.
        FSaved.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        // Going backwards matters when a name was set twice: the second test sets HOME to /home/u
        // and then removes it, so undoing in reverse ends with the value from before the test.
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->present)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool present;
    };
    std::vector<Saved> FSaved;
};

struct FolderCase {
    int id;
    const char* expected; // native, under the test's HOME
};

TEST(SpecialFoldersTest, NumbersMapToXdgFolders) {
    ScratchFolder home;
    // Only the desktop, music and pictures folders are named here. Videos and templates appear
    // neither here nor in the environment, so they show the defaults under HOME.
    home.Write(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                         "XDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n"
                                         "XDG_MUSIC_DIR=\"/srv/music\"\n"
                                         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    ScopedEnvironment env;
    env.Set("HOME", home.Native().c_str());
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("XDG_CACHE_HOME", nullptr);
    // User folder variables from the real session are removed, as they could hide the entries of
    // the file. Documents is set instead, to show that a variable alone is enough.
    env.Set("XDG_DESKTOP_DIR", nullptr);
    env.Set("XDG_DOCUMENTS_DIR", (home.Native() + "/Docs").c_str());
    env.Set("XDG_MUSIC_DIR", nullptr);
    env.Set("XDG_PICTURES_DIR", nullptr);
    env.Set("XDG_VIDEOS_DIR", nullptr);
    env.Set("XDG_TEMPLATES_DIR", nullptr);
    const std::string h = home.Native();
    const FolderCase cases[] = {
        {0, "/Arbeitsfläche"},
        {16, "/Arbeitsfläche"},
        {5, "/Docs"},
        {2, "/.local/share/applications"},
        {11, "/.local/share/applications"},
        {7, "/.config/autostart"},
        {13, "!/srv/music"},
        {14, "/Videos"},
        {39, "/Bilder"},
        {20, "/.local/share/fonts"},
        {21, "/Templates"},
        {26, "/.config"},
        {28, "/.local/share"},
        {32, "/.cache"},
        {40, ""},
        {6, "/.local/share/zimra/Favorites"},
    };
    for (const FolderCase& c : cases) {
        // A leading exclamation mark in the table means an absolute path: "!/srv/music" is
        // expected as /srv/music, while "/Docs" gets the scratch home in front.
        const std::string expected =
            c.expected[0] == '!' ? std::string(c.expected + 1) : h + c.expected;
        EXPECT_EQ(SpecialFolder(c.id), platform::FromNativePath(expected)) << c.id;
    }
    for (const int unknown : {1, 3, 36, 37, 99, -1})
        EXPECT_EQ(SpecialFolder(unknown), "") << unknown;
}

TEST(SpecialFoldersTest, XdgBaseVariablesWinAndNoHomeGivesNothing) {
    ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", "/data");
    env.Set("XDG_CONFIG_HOME", "/conf");
    // A relative path is not accepted for a base folder, so number 32 falls back to .cache under
    // HOME.
    env.Set("XDG_CACHE_HOME", "relative/ignored");
    env.Set("HOME", "/home/u");
    EXPECT_EQ(SpecialFolder(28), "\\data");
    EXPECT_EQ(SpecialFolder(26), "\\conf");
    EXPECT_EQ(SpecialFolder(2), "\\data\\applications");
    EXPECT_EQ(SpecialFolder(32), "\\home\\u\\.cache");
    // With neither HOME nor the XDG variables there is nothing to build a path from, and the
    // result is an empty text, not a path starting at the root.
    env.Set("HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("XDG_DESKTOP_DIR", nullptr);
    env.Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(SpecialFolder(40), "");
    EXPECT_EQ(SpecialFolder(0), "");
    EXPECT_EQ(SpecialFolder(2), "");
}

TEST(SpecialFoldersTest, TheWindowsFolderIsUsrBin) {
    EXPECT_EQ(WindowsFolder(), "\\usr\\bin");
}

} // namespace
