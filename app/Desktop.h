#pragma once

// The desktop program: the main window, opening the project, document or
// other file named on the command line (relative to the folder the program
// was started in), or offering to open one when nothing is named. A file
// given while another copy runs is handed to that copy. `argc` and `argv`
// are the process's; Qt's own options are taken out of them.
int RunDesktop(int& argc, char** argv);
