#include "app/HeadlessSetup.h"

#include "app/Commands.h"

#include "engine/Errors.h"
#include "platform/CodePage.h"
#include "platform/Interrupt.h"
#include "shell/Config.h"
#include "shell/FileFilters.h"
#include "shell/Messages.h"

#include <csignal>
#include <cstdio>

bool LoadProgramFiles() {
    try {
        LoadConfig();
    } catch (const Exception&) {
        std::fputs("Can't load CFG file\n", stderr);
        return false;
    }
    platform::CodePage::Select(GetConfig("CharSet").View());
    try {
        LoadMessages(ProgramDir() + "\\" + GetConfig("MesFile"));
    } catch (const Exception&) {
        std::fputs("Can't load message file\n", stderr);
        return false;
    }
    BuildFileFilters();
    return true;
}

int ExitInterrupted() {
    const int signal = platform::InterruptSignal();
    return 128 + (signal != 0 ? signal : SIGINT);
}
