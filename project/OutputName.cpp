/*
 * Guards where an output file may land, in two stages. The name is first checked as plain text
 * while its path is built; links can be found only on disk, so CheckNoLinkOutside is a separate
 * call made with the finished path.
 */
#include "project/OutputName.h"

#include "base/Errors.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"

#include <string_view>

namespace {

// No file system keeps a longer file name.
constexpr size_t MaxNameLength = 255;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Takes an unsigned char because bytes from 0x80 up would be negative in a signed one and pass for
// control characters.
bool IsRefusedByte(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == ':' || c == '*';
}

} // namespace

bool IsSafeOutputName(const LString& name) {
    const std::string_view text = name.View();
    // A closing separator names a folder, not a file.
    if (text.empty() || IsSeparator(text.front()) || IsSeparator(text.back()))
        return false;
    size_t start = 0;
    // Runs one step past the end so that the last component is checked too: "img\logo.gif" gives
    // "img" at i = 3 and "logo.gif" at i = 12.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && IsRefusedByte(static_cast<unsigned char>(text[i])))
            return false;
        if (i == text.size() || IsSeparator(text[i])) {
            const std::string_view component = text.substr(start, i - start);
            if (component == ".." || component.size() > MaxNameLength)
                return false;
            start = i + 1;
        }
    }
    return true;
}

void CheckOutputName(const LString& name, const LString& source) {
    if (!IsSafeOutputName(name))
        throw Exception(FormatMes(MesName("BadOutputName"), QuotedText(name), QuotedText(source)));
}

LString OutputFilePath(const LString& destFolder, const LString& name, const LString& source) {
    CheckOutputName(name, source);
    LString path = destFolder;
    // LString counts characters from 1, so this reads the last one; the empty test must come
    // first.
    if (path.IsEmpty() || path[path.Length()] != '\\')
        path += '\\';
    return path + name;
}

void CheckNoLinkOutside(const platform::FolderLinks& destFolder, const LString& path,
                        const LString& name, const LString& source) {
    LString link, target;
    if (!destFolder.FindOutside(path, link, target))
        return;
    const LString args[] = {QuotedText(name), QuotedText(source), link, target};
    LString text;
    // If the message cannot be formatted, the link's path alone still goes into the exception.
    if (!FormatInserts(MesName("OutputThroughLink"), args, 4, text))
        text = link;
    throw Exception(text);
}
