/*
 * Keeps the settings as NAME=value lines in one store in memory and moves them to and from disk.
 * LoadConfig comes first: it fills the store, lays the user's copy over it, and derives the drive
 * map and the library folder from the result. The getters and setters then work on the store alone
 * until SaveConfig writes it out whole. The folder for settings files is not remembered but worked
 * out at each call, from whether the program folder's file can be written.
 */
#include "common/Config.h"

#include "Version.h"
#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/FileFilters.h"
#include "common/LineStore.h"
#include "common/Messages.h"
#include "common/SpecialFolders.h"
#include "platform/FileSystem.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// A static inside the function is built at first use, so the store is ready even for code that
// runs before main.
LineStore& Store() {
    static LineStore store;
    return store;
}

LString& ProgramDirValue() {
    static LString dir = platform::ExecutableFolder();
    return dir;
}

// Set only by LoadConfig: a later SetConfig of LIB changes the store but not this folder.
LString libraryFolder;

const char* const ConfigName = "ZIMRA.cfg";

LString ConfigPath() {
    return ProgramDir() + "\\" + ConfigName;
}

// Empty when the system gives no such folder; SettingsInUserFolder then falls back to the program
// folder.
LString UserSettingsFolder() {
    const LString base = SpecialFolder(SpecialFolderId::AppData);
    return base.IsEmpty() ? base : base + "\\zimra";
}

// The lines NAME=value of `text` set over the store.
void SetOver(const LString& text) {
    LineStore lines;
    lines.SetText(text);
    for (const LString& line : lines.Lines()) {
        // For "LIB=lib" the sign is at 4, so the name is the first 3 characters and the value the
        // 7 - 4 = 3 from position 5. Lines without a sign, or with nothing before it, are skipped.
        const int equals = line.Pos(LString("="));
        if (equals > 1)
            Store().Set(line.SubString(1, equals - 1),
                        line.SubString(equals + 1, line.Length() - equals));
    }
}

// Drive letters of Windows-made paths resolve through keys Drive.X whose
// value is an absolute native folder; other values are ignored.
void ApplyDriveMap() {
    std::vector<std::pair<char, std::string>> map;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // Strings count from 1, so root[1] is the first character; the test for empty must come
        // before it.
        const LString root = Store().Get(LString("Drive.") + letter);
        if (root.IsEmpty() || root[1] != '/')
            continue;
        // The store holds text in the program's code page, while the map takes native paths in
        // UTF-8.
        map.emplace_back(letter, CodePage::Current().ToUtf8(root.View()));
    }
    platform::SetDriveMap(std::move(map));
}

} // namespace

const LString& ProgramDir() {
    return ProgramDirValue();
}

void SetProgramDir(const LString& folder) {
    LString dir = folder;
    // Callers append "\\" and a name, so trailing backslashes go; a single "\\" is kept, so that
    // the folder does not become empty.
    while (dir.Length() > 1 && dir[dir.Length()] == '\\')
        dir.Delete(dir.Length(), 1);
    ProgramDirValue() = dir;
}

const LString& VersionText() {
    static const LString text = [] {
        LString t(Version::Major);
        t += ".";
        t += Version::Minor;
        t += Version::Release;
        // Debug is tested first, so a build with both flags set shows " alfa".
        if (Version::Debug)
            t += " alfa";
        else if (Version::PreRelease)
            t += " beta";
        return t;
    }();
    return text;
}

const LString& ProgramTitle() {
    static const LString title = LString("Zimra ") + VersionText();
    return title;
}

void LoadConfig() {
    LString text;
    if (!platform::ReadWholeFile(ConfigPath(), text))
        throw EDos(ConfigPath());
    Store().SetText(text);
    LString saved;
    // A user's copy that cannot be read is no error: the settings of the program folder then stand
    // alone.
    if (SettingsInUserFolder() && platform::ReadWholeFile(SettingsFilePath(ConfigName), saved))
        SetOver(saved);
    // Runs after both files are merged, so that drive keys in the user's copy count too.
    ApplyDriveMap();
    // A relative library folder lies in the program folder, so a copied or
    // freshly built installation finds its own library.
    libraryFolder = Store().Get("LIB");
    if (!libraryFolder.IsEmpty() && !platform::IsAbsoluteProgramPath(libraryFolder))
        libraryFolder = ProgramDir() + "\\" + libraryFolder;
    if (Store().Get("FilterImages").IsEmpty()) {
        Store().Set("FilterImages", DefaultImageMasks);
        SaveSettingsFile(ConfigName, Store().Text().View());
    }
    // The filters need the message texts for their descriptions and the masks from the store, so
    // they are built last.
    if (MessagesLoaded())
        BuildFileFilters();
}

void SaveConfig() {
    if (!SaveSettingsFile(ConfigName, Store().Text().View()))
        throw EDos(SettingsFilePath(ConfigName));
}

// When the program folder cannot be written and there is no user folder either, this is false, and
// a save fails in the program folder.
bool SettingsInUserFolder() {
    return !platform::CanSaveFile(ConfigPath()) && !UserSettingsFolder().IsEmpty();
}

LString SettingsFilePath(const LString& name) {
    return (SettingsInUserFolder() ? UserSettingsFolder() : ProgramDir()) + "\\" + name;
}

bool SaveSettingsFile(const LString& name, std::string_view bytes) {
    // The user's folder may not exist before the first save, so it is created before the file is
    // written.
    if (SettingsInUserFolder() && !platform::CreatePath(UserSettingsFolder()))
        return false;
    return platform::WriteFileAtomic(SettingsFilePath(name), bytes);
}

LString GetConfig(const LString& name) {
    return Store().Get(name);
}

LString GetConfigDef(const LString& name, const LString& def) {
    LString value = Store().Get(name);
    return value.IsEmpty() ? def : value;
}

bool GetConfigBool(const LString& name, bool def) {
    const LString value = Store().Get(name);
    if (value.IsEmpty())
        return def;
    // Any other text is false even when `def` is true: "1" and "true" both read as false.
    return value.UpperCase() == "YES";
}

int GetConfigInt(const LString& name, int def) {
    const LString value = Store().Get(name);
    return value.IsInt() ? value.ToInt() : def;
}

void SetConfig(const LString& name, const LString& value) {
    Store().Set(name, value);
}

void SetConfigBool(const LString& name, bool value) {
    Store().Set(name, value ? "Yes" : "No");
}

void SetConfigInt(const LString& name, int value) {
    Store().Set(name, LString(value));
}

const LString& LibraryFolder() {
    return libraryFolder;
}

LString GetEditFont() {
    return GetConfigDef("EditFont", "Fixedsys");
}

int GetEditFontSize() {
    return GetConfigInt("EditFontSize", 10);
}

// 0 can stand for "not valid" because it is no allowed size itself: "8" gives 8, "50" gives 0.
int ValidTabSize(const LString& text) {
    const int size = text.ToInt();
    return size > 0 && size < 50 ? size : 0;
}

int GetTabSize() {
    const int size = ValidTabSize(GetConfig("TabSize"));
    return size > 0 ? size : 4;
}

void SetEditFont(const LString& name) {
    SetConfig("EditFont", name);
}

void SetEditFontSize(int size) {
    SetConfigInt("EditFontSize", size);
}
