/*
 * Builds the runnable form of a code text from source lines fed in order through AddLine. Each
 * line is counted, a leading label goes to ParseLabel, and what remains is kept with its source
 * line and column. Labels refer to kept lines by index, while errors are placed by the running
 * source counter, so blank and comment lines shift only the latter.
 */
#include "engine/Code.h"

#include "base/CodePage.h"
#include "base/Errors.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLetterOrDigit(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Names differing only in case are equivalent keys, which is what makes `abc` and `ABC` the same
// label for both Find and Add.
bool TLabList::NoCaseOrder::operator()(std::string_view a, std::string_view b) const {
    return CompareNoCase(a, b) < 0;
}

const LCaption* TLabList::Find(std::string_view name) const {
    const auto at = FLabels.find(name);
    return at == FLabels.end() ? nullptr : &at->second;
}

bool TLabList::Add(const LString& name, LCaption caption) {
    return FLabels.emplace(name, std::move(caption)).second;
}

int TCode::SourceLine(int index) const {
    return index >= 0 && index < LineCount() ? FLines[index].sourceLine : -1;
}

int TCode::Column(int index) const {
    return index >= 0 && index < LineCount() ? FLines[index].column : -1;
}

// Places the error on the line AddLine is working on. The counter is 0 for the first line, so with
// a first line of 10 the third line reports 12.
void TCode::Fail(int code, int column, int length) const {
    MError error(code);
    error.File = FName;
    error.Line = FCounter + FFirstLine;
    error.Column = column;
    error.Length = length;
    error.Located = true;
    throw error;
}

// The label definition `word` (with its colon) found at column `indent`.
void TCode::ParseLabel(int indent, std::string_view word) {
    word.remove_suffix(1); // the colon
    size_t at = 0;
    LString name;
    // A word starting with `(`, or a lone colon, defines the label with the empty name.
    if (!word.empty() && word[0] != '(') {
        if (!(word[0] == '&' || word[0] == '%' || IsLetter(word[0])))
            Fail(Engine::ErrSyntax, indent, 1);
        at = 1;
        while (at < word.size() && IsLetterOrDigit(word[at]))
            ++at;
        name = LString(word.substr(0, at));
    }
    LCaption caption;
    if (at < word.size()) {
        if (word[at] != '(')
            Fail(Engine::ErrSyntax, indent + static_cast<int>(at), 1);
        caption.HasParentheses = true;
        ++at;
        // `()` leaves the parameter list empty but HasParentheses set, so a call still gets its
        // own scope.
        if (at < word.size() && word[at] == ')') {
            ++at;
        } else {
            for (;;) {
                const size_t begin = at;
                // A parameter must start here, so `F(A,):` fails at the `)`. For `F(A,B2):` the
                // loop collects A, then B2.
                if (at >= word.size() || !IsLetter(word[at]))
                    Fail(Engine::ErrSyntax, indent + static_cast<int>(at), 1);
                while (at < word.size() && IsLetterOrDigit(word[at]))
                    ++at;
                caption.Parameters.AppendItem(LString(word.substr(begin, at - begin)));
                // The list was never closed; the error falls just past the word, on the colon's
                // column.
                if (at >= word.size())
                    Fail(Engine::ErrSyntax, indent + static_cast<int>(at), 1);
                const char c = word[at++];
                if (c == ')')
                    break;
                if (c != ',')
                    Fail(Engine::ErrSyntax, indent + static_cast<int>(at) - 1, 1);
            }
        }
        // Bytes after the closing parenthesis are ignored.
    }
    // The line's own code is not stored yet, so this index is that code if there is some, else the
    // next kept line. After the last code it equals the final line count.
    caption.Line = LineCount();
    if (!FLabels.Add(name, std::move(caption)))
        Fail(Engine::ErrLabelTwice, indent, static_cast<int>(word.size()) + 1);
}

void TCode::AddLine(const LString& source) {
    // Counted before any early return, so skipped lines keep later source numbers right.
    ++FCounter;
    std::string_view line = source.View();
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (line.empty() || line[0] == ';')
        return;
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    const int indent = static_cast<int>(start);
    std::string_view code = line.substr(start);

    // A label must be one word without blanks: `F(A, B):` ends at `F(A,`, has no colon there and
    // is kept as code.
    const size_t wordEnd = code.find_first_of(" \t");
    const std::string_view word = code.substr(0, wordEnd);
    if (!word.empty() && word.back() == ':') {
        ParseLabel(indent, word);
        code = wordEnd == std::string_view::npos ? std::string_view() : code.substr(wordEnd + 1);
    }

    while (!code.empty() && IsBlank(code.front()))
        code.remove_prefix(1);
    if (code.empty() || code.front() == ';')
        return;
    // The code is still a suffix of the line here, so the lengths give its column; trimming the
    // end first would shift it. For `  F: S X=1` that is 10 - 5 = 5.
    const int column = static_cast<int>(line.size() - code.size());
    while (!code.empty() && code.back() == ' ')
        code.remove_suffix(1);
    FLines.push_back(Line{LString(code), FCounter, column});
}
