// Speed of the configuration and message stores, message formatting, masks,
// path helpers and the file-system edge's name resolution.
#include "common/Config.h"
#include "common/LineStore.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A temporary folder for one benchmark, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zimra-bench-XXXXXX");
        FNative = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(FNative, ec);
    }
    const std::string& Native() const { return FNative; }
    // Creates no folders: a name with a subfolder needs that folder to exist already, as
    // CaseInsensitiveResolution arranges. Binary mode writes the CR LF line ends as they are
    // given.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(FNative + "/" + name, std::ios::binary) << bytes;
    }

private:
    std::string FNative;
};

void MesLookup(benchmark::State& state) {
    TempFolder folder;
    std::string text;
    const int keys = static_cast<int>(state.range(0));
    // The file gets two lines per key, one under a number and one under a name, so 3000 keys make
    // 6000 lines.
    for (int i = 0; i < keys; ++i)
        text += std::to_string(i) + "=Message text number " + std::to_string(i) + "\r\n";
    for (int i = 0; i < keys; ++i)
        text += "NameKey" + std::to_string(i) + "=Caption " + std::to_string(i) + "\r\n";
    folder.Write("test.mes", text);
    LoadMessages(platform::FromNativePath(folder.Native() + "/test.mes"));
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Mes(n % keys));
        // The file spells the names NameKey, and the query is in lower case, so this times a
        // lookup that has to ignore case. Building the key strings is part of the time.
        benchmark::DoNotOptimize(MesName(LString("namekey") + LString(n % keys)));
        ++n;
    }
    // Each iteration makes two lookups, one by number and one by name.
    state.SetItemsProcessed(state.iterations() * 2);
    // Drops the messages of this size before the next benchmark loads its own.
    UnloadMessages();
}
BENCHMARK(MesLookup)->Arg(100)->Arg(3000);

void ConfigRead(benchmark::State& state) {
    LineStore store;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    store.SetText(LString(text));
    int n = 0;
    for (auto _ : state) {
        // Asks for KEY7 where the text has Key7, so the case differs on every read. The counter
        // walks through all 200 keys, which keeps one favourably placed line from deciding the
        // result.
        benchmark::DoNotOptimize(store.Get(LString("KEY") + LString(n % 200)));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConfigRead);

void SaveConfigFile(benchmark::State& state) {
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    folder.Write("ZIMRA.cfg", text);
    // Has to come before LoadConfig: it points the program folder at the temporary copy, so that
    // loading and saving use the ZIMRA.cfg written above and not the one of the installed program.
    SetProgramDir(platform::FromNativePath(folder.Native()));
    LoadConfig();
    for (auto _ : state)
        SaveConfig();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SaveConfigFile)->Unit(benchmark::kMicrosecond);

void FormatMessage(benchmark::State& state) {
    // The text uses all three parameters and a %n. The strings are made before the loop, so only
    // the formatting is timed.
    const LString text = "Cannot open %1 with its associated program (system error %2).%n%3";
    const LString a = "C:\\site\\pages\\index.zmt", b = "31", c = "Details follow";
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatMes(text, a, b, c));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatMessage);

void MaskMatch(benchmark::State& state) {
    const LString masks[] = {"*.htm", "*.HT*", "a*b*c*d", "*.*", "page??.zmt"};
    const LString names[] = {"index.html", "PAGE01.ZMT", "abxcxdx", "aaaaaaaaaaaaaaaaaaaab"};
    int n = 0;
    for (auto _ : state) {
        // Five masks and four names have no common factor, so n runs through all 20 pairs before
        // it repeats. For n = 7 the pair is a*b*c*d with the long run of a, which holds no c and
        // so cannot match, however the stars are stretched.
        benchmark::DoNotOptimize(MatchMask(masks[n % 5], names[n % 4]));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MaskMatch);

void RelativeAndAbsolute(benchmark::State& state) {
    const LString base = "\\home\\user\\sites\\example\\pages";
    const LString target = "\\home\\user\\sites\\example\\images\\banner\\logo.gif";
    // One item is a round trip through both helpers: the way from the pages folder to the logo
    // leads up one level and down into images\banner, and is then joined to the same base again.
    for (auto _ : state)
        benchmark::DoNotOptimize(AbsolutePath(RelativePath(target, base), base));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RelativeAndAbsolute);

// Resolving a name written in another case in a folder of `range` entries.
void CaseInsensitiveResolution(benchmark::State& state) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Native() + "/Site/Images");
    for (int i = 0; i < state.range(0); ++i)
        folder.Write("Site/Images/picture" + std::to_string(i) + ".gif", "");
    const LString exact = platform::FromNativePath(folder.Native() + "/Site/Images/picture7.gif");
    // Both folders below the temporary one and the file name differ in case, so three parts of the
    // path have to be searched for. The exact spelling serves as the baseline.
    const LString other = platform::FromNativePath(folder.Native() + "/site/IMAGES/Picture7.GIF");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::NativePath(state.range(1) ? other : exact));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CaseInsensitiveResolution)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({2000, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
