/*
 * Turns one text into alternating Write and NewLine calls: "a\r" gives Write("a"), NewLine() and
 * Write("").
 */
#include "engine/Device.h"

namespace Engine {

void WriteText(Device& device, std::string_view value) {
    for (;;) {
        const size_t cr = value.find('\r');
        device.Write(value.substr(0, cr));
        if (cr == std::string_view::npos)
            return;
        device.NewLine();
        value.remove_prefix(cr + 1);
    }
}

} // namespace Engine
