#include "common/Config.h"
#include "common/PathHelpers.h"
#include "engine/ProjectAccess.h"
#include "engine/SystemArguments.h"
#include "engine/SystemHandlers.h"
#include "engine/SystemNames.h"

// The `$Z` names about the project, the compile and the program.
namespace Engine {

LString GetReadAtEnd(Interpreter& in) {
    return LString(in.ReadAtEnd);
}

LString GetProjectFolder(Interpreter& in) {
    return Project().Folder();
}

LString GetDestFolder(Interpreter& in) {
    return Project().DestFolder();
}

LString GetLibraryFolder(Interpreter& in) {
    return LibraryFolder();
}

LString GetProjectEntry(Interpreter& in) {
    OpenArguments(in);
    const int32_t index = IntegerArgument(in);
    CloseArguments(in);
    ProjectAccess& project = Project();
    if (index < 0 || index >= project.EntryCount())
        return LString();
    return project.EntryLine(index);
}

LString GetVersion(Interpreter& in) {
    return "ZIMRA " + VersionText();
}

LString GetRelativePath(Interpreter& in) {
    OpenArguments(in);
    const LString path = TextArgument(in);
    if (!MoreArguments(in))
        in.RaiseSyntax();
    const LString base = TextArgument(in);
    CloseArguments(in);
    // RelativePath asserts a path longer than two bytes; from macro code a
    // shorter one is a value out of range, not an internal failure.
    if (path.Length() <= 2)
        in.Raise(ErrRange);
    return RelativePath(path, base);
}

LString GetDestFile(Interpreter& in) {
    return Project().OutputName(SingleTextArgument(in));
}

void SetSystemOption(Interpreter& in, const LString& subscripts, const LString& value) {
    if (subscripts == "SHOWUSERTAG")
        in.Scopes.Current().Set(ShowUserTagVariable, value);
}

LString GetSourceFile(Interpreter& in) {
    return Project().CurrentSource();
}

} // namespace Engine
