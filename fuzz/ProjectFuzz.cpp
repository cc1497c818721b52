// Project files from anywhere: the text form must read back as it was
// written, and a project opened on it must survive every operation.
#include "app/HeadlessUi.h"
#include "base/Errors.h"
#include "platform/FileSystem.h"
#include "project/OutputName.h"
#include "project/Project.h"
#include "project/ProjectEntry.h"
#include "project/ProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Answers nothing and shows nothing.
// Everything headless, but nothing printed.
class SilentUi : public HeadlessUi {
public:
    void ShowMessage(BoxKind, const LString&) override {}
    bool AskYesNo(const LString&, bool defaultYes) override { return defaultYes; }
    int MessageBox(const LString&, const LString&, unsigned) override { return 1; }
    void ConsoleWrite(const LString&) override {}
    void ConsoleNewLine() override {}
};

bool SameData(const ProjectFileData& a, const ProjectFileData& b) {
    return a.entries == b.entries && a.destination == b.destination && a.library == b.library &&
           a.saveStyle == b.saveStyle && a.ftpRecords == b.ftpRecords &&
           a.otherSettings == b.otherSettings;
}

// A folder of its own for the whole run.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zimra-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentUi ui;
    SetUi(&ui);
    const LString text(reinterpret_cast<const char*>(data), static_cast<int>(size));

    ProjectFileData parsed;
    try {
        parsed = ParseProjectText(text);
    } catch (const Exception&) {
        return 0; // an entry holding byte 0 is refused
    }
    if (!SameData(ParseProjectText(FormatProjectText(parsed)), parsed))
        std::abort();

    // Keep the destination inside the scratch folder.
    std::filesystem::remove_all(Folder() + "/p");
    std::filesystem::create_directories(Folder() + "/p/SITE");
    const LString folder = platform::FromNativePath(Folder() + "/p");
    LString file = FormatProjectText([&] {
        ProjectFileData safe = parsed;
        safe.destination = "SITE";
        return safe;
    }());
    if (!platform::WriteFileAtomic(folder + "\\f.zmp", file.View()))
        return 0;
    try {
        TProject project(folder + "\\f.zmp");
        const int count = project.EntryCount();
        for (int i = 0; i < count && i < 64; ++i) {
            const LString path = project.EntryPath(i);
            IsSafeOutputName(project.GetOutputName(path));
            project.IsCompileAlways(path);
            project.IsCompileDisabled(path);
            project.GetStartModule(path);
            bool wrap;
            LString position;
            project.GetEditorState(path, wrap, position);
            project.GetRemark(project.EntryLine(i));
            project.ContainsName(path);
            project.SourceForOutput(EntryFieldOf(project.EntryLine(i), EntryField::Output));
        }
        if (count > 0) {
            const LString first = project.EntryPath(0);
            project.SetEditorState(first, true, "1/2");
            project.SetRemark(project.EntryLine(0), {"a", "b"});
            project.RenameFile(first, "renamed.zmt");
            project.RemoveFile(platform::ExtractName(first));
        }
        project.AddFile(folder + "\\added.zmt");
        project.CleanDestination();
        project.SaveProject();
    } catch (const Exception&) {
        // A clear error is a fine answer to odd input.
    }
    return 0;
}
