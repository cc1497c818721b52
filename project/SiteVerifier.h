#pragma once

#include "base/LString.h"
#include "project/VerifyPage.h"
#include "project/VerifyProduced.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class LineCursor;
class LinkAttributes;
class TProject;
class VerifyProgress;

// Site verification: reads the project's HTML pages, checks every link
// attribute named by the rules against the files the project produces and
// the anchors of the target pages, and reports what no link points at.
// Findings go to the results list of the user interface (UserInterface().AddResult):
//   47  a link to a file the project does not produce
//   51  a link to an anchor the target page lacks, or a link to nothing
//   50  a produced file no checked link points at (no place)
class SiteVerifier {
public:
    SiteVerifier(const TProject& project, const LinkAttributes& rules);
    ~SiteVerifier();
    SiteVerifier(const SiteVerifier&) = delete;
    SiteVerifier& operator=(const SiteVerifier&) = delete;

    // Runs the whole check; false when the progress asked to stop (the
    // unreferenced files are reported all the same, for the pages checked).
    // A page or target source that cannot be read raises EDos; a module that
    // cannot be loaded raises its engine error when that names a file, else
    // an Exception naming the module.
    bool VerifySite(VerifyProgress& progress);

    int ErrorCount() const { return FErrorCount; }
    int UnreferencedCount() const { return FUnreferencedCount; }
    int PagesChecked() const { return FPagesChecked; }

private:
    using AnchorSet = std::unordered_set<std::string>;

    void CollectProduced();
    bool IsProducedModule(const LString& path) const;
    void CheckPage(int entry, VerifyProgress& progress);
    void CheckLink(int entry, const PageLink& link, LineCursor& cursor, VerifyProgress& progress);
    const AnchorSet& AnchorsOf(int produced);
    LString ReadSource(const LString& path) const;
    void AddFinding(int entry, const PageLink& link, int message, LineCursor& cursor,
                    VerifyProgress& progress);
    void ReportUnreferenced();

    const TProject& FProject;
    const LinkAttributes& FRules;
    std::vector<LString> FSources;        // field 1 of every entry
    std::vector<std::string> FOutputKeys; // the key of every entry's output name
    ProducedFiles FProduced;
    // Anchors of target pages, by index in FProduced, read once.
    std::vector<std::unique_ptr<AnchorSet>> FAnchors;
    PageScan FScan;
    int FErrorCount = 0;
    int FUnreferencedCount = 0;
    int FPagesChecked = 0;
};

// Verifies the open project with the rules of verify.cfg in the program
// folder (see SiteVerifier::VerifySite).
bool VerifySite(VerifyProgress& progress);
