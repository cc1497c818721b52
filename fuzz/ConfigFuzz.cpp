// Configuration and message files and message texts from anywhere.
#include "common/LineStore.h"
#include "common/MessageFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LString bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    LineStore store;
    store.SetText(bytes);
    store.Get("MesFile");
    store.Set("TabSize", "4");
    // The key is cut from the first 8 bytes and the value from the 16 after them, so arbitrary
    // bytes reach both.
    store.Set(bytes.SubString(1, 8), bytes.SubString(9, 16));
    store.Text();
    // Lookups run before and after sorting, to meet the lines in either order.
    store.SortByText();
    store.Get("52");
    store.Get(bytes.SubString(1, 4));

    const LString args[] = {"one", bytes.SubString(1, 3)};
    LString result;
    FormatInserts(bytes, args, 2, result);
    return 0;
}
