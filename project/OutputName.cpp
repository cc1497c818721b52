#include "project/OutputName.h"

#include "base/Errors.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"

#include <string_view>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsRefusedByte(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == ':' || c == '*';
}

} // namespace

bool IsSafeOutputName(const LString& name) {
    const std::string_view text = name.View();
    if (text.empty() || IsSeparator(text.front()))
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && IsRefusedByte(static_cast<unsigned char>(text[i])))
            return false;
        if (i == text.size() || IsSeparator(text[i])) {
            if (text.substr(start, i - start) == "..")
                return false;
            start = i + 1;
        }
    }
    return true;
}

void CheckOutputName(const LString& name, const LString& source) {
    if (!IsSafeOutputName(name))
        throw Exception(FormatMes(MesName("BadOutputName"), name, source));
}

LString OutputFilePath(const LString& destFolder, const LString& name, const LString& source) {
    CheckOutputName(name, source);
    LString path = destFolder;
    if (path.IsEmpty() || path[path.Length()] != '\\')
        path += '\\';
    return path + name;
}
