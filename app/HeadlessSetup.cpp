/*
 * Loads the configuration, the code page and the messages, and works out the exit code of an
 * interrupted run. The configuration must come first, because it names both the character set and
 * the message file.
 */
#include "app/HeadlessSetup.h"

#include "app/Commands.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/Messages.h"
#include "platform/Interrupt.h"

#include <csignal>
#include <cstdio>

bool LoadProgramFiles() {
    try {
        LoadConfig();
    } catch (const Exception&) {
        // The text is fixed in the code because no message file has been loaded at this point.
        std::fputs("Can't load CFG file\n", stderr);
        return false;
    }
    CodePage::Select(GetConfig("CharSet").View());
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
    // A run ended by SIGINT (2) gives 130; SIGINT is also assumed when no signal was recorded.
    return 128 + (signal != 0 ? signal : SIGINT);
}
