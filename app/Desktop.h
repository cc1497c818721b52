#pragma once

// The desktop program, loaded from the window module. Until the main window
// exists it opens a plain window with one editor tab per file named on the
// command line. `argc` and `argv` are the process's; Qt's own options are
// taken out of them.
int RunDesktop(int& argc, char** argv);
