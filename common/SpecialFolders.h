#pragma once

#include "base/LString.h"

// Windows special-folder numbers (CSIDL) that have a counterpart here.
namespace SpecialFolderId {
constexpr int Desktop = 0, Programs = 2, Documents = 5, Favorites = 6, Startup = 7, Music = 13,
              Video = 14, DesktopDirectory = 16, Fonts = 20, Templates = 21, StartMenu = 11,
              AppData = 26, LocalAppData = 28, InternetCache = 32, Windows = 36, System = 37,
              Pictures = 39, Profile = 40;
} // namespace SpecialFolderId

// The folder with that number as a program path, from the XDG user folders
// ($XDG_*_DIR, ~/.config/user-dirs.dirs) and $HOME; "" for numbers without a
// counterpart. The folder need not exist.
LString SpecialFolder(int id);
// The stand-in for the Windows folder (and the system folder): \usr\bin.
LString WindowsFolder();
