#pragma once

#include "base/LString.h"
#include "common/PathHelpers.h"

#include <vector>

// One entry line of a project: fields separated by "*".
//   1 source path   2 output name   3 start-before-compile module
//   4 compile always   5 compilation disabled   6 word wrap
//   7 editor position ("caret/top line")   8-10 reserved   11 on: remark
// Missing trailing fields read as empty.
namespace EntryField {
constexpr int Source = 1;
constexpr int Output = 2;
constexpr int StartModule = 3;
constexpr int CompileAlways = 4;
constexpr int CompileDisabled = 5;
constexpr int WordWrap = 6;
constexpr int EditorPos = 7;
constexpr int Remark = 11;
} // namespace EntryField

// The character that joins the lines of a remark.
constexpr char RemarkLineBreak = '\x01';

// Field `n` (1-based) of an entry line.
LString EntryFieldOf(const LString& line, int n);
// Fields `n` to the end with their separators; empty when there are fewer.
LString EntryFieldsFrom(const LString& line, int n);
// A flag field is set when it reads as a non-zero signed decimal integer.
bool IsFlagSet(const LString& field);

// The line of a newly added entry: path "*" output "**0".
LString NewEntryLine(const LString& path, const LString& output);
// The line with field 2 replaced, fields 3 onward kept.
LString WithOutputName(const LString& line, const LString& output);
// The line with fields 6 and 7 replaced: fields 1 to 5 (padded), the word
// wrap as "1" or "0", the position, then the old fields 8 onward.
LString WithEditorState(const LString& line, bool wordWrap, const LString& position);
// The remark lines (field 11 onward split at RemarkLineBreak); none when empty.
std::vector<LString> RemarkOf(const LString& line);
// Fields 1 to 10 (padded) and the remark lines joined by RemarkLineBreak.
LString WithRemark(const LString& line, const std::vector<LString>& remark);

// The upper-cased extension of a file name (the whole name when it has no
// dot), where HTM, HTML, ZMT and RM are one class, "*".
LString ExtensionClass(const LString& name);
// The file name without folder and extension (empty without a dot).
LString BaseName(const LString& path);
