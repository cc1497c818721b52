#pragma once

#include "base/LString.h"
#include "engine/Variables.h"

// How the engine reaches the table files (`^` names). The table-file module
// installs its implementation; until one is installed, every `^` reference
// raises engine error 6.
class TableStore {
public:
    virtual ~TableStore() = default;
    // The table of that name (without `^`), opened and loaded on first use.
    // Failures raise MError without a location (6, 8, 9).
    virtual TVariables& Open(const LString& name) = 0;
    // Saves and closes the table if it is open, then deletes its file.
    virtual void Drop(const LString& name) = 0;
};

namespace Engine {

// Installs `store` (not owned); null removes it.
void SetTableStore(TableStore* store);
TableStore* InstalledTableStore();

} // namespace Engine
