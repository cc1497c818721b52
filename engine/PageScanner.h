#pragma once

#include "engine/Code.h"
#include "engine/Device.h"
#include "engine/Interpreter.h"

#include <memory>
#include <string_view>
#include <vector>

// The page scanner: copies a macro source page to an output device, runs its
// script blocks where they stand and replaces its user tags by what their
// code writes.
namespace Engine {

// The state of one page's scan.
struct PageScanner {
    PageScanner(const std::vector<LString>& lines, Device& output, LString sourceName)
        : Lines(lines), LineCount(static_cast<int>(lines.size())), Output(output),
          SourceName(std::move(sourceName)) {}

    const std::vector<LString>& Lines;
    int LineCount;
    int Line = 0;      // the current line
    int RestStart = 0; // where the rest of the current line, not yet scanned, begins
    Device& Output;    // where the page's text is copied
    std::unique_ptr<TCode> ScriptCode; // of the last script block
    LString SourceName;                // the file of code objects and errors

    // Where the `<` of the last tag read stands (0-based line and column).
    int TagLine = 0;
    int TagColumn = 0;

    std::string_view Rest() const {
        return Lines[Line].View().substr(static_cast<size_t>(RestStart));
    }
};

// Copies the text up to the next `<` to the output and reads the tag after it
// into `tag` (without `<` and `>`; a CR where it goes on to the next line; a
// `>` inside double quotes does not end it). False at the end of the page;
// a tag the page ends in is copied with its `<`.
bool ReadToTag(PageScanner& scanner, LString& tag);

// Scans the whole page. `cancel` is polled between tags (a true result raises
// an Exception with message 65) and by the code that runs. Errors propagate:
// engine errors placed in the page or in the file whose code failed.
void CompilePage(PageScanner& scanner, CancelCheck cancel);

// Reads the attributes `name=expression ...` of a user tag: the names
// upper-cased into the packed list `names`, the values (evaluated in the
// current scope) into `values`, at most 49 of them. Errors are MError placed
// by their offset in `text` (no file) unless code in another file raised
// them.
void ParseTagAttributes(const LString& text, std::vector<LString>& values, LString& names);

} // namespace Engine
