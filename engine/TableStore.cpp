/*
 * Holds the single, unowned pointer through which the engine reaches its table files.
 */
#include "engine/TableStore.h"

namespace Engine {
namespace {

TableStore* installed = nullptr;

} // namespace

void SetTableStore(TableStore* store) {
    installed = store;
}

TableStore* InstalledTableStore() {
    return installed;
}

} // namespace Engine
