#include "app/SourceLookup.h"

#include "engine/Modules.h"
#include "engine/TextLines.h"
#include "platform/CodePage.h"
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
        if (file.IsEmpty() || platform::EqualNoCase(file.View(), mainFile.View())) {
            shownName = mainShown;
            return !file.IsEmpty() && LineOf(mainLines, line, text);
        }
        // A module's code is named by its file name, name + ".RM".
        const std::string_view name = file.View();
        if (name.size() < 3 || !platform::EqualNoCase(name.substr(name.size() - 3), ".RM"))
            return false;
        const LString path = Engine::ModuleFilePath(LString(name.substr(0, name.size() - 3)));
        shownName = platform::NativePath(path);
        LString contents;
        if (!platform::ReadWholeFile(path, contents))
            return false;
        return LineOf(Engine::SplitLines(contents.View()), line, text);
    };
}
