/*
 * Connects the names of the language with their handlers as constant data. The lookups in
 * SystemNames.cpp walk a table from its first row and stop at the null name or 0 letter, so that
 * row has to stay last: an entry behind it would not be found.
 */
#include "engine/SystemHandlers.h"
#include "engine/SystemNames.h"

// The `$` tables, in the language's order.
namespace Engine {

// Whole names are compared, so D and DC do not disturb each other in either order. A null getter
// makes reading a syntax error, a null setter makes assigning one.
const SystemNameEntry SystemNames[] = {
    {"D", GetReadAtEnd, nullptr},          {"DC", GetChosenColour, nullptr},
    {"DO", GetChosenFile, nullptr},        {"DI", GetInput, nullptr},
    {"DP", GetChosenProjectFile, nullptr}, {"DM", GetMessageBox, nullptr},
    {"U", GetUpperCase, nullptr},          {"L", GetLowerCase, nullptr},
    {"TC", GetTagCase, nullptr},           {"TCS", GetTagCaseOfTags, nullptr},
    {"PA", GetPackedList, nullptr},        {"PI", GetPackedItems, nullptr},
    {"E", GetProgramRun, nullptr},         {"SF", GetSpecialFolder, nullptr},
    {"SRC", GetProjectFolder, nullptr},    {"DST", GetDestFolder, nullptr},
    {"LIB", GetLibraryFolder, nullptr},    {"PROJECT", GetProjectEntry, nullptr},
    {"VER", GetVersion, nullptr},          {"RP", GetRelativePath, nullptr},
    {"DATE", GetDateText, nullptr},        {"DSTFILE", GetDestFile, nullptr},
    {"SYS", nullptr, SetSystemOption},     {"MES", GetMessageText, nullptr},
    {"WIZ", GetWizard, nullptr},           {"FILE", GetSourceFile, nullptr},
    {"II", GetImageSize, nullptr},         {"LT", GetTrimLeft, nullptr},
    {"RT", GetTrimRight, nullptr},         {"AT", GetTrim, nullptr},
    {"DTYPE", GetDocumentType, nullptr},   {"FI", GetFileInfo, nullptr},
    {nullptr, nullptr, nullptr},
};

// Letters are upper case because the lookup folds the macro's letter first. A Z here would not be
// reached, since `$Z` is tried earlier.
const SystemFunctionEntry SystemFunctions[] = {
    {'E', FunctionExtract}, {'C', FunctionCharacter}, {'L', FunctionLength}, {'P', FunctionPiece},
    {'A', FunctionAscii},   {'D', FunctionData},      {'O', FunctionOrder},  {0, nullptr},
};

const SystemVariableEntry SystemVariables[] = {
    {'T', VariableTest},
    {'H', VariableHorolog},
    {0, nullptr},
};

} // namespace Engine
