#pragma once

#include "base/LString.h"

#include <vector>

// An external tool as the configuration keeps it: key "Tool" + index (from
// 0, consecutive; the list ends at the first missing or empty key), eleven
// fields separated by the character with code 1.
struct ToolRecord {
    enum FileKind { NoFile = 0, SourceFile = 1, CompiledFile = 2 };

    LString Description;
    LString Program;     // may hold placeholders
    LString StartFolder; // may hold placeholders; empty: the project folder
    LString CommandLine; // placeholders
    bool OpenResult = false;
    LString ResultName; // placeholders
    bool Button = false;
    int HotKey = 0; // virtual key | Shift 0x2000 | Ctrl 0x4000 | Alt 0x8000
    int Kind = NoFile;
    bool Capture = false;
    LString Extensions; // masks separated by ";"

    // Numeric fields read as an optional sign and leading digits; a kind
    // outside 0..2 reads as 0.
    static ToolRecord FromText(const LString& text);
    LString ToText() const;
    bool operator==(const ToolRecord& other) const = default;
};

// The records of the configuration store.
std::vector<ToolRecord> ReadTools();
// Replaces every "Tool" key of the store by the records (memory only).
void WriteTools(const std::vector<ToolRecord>& tools);

// The index of the first record whose extensions match `outputName`; -1 for
// none.
int FindViewer(const std::vector<ToolRecord>& tools, const LString& outputName);
