#pragma once

// Loads what a headless run needs from the program folder: ZIMRA.cfg, the
// code page it names and the message file. Prints the fixed start-up error
// and returns false when one of them cannot be read.
bool LoadProgramFiles();
