#pragma once

// The window part of the program is a module beside the executable
// (zimra_gui.so), loaded only when a window opens, so that the headless
// sub-commands load no Qt library. This is the function the executable calls
// in it; `argc` and `argv` are the process's.
extern "C" int ZimraRunDesktop(int* argc, char** argv);

inline constexpr char DesktopModuleName[] = "zimra_gui.so";
inline constexpr char DesktopEntryName[] = "ZimraRunDesktop";
