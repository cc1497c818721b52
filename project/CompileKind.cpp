/*
 * Sorts a project file by its name alone into the way the compile treats it, and picks the
 * progress message for that way. HTML types are recognized by a shared helper, the other kinds by
 * the text after the last dot.
 */
#include "project/CompileKind.h"

#include "base/CodePage.h"
#include "common/PathHelpers.h"
#include "platform/FileSystem.h"

#include <string_view>

namespace {

constexpr int MesCopying = 66;
constexpr int MesCompiling = 67;

// The text after the last "." of the file name; empty without one.
std::string_view ExtensionOf(std::string_view name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

} // namespace

CompileKind CompileKindOf(const LString& path) {
    // The folder part goes first, so that a dot in a folder name is not taken for an extension:
    // "lib.rm\readme" is Other, not Module.
    const LString name = platform::ExtractName(path);
    if (IsHTMLFile(name))
        return CompileKind::Html;
    const std::string_view extension = ExtensionOf(name.View());
    if (EqualNoCase(extension, "ZMT"))
        return CompileKind::MacroSource;
    if (EqualNoCase(extension, "CSS") || EqualNoCase(extension, "TXT"))
        return CompileKind::Text;
    if (EqualNoCase(extension, "RM"))
        return CompileKind::Module;
    return CompileKind::Other;
}

int CompileKindMessage(CompileKind kind) {
    return kind == CompileKind::MacroSource || kind == CompileKind::Module ? MesCompiling
                                                                           : MesCopying;
}
