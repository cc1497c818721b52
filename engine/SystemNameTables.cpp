#include "engine/SystemNames.h"

// The `$` tables. The entries without handler are the names and letters the
// language has whose handlers are still to come.
namespace Engine {
namespace {

LString GetReadAtEnd(Interpreter& in) {
    return LString(in.ReadAtEnd);
}

LString GetTest(Interpreter& in) {
    return LString(in.Test);
}

} // namespace

const SystemNameEntry SystemNames[] = {
    {"D", GetReadAtEnd, nullptr},
    {nullptr, nullptr, nullptr},
};

const SystemFunctionEntry SystemFunctions[] = {
    {'E', nullptr}, {'C', nullptr}, {'L', nullptr}, {'P', nullptr},
    {'A', nullptr}, {'D', nullptr}, {'O', nullptr}, {0, nullptr},
};

const SystemVariableEntry SystemVariables[] = {
    {'T', GetTest},
    {'H', nullptr},
    {0, nullptr},
};

} // namespace Engine
