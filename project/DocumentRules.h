#pragma once

#include "base/Errors.h"
#include "base/LString.h"
#include "platform/FileSystem.h"

#include <string_view>
#include <vector>

// The rules of the main window's documents that need no window: which
// editor class a file gets, whether its bytes can be edited as text, the
// name of an untitled document, when two names are the same document, what
// the activation check asks, the reopen list, and the start-up request.

enum class DocumentKind { Zimra, Html, Module, Text, Css };

// An HTML type by the configured masks first, then the extension after the
// last dot: ZMT, RM, CSS; anything else (TXT, none) is text.
DocumentKind DocumentKindOf(const LString& path);

// How many leading bytes the text test looks at.
constexpr size_t TextProbeLength = 8192;
// False when the first TextProbeLength bytes hold a NUL: the file is not
// opened into the editor (and so never saved over).
bool LooksLikeText(std::string_view bytes);

// The path of a file the user names, shown as the user writes it (native
// "/" form, in the program's code page).
LString ShownNativePath(const LString& path);
// Raises an Exception saying so, with the native path, when `path` names a
// folder or another thing that is not a regular file (message NotAFile).
// A missing path passes: it is a new document.
void CheckRegularFile(const LString& path);
// The Exception for a file that holds bytes the editor cannot show
// (message NotText).
Exception NotTextError(const LString& path);

// An untitled document is asked for by "*." + extension.
bool IsUntitledRequest(const LString& path);
LString UntitledExtension(const LString& path);
// Its save filter: the HTMLFiles text for HTM and HTML, else the upper-cased
// extension, a space and the files text; then " (*.ext)|*.ext".
LString UntitledFilter(const LString& extension);

// The folder a document name is taken from: the library folder for a name
// that begins with "%" (when LIB is set), else the project folder.
LString DocumentFolder(const LString& name);
// The full path of a document name: "%name" in the library folder, other
// relative names in the project folder, absolute names as they are.
LString DocumentPath(const LString& name);
// Two names denote the same document when their full paths are equal
// without regard to case.
bool SameDocument(const LString& a, const LString& b);

// What the activation check does for one document's file.
struct DocumentFileState {
    platform::FileTime known; // the time of the last load or save
    bool missing = false;     // the file was found gone and the user was told
};
enum class FileCheck {
    Unchanged,  // nothing to ask
    Changed,    // ask whether to reload (message 90)
    Vanished,   // ask once that the file is gone; not again until it is back
    Reappeared, // it is back after being missing: ask as for a change
};
// Compares the file at `path` with `state`; a vanished file is recorded as
// missing so the next check stays quiet.
FileCheck CheckDocumentFile(const LString& path, DocumentFileState& state);

// The reopen list: at most 9 paths, oldest first, kept in the keys RE0 ...
class ReopenList {
public:
    static constexpr int Capacity = 9;
    static constexpr int ShortLength = 30;

    // Reads RE0, RE1, ... up to the first missing key (at most Capacity).
    void Load();
    // Moves `path` to the newest place (dropping the oldest when full),
    // rewrites the keys and saves the configuration.
    void Add(const LString& path);
    const std::vector<LString>& Items() const { return FItems; }
    // The path of menu item k (1 is the newest).
    const LString& ItemFor(int k) const { return FItems[FItems.size() - static_cast<size_t>(k)]; }
    // "&k shortened-path" for item k.
    LString Caption(int k) const;

    // A path shortened for the menu to at most `limit` characters where the
    // rule can do it (C:\...\Projects\site\index.zmp).
    static LString Shorten(const LString& path, int limit = ShortLength);

private:
    std::vector<LString> FItems;
};

// The start-up request: the path, "*", the start folder.
LString StartRequest(const LString& path, const LString& startFolder);
void SplitStartRequest(const LString& request, LString& path, LString& startFolder);

// The command-line argument as a program path: trimmed, "*" means none,
// relative names resolved against `startFolder`, and ".ZMP" appended to a
// last component without a dot.
LString StartPathFromArgument(const LString& argument, const LString& startFolder);

// The hand-over of a file to a running copy: one line "OPEN folder file"
// (folder with its trailing "\"), answered by "ACCEPTED" or "REFUSED".
LString HandOverMessage(const LString& fullPath);
// False for anything that is not such a line; else the joined path.
bool ParseHandOverMessage(std::string_view message, LString& fullPath);
// Whether a path is handed over to a running copy at all: projects never.
bool IsHandedOver(const LString& path);
