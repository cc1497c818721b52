/*
 * Copies a page to the output device and acts on the tags in it. CompilePage drives the loop:
 * ReadToTag copies plain text and hands back the next tag, which then runs as a user tag, opens a
 * script block or is written out again. The steps share the PageScanner, whose Line and RestStart
 * mark where scanning resumes, so a step that consumes input has to move them past it. TagLine and
 * TagColumn keep the start of the last tag for placing errors.
 */
#include "engine/PageScanner.h"

#include "base/CodePage.h"
#include "common/Messages.h"
#include "engine/Engine.h"
#include "engine/EntryState.h"
#include "engine/SystemNames.h"
#include "engine/UserTags.h"

#include <algorithm>

namespace Engine {
namespace {

constexpr int MessageCancelled = 65;

// After a false result Line equals LineCount, so Rest() must not be called again: it would index
// past the last line.
bool NextLine(PageScanner& scanner) {
    if (++scanner.Line >= scanner.LineCount)
        return false;
    scanner.RestStart = 0;
    return true;
}

// A line whose text before its first `>` is "</SCRIPT" in any case.
bool ClosesScript(const LString& line) {
    const std::string_view text = line.View();
    const size_t close = text.find('>');
    // Even one space before the `<` keeps the line from closing the block.
    return close != std::string_view::npos && EqualNoCase(text.substr(0, close), "</SCRIPT");
}

// SCRIPT with a first LANGUAGE field whose value is "ZIMRA" (with its double
// quotes), in any case.
bool OpensScript(std::string_view tag, std::string_view name) {
    if (!EqualNoCase(name, "SCRIPT"))
        return false;
    std::string_view fields = tag.substr(name.size());
    while (!fields.empty()) {
        fields.remove_prefix(1); // the space before the field
        const std::string_view field = fields.substr(0, fields.find(' '));
        fields.remove_prefix(field.size());
        const size_t equals = field.find('=');
        if (!EqualNoCase(field.substr(0, equals), "LANGUAGE"))
            continue;
        return equals != std::string_view::npos &&
               EqualNoCase(field.substr(equals + 1), "\"ZIMRA\"");
    }
    return false;
}

// The page position of byte `offset` of a tag's text, which starts after the
// `<` and goes on to the next line at each CR.
void PlaceInTag(const PageScanner& scanner, const LString& tag, int offset, MError& error) {
    const std::string_view text = tag.View().substr(0, static_cast<size_t>(offset));
    const size_t breaks = static_cast<size_t>(std::count(text.begin(), text.end(), '\r'));
    error.File = scanner.SourceName;
    error.Line = scanner.TagLine + static_cast<int>(breaks);
    // In `A X=1`, CR, `Y=?` the offset 8 follows the CR at 5, which gives the line after TagLine
    // and column 8 - 5 - 1 = 2. With no CR before it, the added 1 steps over the `<`: TagColumn 4
    // and offset 6 give 11.
    error.Column = breaks == 0 ? scanner.TagColumn + 1 + offset
                               : offset - static_cast<int>(text.rfind('\r')) - 1;
}

void RunScriptBlock(PageScanner& scanner, const CancelCheck& cancel) {
    const int openingLine = scanner.TagLine;
    // The code starts on the line after the one the opening tag ends on; what follows the `>`
    // there is neither copied nor run.
    auto code = std::make_unique<TCode>(scanner.SourceName, scanner.Line + 1);
    int index = scanner.Line + 1;
    for (;; ++index) {
        if (index >= scanner.LineCount)
            RaiseNotClosed(scanner.SourceName, openingLine, scanner.Lines[openingLine].Length());
        const LString& line = scanner.Lines[index];
        if (ClosesScript(line))
            break;
        if (!TakeUserTagDefinition(scanner.SourceName, scanner.Lines, index, *code))
            code->AddLine(line);
    }
    // This frees the code of the previous block. The position moves past the closing tag before
    // the run, so scanning resumes with the text after its `>`.
    scanner.ScriptCode = std::move(code);
    scanner.Line = index;
    scanner.RestStart = static_cast<int>(scanner.Lines[index].View().find('>')) + 1;
    Run(*scanner.ScriptCode, LString(), {}, cancel);
}

void RunUserTag(PageScanner& scanner, const CancelCheck& cancel, TCode& code, const LString& tag,
                int leading, std::string_view name, std::string_view trimmed) {
    std::vector<LString> values;
    LString names;
    if (name.size() < trimmed.size()) {
        const int attributesOffset = leading + static_cast<int>(name.size()) + 1;
        const EntryState entry(State(), cancel);
        try {
            ParseTagAttributes(LString(trimmed.substr(name.size() + 1)), values, names);
        } catch (MError& error) {
            // Without a file the column counts from the start of the attribute text, so the part
            // of the tag before it is added: for ` B X=?` that is 1 + 1 + 1 = 3. An error that
            // names a file keeps its own place.
            if (error.File.IsEmpty())
                PlaceInTag(scanner, tag, attributesOffset + error.Column, error);
            throw;
        }
    }
    try {
        if (!RunTag(code, LString("&") + LString(name), std::move(values), cancel, names))
            throw EInternalError();
    } catch (MError& error) {
        // The tag's code asked for its errors to be shown on the tag.
        if (State().Scopes.Current().Get(ShowUserTagVariable)) {
            error.File = scanner.SourceName;
            error.Line = scanner.TagLine;
            error.Column = scanner.TagColumn;
            // Two more for the `<` and `>`, which the tag text leaves out.
            error.Length = tag.Length() + 2;
        }
        throw;
    }
}

} // namespace

bool ReadToTag(PageScanner& scanner, LString& tag) {
    tag.Clear();
    for (;;) {
        const std::string_view rest = scanner.Rest();
        const size_t open = rest.find('<');
        if (open != std::string_view::npos) {
            WriteText(scanner.Output, rest.substr(0, open));
            scanner.RestStart += static_cast<int>(open) + 1;
            break;
        }
        WriteText(scanner.Output, rest);
        scanner.Output.NewLine();
        if (!NextLine(scanner))
            return false;
    }
    scanner.TagLine = scanner.Line;
    scanner.TagColumn = scanner.RestStart - 1;
    // Kept across lines, so that a quoted value may run over a line end and still hide a `>`.
    bool quoted = false;
    for (;;) {
        const std::string_view rest = scanner.Rest();
        size_t at = 0;
        for (; at < rest.size(); ++at) {
            if (rest[at] == '"')
                quoted = !quoted;
            else if (rest[at] == '>' && !quoted)
                break;
        }
        if (at < rest.size()) {
            tag += rest.substr(0, at);
            scanner.RestStart += static_cast<int>(at) + 1;
            return true;
        }
        tag += rest;
        tag += '\r';
        if (!NextLine(scanner)) {
            WriteText(scanner.Output, "<");
            WriteText(scanner.Output, tag.View());
            return false;
        }
    }
}

void CompilePage(PageScanner& scanner, CancelCheck cancel) {
    // An empty page has no line for Rest() to read.
    if (scanner.LineCount == 0)
        return;
    scanner.Line = 0;
    scanner.RestStart = 0;
    LString tag;
    while (ReadToTag(scanner, tag)) {
        if (cancel && cancel())
            throw Exception(Mes(MessageCancelled));
        const std::string_view text = tag.View();
        const size_t first = std::min(text.find_first_not_of(' '), text.size());
        const size_t last = text.find_last_not_of(' ');
        const std::string_view trimmed = last == std::string_view::npos
                                             ? std::string_view()
                                             : text.substr(first, last + 1 - first);
        const std::string_view name = trimmed.substr(0, trimmed.find(' '));
        // User tags are looked up first, so one named SCRIPT would win over script blocks.
        if (TCode* code = FindUserTag(name)) {
            RunUserTag(scanner, cancel, *code, tag, static_cast<int>(first), name, trimmed);
            continue;
        }
        if (OpensScript(trimmed, name)) {
            RunScriptBlock(scanner, cancel);
            continue;
        }
        // Any other tag loses its outer spaces: `< B >` goes out as `<B>`.
        WriteText(scanner.Output, "<");
        WriteText(scanner.Output, trimmed);
        WriteText(scanner.Output, ">");
    }
}

} // namespace Engine
