/*
 * Owns the variable scopes as a stack whose last element is current and whose first, the root,
 * outlives calls.
 */
#include "engine/ScopeStack.h"

void ScopeStack::EnsureRoot() {
    if (FScopes.empty())
        FScopes.push_back(std::make_unique<TVariables>());
}

void ScopeStack::Push() {
    FScopes.push_back(std::make_unique<TVariables>());
}

void ScopeStack::Restore(int depth, const TVariables* remembered) {
    if (depth < 1)
        depth = 1;
    while (Depth() > depth)
        FScopes.pop_back();
    // Depth alone proves nothing: scopes dropped and pushed again may reach the same depth.
    if (Depth() == depth && FScopes.back().get() != remembered)
        ResetToRoot();
}

void ScopeStack::ResetToRoot() {
    while (FScopes.size() > 1)
        FScopes.pop_back();
}

void ScopeStack::Recreate() {
    FScopes.clear();
    EnsureRoot();
}
