#pragma once

#include "base/LString.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The logic of the project window that needs no widgets: its filter, the
// titles its background thread finds, and the checks of the properties
// dialogs.

// The kinds the project window filters by, in the order of the caller's
// filter bits (bit 0 All ... bit 7 custom).
enum class ListKind { All, Zmt, Html, Rm, Txt, Css, Images, Custom };
constexpr int ListKindCount = 8;

struct ListFilterChoice {
    bool kinds[ListKindCount] = {};
    LString customMasks;  // the masks typed in the custom field ("*.a;*.b")
    LString callerFilter; // "description|masks" given by a caller, else empty

    bool Has(ListKind kind) const { return kinds[static_cast<int>(kind)]; }
    void Set(ListKind kind, bool on) { kinds[static_cast<int>(kind)] = on; }
    // Applies the caller's bits; 0 keeps the choice as it is.
    void ApplyBits(int bits);
};

// The dialog filter ("desc|masks|...") of the choice; `caption` receives the
// window caption that goes with it.
LString BuildListFilter(const ListFilterChoice& choice, LString& caption);

// The text between the first TITLE tag inside the HEAD element and the next
// tag; empty without HEAD, or when "/HEAD" or BODY comes first.
LString PageTitle(const LString& text);

// One list item as the title thread sees it: taken on the user-interface
// thread before the thread starts, never shared with widgets.
struct TitleJob {
    enum class Kind { None, Page, Image };
    Kind kind = Kind::None;
    LString filePath; // absolute program path of the entry's file
    bool open = false;
    LString openText; // the open document's text when `open`
};

// The job of an entry line (kind by the configured masks, path against the
// project folder); the caller adds the open document's text.
TitleJob MakeTitleJob(const LString& line, const LString& projectFolder);

// The title of one job: the page title of a macro source or HTML page (with
// the character set the page declares in `charset`, else empty), or
// "width x height" of an image; empty otherwise and on any error. Reads
// nothing but the job's file.
LString TitleOf(const TitleJob& job, LString& charset);

// Runs over the jobs in order, calling `found(index, title, charset)` for
// every non-empty title, and stops as soon as `stop` is set.
void ComputeTitles(const std::vector<TitleJob>& jobs, const std::atomic<bool>& stop,
                   const std::function<void(int, const LString&, const LString&)>& found);

// A title in the page's declared character set brought into the program's
// one (as documents are when opened); `tables` keeps the tables read.
LString RecodedTitle(const LString& title, const LString& charset,
                     std::map<std::string, LString>& tables);

// A remark as the list shows it: control characters as spaces.
LString RemarkColumnText(const LString& remark);

// The module name typed in a properties dialog with a final ".rm" (any
// case) removed.
LString StripModuleExtension(const LString& module);

// Raises an Exception with message "FieldBadChar" naming `fieldCaption` when
// `text` holds "*" or byte 1, which would shift the fields of an entry line.
void CheckEntryFieldText(const LString& text, const LString& fieldCaption);

// The entry line the file properties dialog makes: source, output, module,
// the two flags, then the old line's fields 6 onward when it has any.
LString EditedEntryLine(const LString& oldLine, const LString& output, const LString& module,
                        bool compileAlways, bool noCompile);
