#pragma once

#include "base/Errors.h"
#include "engine/TableStore.h"
#include "engine/Variables.h"

#include <map>
#include <memory>
#include <string>

// Tables kept in memory, recording the ones dropped; a table named BAD fails
// to open as a damaged file.
class MemoryTables : public TableStore {
public:
    TVariables& Open(const LString& name) override {
        if (name == "BAD")
            throw MError(Engine::ErrTableDamaged);
        auto& table = tables[name.UpperCase().ToStdString()];
        if (!table)
            table = std::make_unique<TVariables>();
        return *table;
    }
    void Drop(const LString& name) override {
        dropped += name.ToStdString() + ";";
        tables.erase(name.UpperCase().ToStdString());
    }

    std::map<std::string, std::unique_ptr<TVariables>> tables;
    std::string dropped;
};
