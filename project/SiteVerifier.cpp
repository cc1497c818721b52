/*
 * Checks the links of the project's HTML pages against the files the project produces.
 * CollectProduced builds the tables, then CheckPage scans one page at a time and CheckLink looks
 * up the link's target by key, marks it as referenced and tests its anchor. ReportUnreferenced
 * comes last, since the marks are complete for the checked pages by then. Two numberings are in
 * use: FSources and FOutputKeys go by entry, FProduced and FAnchors by produced file, and the
 * `entry` of a produced file leads back to the first.
 */
#include "project/SiteVerifier.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/FileHelpers.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "common/UiHost.h"
#include "engine/Modules.h"
#include "platform/FileSystem.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "project/ProjectEntry.h"
#include "project/VerifyLinks.h"
#include "project/VerifyProgress.h"
#include "project/VerifyRules.h"

namespace {

constexpr int MesFileNotProduced = 47;
constexpr int MesUnreferenced = 50;
constexpr int MesAnchorNotFound = 51;

bool IsModulePath(const LString& path) {
    const std::string_view p = path.View();
    const size_t dot = p.find_last_of('.');
    return dot != std::string_view::npos && EqualNoCase(p.substr(dot + 1), "RM");
}

// Tells the progress that the run is over, however it ends.
class FinishGuard {
public:
    explicit FinishGuard(VerifyProgress& progress) : FProgress(progress) {}
    ~FinishGuard() { Finish(); }
    FinishGuard(const FinishGuard&) = delete;
    FinishGuard& operator=(const FinishGuard&) = delete;

    void Finish() {
        if (FDone)
            return;
        // Set before the call, so the destructor does not report the end a second time, even if
        // Finished raises.
        FDone = true;
        FProgress.Finished();
    }

private:
    VerifyProgress& FProgress;
    bool FDone = false;
};

} // namespace

// The 0-based line and column of positions met in increasing order; CR LF,
// LF CR, a lone LF and a lone CR each end one line.
class LineCursor {
public:
    // Keeps a view: the text must outlive the cursor.
    explicit LineCursor(std::string_view text) : FText(text) {}

    // Moves to the 1-based position `pos`, which is not before the last one.
    void MoveTo(int pos) {
        const size_t end = static_cast<size_t>(pos - 1);
        for (; FOffset < end; ++FOffset) {
            const char c = FText[FOffset];
            if (c != '\r' && c != '\n')
                continue;
            ++FLine;
            // The opposite byte right after this one belongs to the same line end, while two equal
            // bytes, such as LF LF, end two lines.
            const char other = c == '\r' ? '\n' : '\r';
            if (FOffset + 1 < end && FText[FOffset + 1] == other)
                ++FOffset;
            FLineStart = FOffset + 1;
        }
    }
    int Line() const { return FLine; }
    int Column() const { return static_cast<int>(FOffset - FLineStart); }

private:
    std::string_view FText;
    size_t FOffset = 0;
    size_t FLineStart = 0;
    int FLine = 0;
};

// Both arguments are kept by reference and must outlive the verifier.
SiteVerifier::SiteVerifier(const TProject& project, const LinkAttributes& rules)
    : FProject(project), FRules(rules) {}

SiteVerifier::~SiteVerifier() = default;

bool SiteVerifier::VerifySite(VerifyProgress& progress) {
    // Created before the other steps so that the progress hears of the end also when one of them
    // raises.
    FinishGuard finish(progress);
    UserInterface().ClearResults();
    SetCurrentDir(FProject.GetFolder());
    const int count = FProject.EntryCount();
    progress.Started(count);
    FErrorCount = 0;
    FUnreferencedCount = 0;
    FPagesChecked = 0;
    // Has to run before the loop, which reads FSources by entry number.
    CollectProduced();

    bool cancelled = false;
    for (int i = 0; i < count; ++i) {
        progress.EntryReached(i, count, FSources[static_cast<size_t>(i)]);
        if (IsHTMLFile(FSources[static_cast<size_t>(i)]))
            CheckPage(i, progress);
        // Asked after the entry is handled, so a page once begun is checked in full.
        if (progress.CancelRequested()) {
            cancelled = true;
            break;
        }
    }
    ReportUnreferenced();
    FProduced.Clear();
    FAnchors.clear();
    // Called here rather than left to the destructor, so that the progress is finished before the
    // first result is shown.
    finish.Finish();
    UserInterface().ShowFirstResult();
    return !cancelled;
}

// Fills the tables from the entry lines. FSources and FOutputKeys get one item for every entry,
// produced or not, to keep their indexes equal to the entry numbers.
void SiteVerifier::CollectProduced() {
    const int count = FProject.EntryCount();
    FSources.clear();
    FOutputKeys.clear();
    FProduced.Clear();
    for (int i = 0; i < count; ++i) {
        const LString& line = FProject.EntryLine(i);
        LString source = EntryFieldOf(line, EntryField::Source);
        // An entry without an output name is produced under the default one.
        LString output = EntryFieldOf(line, EntryField::Output);
        if (output.IsEmpty())
            output = DefaultOutputName(source);
        FOutputKeys.push_back(OutputKey(output.View()));
        // An entry with compiling disabled produces nothing. A module counts when it has the
        // "%COMPILE" label; the flag is tested first, so a disabled module is not loaded.
        const bool produced = !IsFlagSet(EntryFieldOf(line, EntryField::CompileDisabled)) &&
                              (!IsModulePath(source) || IsProducedModule(source));
        if (produced)
            FProduced.Add(output, i);
        FSources.push_back(std::move(source));
    }
    FAnchors.clear();
    // One empty slot for each produced file, filled when its anchors are first known.
    FAnchors.resize(static_cast<size_t>(FProduced.Count()));
}

