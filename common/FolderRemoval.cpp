/*
 * Removes a tree of folders from the deepest level upwards and leaves files alone.
 * RemoveFolderTree lists the sub-folders, calls itself for each and then passes the folder to
 * RemoveOneFolder, which decides between giving up quietly, trying again and raising EDos. The
 * process-wide current folder is shared state here: a retry changes it, and it is not set back.
 */
#include "common/FolderRemoval.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "platform/FileSystem.h"

namespace {

// True when the program's current folder is `folder` or lies below it.
bool HoldsCurrentFolder(const LString& folder) {
    const LString currentFolder = platform::CurrentFolder();
    const std::string_view current = currentFolder.View();
    LString prefix = platform::AbsoluteProgramPath(folder);
    if (EqualNoCase(current, prefix.View()))
        return true;
    // The closing backslash makes the match end at a whole component; without it "C:\ab" would
    // seem to contain "C:\abc".
    if (prefix.IsEmpty() || prefix[prefix.Length()] != '\\')
        prefix += '\\';
    return current.size() > static_cast<size_t>(prefix.Length()) &&
           EqualNoCase(current.substr(0, static_cast<size_t>(prefix.Length())), prefix.View());
}

bool InUse(int code) {
    return code == platform::ErrorSharingViolation || code == platform::ErrorBusy;
}

// Makes at most two attempts. The first "in use" result moves the current folder to the parent,
// the second one raises.
void RemoveOneFolder(const LString& path) {
    bool retried = false;
    for (;;) {
        int code;
        // Tested before the removal, because some systems let a process remove its own current
        // folder. The code set here sends this case down the same retry path as a busy folder.
        if (HoldsCurrentFolder(path)) {
            code = platform::ErrorSharingViolation;
        } else if (platform::RemoveFolder(path)) {
            return;
        } else {
            code = platform::LastError();
            if (!InUse(code))
                return;
        }
        if (retried)
            throw EDos(code, path);
        retried = true;
        // The result is not checked: if the change failed, the next pass finds the folder still in
        // use and throws.
        platform::SetCurrentFolder(platform::ExtractFolder(platform::AbsoluteProgramPath(path)));
    }
}

} // namespace

void RemoveFolderTree(const LString& path) {
    platform::ListOptions folders;
    folders.files = false;
    folders.folders = true;
    const std::vector<LString> names = platform::ListNames(path, "*", folders);
    const int code = platform::LastError();
    if (code == platform::ErrorFileNotFound || code == platform::ErrorPathNotFound)
        return;
    if (code != platform::ErrorSuccess)
        throw EDos(code, path);
    for (const LString& name : names)
        RemoveFolderTree(platform::JoinPath(path, name));
    // Comes after the loop because a folder can be removed only once it is empty.
    RemoveOneFolder(path);
}
