// Opening, saving and looking up a project of many entries.
#include "platform/FileSystem.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A site folder with a project of `entries` entries and its destination.
class ProjectFolder {
public:
    // Writes only the project file and an empty SITE folder. The pages, images and modules that
    // the entries name are not created on disk.
    explicit ProjectFolder(int entries) {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and pattern
        // afterwards holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "zimra-bench-XXXXXX");
        FNative = ::mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directories(FNative + "/SITE");
        std::ofstream out(FNative + "/site.zmp", std::ios::binary);
        for (int i = 0; i < entries; ++i) {
            const std::string n = std::to_string(i);
            // Four kinds of entry take turns, with different numbers of fields, so that the reader
            // and the writer meet short and long lines alike. Entry 5, for example, is
            // img\picture5.gif.
            switch (i % 4) {
            case 0:
                // The remainder by 97 spreads the pages over many section folders: entry 100
                // becomes pages\section3\page100.zmt with the output page100.html.
                out << "pages\\section" << i % 97 << "\\page" << n << ".zmt*page" << n
                    << ".html**0\r\n";
                break;
            case 1:
                // The escape ends before the w, which is no hex digit, so a single byte of value 1
                // stands between the two parts of the remark.
                out << "img\\picture" << n << ".gif*img\\picture" << n
                    << ".gif**0*0*0*1024/17***a remark\x01with two lines\r\n";
                break;
            case 2:
                out << "css\\style" << n << ".css*style" << n << ".css*header*1*0*1*0/0\r\n";
                break;
            default:
                out << "modules\\part" << n << ".rm*part" << n << ".html**0*1\r\n";
                break;
            }
        }
        // Lines that start with an asterisk have no file name in front of it: they carry settings
        // and add nothing to the number of entries.
        out << "*DST=SITE\r\n*Library=%default\r\n*SaveStyle=0\r\n*FTP0=home\x01host\r\n";
    }
    ~ProjectFolder() {
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(FNative, ec);
    }
    LString File() const { return platform::FromNativePath(FNative + "/site.zmp"); }
    LString Folder() const { return platform::FromNativePath(FNative); }

private:
    std::string FNative;
};

// Each iteration constructs and destroys a whole TProject, and both count. The folder is made
// once, outside the timed loop.
void ProjectOpen(benchmark::State& state) {
    const ProjectFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TProject project(folder.File());
        benchmark::DoNotOptimize(project.EntryCount());
    }
    // Counts entries, not openings, so the rates for 1000 and 10000 entries can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ProjectOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void ProjectSave(benchmark::State& state) {
    const ProjectFolder folder(static_cast<int>(state.range(0)));
    // Loaded once before the loop. Each iteration then saves the same project, with no edit in
    // between.
    TProject project(folder.File());
    for (auto _ : state)
        project.SaveProject();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ProjectSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What a make asks about every entry.
void ProjectLookups(benchmark::State& state) {
    const ProjectFolder folder(static_cast<int>(state.range(0)));
    TProject project(folder.File());
    for (auto _ : state) {
        for (int i = 0; i < project.EntryCount(); ++i) {
            // The path is built inside the loop, so its cost is part of the result. The four
            // questions about an entry count together as one item.
            const LString path = project.EntryPath(i);
            benchmark::DoNotOptimize(project.IsCompileDisabled(path));
            benchmark::DoNotOptimize(project.GetOutputName(path));
            benchmark::DoNotOptimize(project.IsCompileAlways(path));
            benchmark::DoNotOptimize(project.GetStartModule(path));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ProjectLookups)->Arg(10000)->Unit(benchmark::kMillisecond);

// Adding files one by one, each checked against every name already there.
void ProjectAddFiles(benchmark::State& state) {
    const ProjectFolder folder(0);
    const LString base = folder.Folder();
    for (auto _ : state) {
        // A new project is read from the file with no entries in each iteration, so the names
        // added in the last round do not turn into duplicates in this one.
        TProject project(folder.File());
        for (int i = 0; i < state.range(0); ++i)
            project.AddFile(base + "\\pages\\page" + LString(i) + ".zmt");
        benchmark::DoNotOptimize(project.EntryCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ProjectAddFiles)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
