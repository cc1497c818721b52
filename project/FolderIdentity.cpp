/*
 * Compares two folders by what is on disk and falls back to their spelling when either cannot be
 * looked up.
 */
#include "project/FolderIdentity.h"

#include "base/CodePage.h"
#include "platform/FileSystem.h"

bool IsSameFolder(const LString& a, const LString& b) {
    platform::FileInfo first, second;
    // Inode numbers repeat across devices, so both numbers must match.
    if (platform::Stat(a, first) && platform::Stat(b, second))
        return first.device == second.device && first.inode == second.inode;
    return EqualNoCase(platform::AbsoluteProgramPath(a).View(),
                       platform::AbsoluteProgramPath(b).View());
}