// An engine error that names a file passes through as it is; one without a file is replaced by an
// Exception that names the module, so the user can tell which entry failed.
bool SiteVerifier::IsProducedModule(const LString& path) const {
    try {
        return Engine::GetModule(platform::WithoutExtension(path)).FindLabel("%COMPILE") != nullptr;
    } catch (const MError& error) {
        if (!error.File.IsEmpty())
            throw;
        throw Exception(FormatMes(MesName("VerifyModuleFailed"), path, error.Message()));
    }
}

// The text of an open document goes before the file on disk, so unsaved changes are checked too.
LString SiteVerifier::ReadSource(const LString& path) const {
    const LString absolute = EntryFilePath(path, FProject.GetFolder());
    UiHost::OpenDocument document;
    if (UserInterface().FindOpenDocument(absolute, document))
        return document.text;
    LString text;
    if (!platform::ReadWholeFile(absolute, text))
        throw EDos(absolute);
    return text;
}

void SiteVerifier::CheckPage(int entry, VerifyProgress& progress) {
    ++FPagesChecked;
    const LString text = ReadSource(FSources[static_cast<size_t>(entry)]);
    ScanPage(text.View(), &FRules, FScan);
    // The page's own anchors serve its links and later links to it.
    const int self = FProduced.Find(FOutputKeys[static_cast<size_t>(entry)]);
    // The page may be unproduced, or its output key may belong to another entry. The anchors are
    // stored when this entry owns the produced file, else they would be taken for those of a
    // different source.
    if (self >= 0 && FProduced[self].entry == entry && !FAnchors[static_cast<size_t>(self)])
        FAnchors[static_cast<size_t>(self)] =
            std::make_unique<AnchorSet>(FScan.Anchors.begin(), FScan.Anchors.end());
    // One cursor serves the whole page and moves forward, so the links must be handled in the
    // order of their positions.
    LineCursor cursor(text.View());
    for (const PageLink& link : FScan.Links)
        CheckLink(entry, link, cursor, progress);
}

// Reports at most one finding per link. An empty file part means the page itself: "#top" looks for
// an anchor there, "?x" needs no anchor, and "" or "#" alone is reported as a link to nothing.
void SiteVerifier::CheckLink(int entry, const PageLink& link, LineCursor& cursor,
                             VerifyProgress& progress) {
    const std::string_view value = link.Value.View();
    if (IsExternalLink(value))
        return;
    const LinkParts parts = SplitLink(value);
    const std::string& pageKey = FOutputKeys[static_cast<size_t>(entry)];
    std::string key;
    if (parts.file.empty()) {
        if (parts.anchor.empty() && !parts.query) {
            AddFinding(entry, link, MesAnchorNotFound, cursor, progress);
            return;
        }
        key = pageKey;
    } else if (!LinkKey(pageKey, parts.file, key)) {
        AddFinding(entry, link, MesFileNotProduced, cursor, progress);
        return;
    }
    const int target = FProduced.Find(key);
    if (target < 0) {
        AddFinding(entry, link, MesFileNotProduced, cursor, progress);
        return;
    }
    // Marked before the anchor test: a link with a wrong anchor still points at the file.
    FProduced[target].referenced = true;
    if (parts.anchor.empty())
        return;
    const AnchorSet& anchors = AnchorsOf(target);
    // The lookup is in upper case, so the names in the set must be in upper case as well.
    if (anchors.find(LString(parts.anchor).UpperCase().ToStdString()) == anchors.end())
        AddFinding(entry, link, MesAnchorNotFound, cursor, progress);
}

// Reads and scans the target on first use. The reference stays valid until FAnchors is cleared.
const SiteVerifier::AnchorSet& SiteVerifier::AnchorsOf(int produced) {
    std::unique_ptr<AnchorSet>& anchors = FAnchors[static_cast<size_t>(produced)];
    if (!anchors) {
        const LString text = ReadSource(FSources[static_cast<size_t>(FProduced[produced].entry)]);
        // A local scan, because CheckPage is still walking the links in FScan when this runs.
        PageScan scan;
        ScanPage(text.View(), nullptr, scan);
        anchors = std::make_unique<AnchorSet>(scan.Anchors.begin(), scan.Anchors.end());
    }
    return *anchors;
}

// `cursor` must belong to the text of the same entry. Line and column are passed on 0-based.
void SiteVerifier::AddFinding(int entry, const PageLink& link, int message, LineCursor& cursor,
                              VerifyProgress& progress) {
    cursor.MoveTo(link.Pos);
    UiHost::TPosLength result;
    result.File = FSources[static_cast<size_t>(entry)];
    result.Line = cursor.Line();
    result.Column = cursor.Column();
    result.Length = link.Len;
    result.Text = FormatMes(message, link.Value);
    UserInterface().AddResult(result);
    ++FErrorCount;
    progress.ErrorCountChanged(FErrorCount);
}

// These results have no file or position set; the text names the output with its source in
// brackets.
void SiteVerifier::ReportUnreferenced() {
    for (const ProducedFiles::File* file : FProduced.Unreferenced()) {
        UiHost::TPosLength result;
        result.Text = FormatMes(
            MesUnreferenced, file->name + " (" + FSources[static_cast<size_t>(file->entry)] + ")");
        UserInterface().AddResult(result);
        ++FUnreferencedCount;
    }
}

bool VerifySite(VerifyProgress& progress) {
    const LinkAttributes rules = LinkAttributes::LoadFromProgramFolder();
    SiteVerifier verifier(Project::Current(), rules);
    return verifier.VerifySite(progress);
}
