#pragma once

#include "engine/Variables.h"

#include <memory>
#include <vector>

// The variable scopes of the engine: the root scope at the bottom (global
// `%` names and the typed lines' locals) and one scope per call of a label
// written with parentheses.
class ScopeStack {
public:
    ScopeStack() { EnsureRoot(); }

    TVariables& Root() const { return *FScopes.front(); }
    TVariables& Current() const { return *FScopes.back(); }
    int Depth() const { return static_cast<int>(FScopes.size()); }

    void EnsureRoot();
    void Push();
    // After a call: the scopes above `depth` are deleted and `remembered`
    // (the scope that was current at depth `depth`) is current again; when it
    // is gone (ZR inside the call), the root scope stays current.
    void Restore(int depth, const TVariables* remembered);
    // Deletes every scope above the root.
    void ResetToRoot();
    // A fresh, empty root scope and nothing above it.
    void Recreate();

private:
    std::vector<std::unique_ptr<TVariables>> FScopes;
};
