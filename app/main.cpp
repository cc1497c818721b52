#include "shell/Config.h"

#include <cstdio>
#include <cstring>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: zimra make    PROJECT.zmp\n"
                         "       zimra build   PROJECT.zmp\n"
                         "       zimra verify  PROJECT.zmp\n"
                         "       zimra publish PROJECT.zmp CONNECTION [--all|--changed]\n"
                         "       zimra run     'LINE'\n"
                         "       zimra run -f  MODULE.rm [LABEL]\n"
                         "       zimra page    PAGE.zmt\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", ProgramTitle().c_str());
        return 0;
    }
    return Usage();
}
