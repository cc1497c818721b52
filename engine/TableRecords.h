#pragma once

// The table editor's view of a table: a structure description in the root
// node says how a record's value splits into named columns; a record's key
// is shown as its index, subscripts separated by ",".

#include "base/LString.h"

#include <string_view>
#include <vector>

struct TableStructure {
    enum Kind { FreeForm = -1, Delimited = 0, Packed = 1, Unknown = 2 };
    int Type = FreeForm;
    LString Delimiter; // Delimited only
    std::vector<LString> Fields;

    // The number of data columns: one for a free-form table, none for an
    // unknown record type, else one per field name.
    int DataColumns() const;
};

// Reads the root node's value ("^Prop/type/names"); null or any other form
// gives a free-form table.
TableStructure ParseTableStructure(const LString* root);
// "^Prop/" + type (1, or 0 and the delimiter) + "/" + names joined by "*"
// (nothing after the type when there are no names).
LString FormatTableStructure(int type, const LString& delimiter,
                             const std::vector<LString>& fields);

// Why New Table refuses this structure: a message key, or empty when it is
// sound. A delimiter of a delimited table may not be empty nor hold "/"; a
// field name may not be empty nor hold "*" or "/".
const char* CheckNewTable(int type, const LString& delimiter, const std::vector<LString>& fields);

// A table name as the dialogs take it: an optional "%", a letter, then
// letters and digits.
bool IsTableNameForDialog(const LString& name);

// The key's subscripts (separated by byte 1) joined by ",": integers as
// they are, others in double quotes with quotes doubled.
LString FormatRecordIndex(std::string_view key);
// The reverse; false for an empty subscript, an unclosed quote, trailing
// text or an empty index.
bool ParseRecordIndex(const LString& index, LString& key);

// The columns of a record's value.
std::vector<LString> SplitRecord(const TableStructure& structure, const LString& value);
// The value of a record's columns; false (value unchanged) when a field of
// a delimited table holds the delimiter, or a packed field is too long.
bool JoinRecord(const TableStructure& structure, const std::vector<LString>& fields,
                LString& value);
