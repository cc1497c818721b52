#include "editor/Vocabulary.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/TextLines.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// Publication and freeing.
//
// `current` holds, and owns, the published list. The loader thread stores it with
// release order; readers (IsLetter, VocContains, VocCount: GUI thread only)
// load it with acquire order, so they see a list only when it is complete.
// A list, once published, is never modified.
//
// A list stops being current through VocUnload or VocAdd (both on the GUI
// thread) or, in theory, through a loader's publish. The GUI thread is the
// only reader and no reader keeps the pointer after it returns, so when one
// of the GUI-thread functions runs, no read of an old list is in progress:
// VocUnload and VocAdd free the old list at once. A list that a loader
// replaces is put on `retired` and freed by the next GUI-thread call.
//
// A loader starts only when no list is current and no loader runs, so it
// normally replaces nothing. VocUnload counts `generation` up; a loader that
// started under an older generation discards its list instead of publishing
// it, so an unload is never undone by a load that was already running.
// `publishMutex` makes the loader's check-and-publish one step against
// VocUnload and VocAdd; readers never take it.

namespace {

std::atomic<const VocabularyData*> current{nullptr};
std::atomic<bool> loading{false};
std::mutex publishMutex;
uint64_t generation = 0;                                    // guarded by publishMutex
std::vector<std::unique_ptr<const VocabularyData>> retired; // guarded by publishMutex
VocNotifier notifier;                                       // GUI thread
std::thread loader;                                         // GUI thread

std::string UpperCased(std::string_view bytes) {
    const CodePage& page = CodePage::Current();
    std::string upper(bytes);
    for (char& c : upper)
        c = static_cast<char>(page.Upper(static_cast<unsigned char>(c)));
    return upper;
}

void FreeRetired() {
    std::vector<std::unique_ptr<const VocabularyData>> lists;
    std::lock_guard<std::mutex> lock(publishMutex);
    lists.swap(retired);
}

LString VocPath() {
    return platform::JoinPath(ProgramDir(), "Voc.dat");
}

void LoaderMain(const LString path, const uint64_t startGeneration, const VocNotifier notify) {
    // Below normal priority; under Linux this applies to the calling thread.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);

    std::unique_ptr<VocabularyData> list;
    VocNotice notice;
    bool failed = false;
    try {
        if (platform::Exists(path)) {
            LString bytes;
            if (!platform::ReadWholeFile(path, bytes))
                throw EDos(path);
            list = std::make_unique<VocabularyData>(bytes.View());
        }
    } catch (const Exception& e) {
        failed = true;
        notice.message = e.Message();
    } catch (const std::bad_alloc&) {
        failed = true;
        notice.message = EDos(platform::ErrorNotEnoughMemory, path).Message();
    } catch (const std::exception& e) {
        failed = true;
        notice.message = LString(e.what()) + ": " + path;
    }
    if (failed)
        notice.kind = VocNotice::Kind::Failed;

    bool report = failed;
    {
        std::lock_guard<std::mutex> lock(publishMutex);
        if (startGeneration != generation) {
            report = false;
        } else if (list) {
            std::unique_ptr<const VocabularyData> old(
                current.exchange(list.release(), std::memory_order_acq_rel));
            if (old)
                retired.push_back(std::move(old));
            report = true;
        }
    }
    loading.store(false, std::memory_order_release);
    if (report && notify) {
        try {
            notify(notice);
        } catch (...) {
            // A failing notifier must not end the program from this thread.
        }
    }
}

// Ends the loader and frees the lists when the program ends.
struct ExitGuard {
    ~ExitGuard() { VocShutdown(); }
} exitGuard;

} // namespace

// ------------------------------------------------------------ VocabularyData

VocabularyData::VocabularyData(std::string_view fileText) : FText(fileText) {
    if (FText.size() > UINT32_MAX)
        throw std::length_error("vocabulary file too large");
    FUpper = UpperCased(FText);
    Engine::ForEachNonEmptyLine(FText, [this](std::string_view line) {
        FEntries.push_back({static_cast<uint32_t>(line.data() - FText.data()),
                            static_cast<uint32_t>(line.size())});
    });
    // Files written by VocSave (and the shipped one) are sorted already.
    const auto less = [this](const Entry& a, const Entry& b) { return Less(a, b); };
    if (!std::is_sorted(FEntries.begin(), FEntries.end(), less))
        std::sort(FEntries.begin(), FEntries.end(), less);

    constexpr std::string_view alphabet = "CHARS=";
    const auto it = LowerBound(alphabet);
    if (it != FEntries.end() && UpperOf(*it).substr(0, alphabet.size()) == alphabet)
        for (const char c : TextOf(*it).substr(alphabet.size()))
            FLetters[static_cast<unsigned char>(c)] = 255;
}

