/*
 * Maps command letters to handlers; FindHandler scans a table up to its 0 letter, so new entries
 * must go before that one.
 */
#include "engine/Commands.h"

namespace Engine {

const CommandEntry MainCommands[] = {
    {'W', CommandWrite}, {'S', CommandSet},   {'F', CommandFor},  {'Q', CommandQuit},
    {'D', CommandDo},    {'I', CommandIf},    {'E', CommandElse}, {'G', CommandGoTo},
    {'O', CommandOpen},  {'C', CommandClose}, {'U', CommandUse},  {'R', CommandRead},
    {'K', CommandKill},  {0, nullptr},
};

const CommandEntry ZCommands[] = {
    {'R', CommandResetScopes},
    {0, nullptr},
};

} // namespace Engine
