/*
 * Keeps one shared path, so a nested CurrentSourceScope leaves it empty, not restored.
 */
#include "project/CurrentSource.h"

namespace {

LString current;

} // namespace

const LString& CurrentSource() {
    return current;
}

void SetCurrentSource(const LString& path) {
    current = path;
}