VocabularyData::VocabularyData(const VocabularyData& base, std::string_view word)
    : FText(base.FText), FUpper(base.FUpper), FEntries(base.FEntries), FLetters(base.FLetters) {
    if (FText.size() + word.size() > UINT32_MAX)
        throw std::length_error("vocabulary too large");
    const Entry added{static_cast<uint32_t>(FText.size()), static_cast<uint32_t>(word.size())};
    FText += word;
    FUpper += UpperCased(word);
    const auto at = std::upper_bound(FEntries.begin(), FEntries.end(), added,
                                     [this](const Entry& a, const Entry& b) { return Less(a, b); });
    FEntries.insert(at, added);
}

bool VocabularyData::Less(const Entry& a, const Entry& b) const {
    const int c = UpperOf(a).compare(UpperOf(b));
    return c != 0 ? c < 0 : TextOf(a) < TextOf(b);
}

std::vector<VocabularyData::Entry>::const_iterator
VocabularyData::LowerBound(std::string_view upperKey) const {
    return std::lower_bound(
        FEntries.begin(), FEntries.end(), upperKey,
        [this](const Entry& e, std::string_view key) { return UpperOf(e) < key; });
}

bool VocabularyData::Contains(std::string_view word) const {
    const std::string key = UpperCased(word);
    const auto it = LowerBound(key);
    return it != FEntries.end() && UpperOf(*it) == key;
}

std::string_view VocabularyData::Word(int index) const {
    return TextOf(FEntries.at(static_cast<size_t>(index)));
}

std::string VocabularyData::FileText() const {
    std::string text;
    size_t size = 0;
    for (const Entry& e : FEntries)
        size += e.length + 2;
    text.reserve(size);
    for (const Entry& e : FEntries) {
        text += TextOf(e);
        text += "\r\n";
    }
    return text;
}

// ---------------------------------------------------------------- interface

void SetVocNotifier(VocNotifier callback) {
    notifier = std::move(callback);
}

bool VocReady() {
    FreeRetired();
    if (current.load(std::memory_order_acquire))
        return true;
    if (loading.load(std::memory_order_acquire))
        return false;
    if (loader.joinable())
        loader.join();
    uint64_t startGeneration;
    {
        std::lock_guard<std::mutex> lock(publishMutex);
        startGeneration = generation;
    }
    const LString path = VocPath();
    loading.store(true, std::memory_order_release);
    try {
        loader = std::thread(LoaderMain, path, startGeneration, notifier);
    } catch (const std::system_error&) {
        loading.store(false, std::memory_order_release);
        throw EDos(platform::ErrorNotEnoughMemory, path);
    }
    return false;
}

bool VocLoading() {
    return loading.load(std::memory_order_acquire);
}

bool IsLetter(unsigned char c) {
    const VocabularyData* list = current.load(std::memory_order_acquire);
    return list && list->IsLetter(c);
}

bool VocContains(std::string_view word) {
    const VocabularyData* list = current.load(std::memory_order_acquire);
    return list && list->Contains(word);
}

int VocCount() {
    const VocabularyData* list = current.load(std::memory_order_acquire);
    return list ? list->Count() : 0;
}

bool VocAdd(std::string_view word) {
    FreeRetired();
    if (word.empty() || word.find_first_of("\r\n") != std::string_view::npos)
        return false;
    for (;;) {
        const VocabularyData* old = current.load(std::memory_order_acquire);
        if (!old)
            throw Exception(MesName("VocNotLoaded"));
        if (old->Contains(word))
            return false;
        auto added = std::make_unique<VocabularyData>(*old, word);
        {
            std::lock_guard<std::mutex> lock(publishMutex);
            if (current.load(std::memory_order_acquire) != old)
                continue; // replaced meanwhile: add to the newer list
            current.store(added.release(), std::memory_order_release);
        }
        const std::unique_ptr<const VocabularyData> replaced(old);
        return true;
    }
}

void VocSave() {
    FreeRetired();
    const VocabularyData* list = current.load(std::memory_order_acquire);
    if (!list)
        throw Exception(MesName("VocNotLoaded"));
    const LString path = VocPath();
    if (!platform::WriteFileAtomic(path, list->FileText(), platform::Backup::Keep))
        throw EDos(path);
}

void VocUnload() {
    std::unique_ptr<const VocabularyData> old;
    {
        std::lock_guard<std::mutex> lock(publishMutex);
        ++generation;
        old.reset(current.exchange(nullptr, std::memory_order_acq_rel));
    }
    FreeRetired();
}

void VocJoinLoader() {
    if (loader.joinable())
        loader.join();
    FreeRetired();
}

void VocShutdown() {
    VocJoinLoader();
    notifier = nullptr;
    VocUnload();
}

LString VocLoadFailedText(const VocNotice& notice) {
    LString text = MesName("VocLoadFailed");
    text += '\n';
    text += notice.message;
    return text;
}
