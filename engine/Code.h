#pragma once

#include "base/LString.h"
#include "engine/Variables.h"

#include <map>
#include <string_view>
#include <vector>

// A label of a code object.
struct LCaption {
    bool HasParentheses = false; // written with a parameter list, possibly empty
    int Line = 0;                // index of the kept line it refers to
    LString Parameters;          // packed list of the parameter names
};

// The labels of one code object; names compare without regard to case and a
// name can be defined once.
class TLabList {
public:
    const LCaption* Find(std::string_view name) const;
    // False (nothing added) when the name is present already.
    bool Add(const LString& name, LCaption caption);
    int Count() const { return static_cast<int>(FLabels.size()); }

private:
    struct NoCaseOrder {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<LString, LCaption, NoCaseOrder> FLabels;
};

// Code: the command text of every kept line, the labels defined on the lines
// and where each kept line came from, so that errors can be placed.
class TCode {
public:
    TCode(LString name, int firstLine) : FName(std::move(name)), FFirstLine(firstLine) {}
    TCode(const TCode&) = delete;
    TCode& operator=(const TCode&) = delete;

    // Parses one source line: comments, a label definition, the code kept.
    // Raises a located MError (0 malformed label, 10 label defined twice).
    void AddLine(const LString& line);

    const LCaption* FindLabel(std::string_view name) const { return FLabels.Find(name); }
    const TLabList& Labels() const { return FLabels; }

    int LineCount() const { return static_cast<int>(FLines.size()); }
    const LString& LineText(int index) const { return FLines[index].text; }
    // Source line (from the first line given) and column of a kept line; -1
    // for an index beyond the kept lines.
    int SourceLine(int index) const;
    int Column(int index) const;

    const LString& Name() const { return FName; }
    int FirstLine() const { return FFirstLine; }

private:
    struct Line {
        LString text;
        int sourceLine;
        int column;
    };
    [[noreturn]] void Fail(int code, int column, int length) const;
    void ParseLabel(int indent, std::string_view word);

    std::vector<Line> FLines;
    TLabList FLabels;
    int FCounter = -1;
    LString FName;
    int FFirstLine;
};
