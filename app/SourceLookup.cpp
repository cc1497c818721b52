/*
 * Finds the source line that a diagnostic quotes and the name to show for its file. The returned
 * function answers for the main file from lines held in memory; another name must end in ".RM",
 * and its module file is then read at each call.
 */
#include "app/SourceLookup.h"

#include "app/ShownPath.h"
#include "base/CodePage.h"
#include "base/TextLines.h"
#include "engine/Modules.h"
#include "platform/FileSystem.h"

#include <utility>

namespace {

bool LineOf(const std::vector<LString>& lines, int line, LString& text) {
    if (line < 0 || line >= static_cast<int>(lines.size()))
        return false;
    text = lines[line];
    return true;
}

} // namespace

SourceLookup MakeSourceLookup(LString mainFile, std::string mainShown,
                              std::vector<LString> mainLines) {
    return [mainFile = std::move(mainFile), mainShown = std::move(mainShown),
            mainLines = std::move(mainLines)](const LString& file, int line, LString& text,
                                              std::string& shownName) {
        if (file.IsEmpty() || EqualNoCase(file.View(), mainFile.View())) {
            // An error without a file gets the main name but no text, so the result is false.
            shownName = mainShown;
            return !file.IsEmpty() && LineOf(mainLines, line, text);
        }
        LString module;
        if (!ModuleNameOf(file.View(), module))
            return false;
        const LString path = Engine::ModuleFilePath(module);
        // The name is set before the read, so the caller gets it even when the line is missing.
        shownName = ShownPath().Of(path);
        return ReadSourceLine(path, line, text);
    };
}

bool ModuleNameOf(std::string_view fileName, LString& module) {
    // A bare ".RM" has no name before the suffix and is refused; "Main.rm" gives "Main".
    if (fileName.size() <= 3 || !EqualNoCase(fileName.substr(fileName.size() - 3), ".RM"))
        return false;
    module = LString(fileName.substr(0, fileName.size() - 3));
    return true;
}

bool ReadSourceLine(const LString& path, int line, LString& text) {
    LString contents;
    return platform::ReadWholeFile(path, contents) &&
           LineOf(Engine::SplitLines(contents.View()), line, text);
}
