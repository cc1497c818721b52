/*
 * Replaces the desktop program with a message on standard error and exit status 2.
 */
#include "app/Desktop.h"

#include <cstdio>

int RunDesktop(int&, char**) {
    std::fputs("zimra: this build has no desktop program (configured without ZIMRA_GUI)\n", stderr);
    return 2;
}
