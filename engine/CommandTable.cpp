#include "engine/Commands.h"

namespace Engine {

const CommandEntry MainCommands[] = {
    {'W', CommandWrite}, {'S', CommandSet}, {'F', nullptr}, {'Q', CommandQuit}, {'D', CommandDo},
    {'I', nullptr},      {'E', nullptr},    {'G', nullptr}, {'O', nullptr},     {'C', nullptr},
    {'U', nullptr},      {'R', nullptr},    {'K', nullptr}, {0, nullptr},
};

const CommandEntry ZCommands[] = {
    {'R', CommandResetScopes},
    {0, nullptr},
};

} // namespace Engine
