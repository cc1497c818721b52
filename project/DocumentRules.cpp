/*
 * Holds the editor's rules about document names and files: the kind and full path of a name,
 * whether a file can be opened as text, and whether it changed on disk. It also stores the reopen
 * list in the configuration and turns start requests and hand-over messages into paths.
 * StartRequest pairs with SplitStartRequest and HandOverMessage with ParseHandOverMessage, so the
 * two sides of a pair must change together.
 */
#include "project/DocumentRules.h"

#include "base/CodePage.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "project/CurrentProject.h"

#include "common/MessageFormat.h"

#include <cstring>

namespace {

std::string_view ExtensionOf(const LString& path) {
    const std::string_view name = platform::ExtractName(path).View();
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool ExtensionIs(const LString& path, const char* extension) {
    const LString name = platform::ExtractName(path);
    const size_t dot = name.View().rfind('.');
    return dot != std::string_view::npos && EqualNoCase(name.View().substr(dot + 1), extension);
}

LString UpperCased(const LString& text) {
    return text.UpperCase();
}

} // namespace

DocumentKind DocumentKindOf(const LString& path) {
    if (IsHTMLFile(path))
        return DocumentKind::Html;
    if (ExtensionIs(path, "ZMT"))
        return DocumentKind::Zimra;
    if (ExtensionIs(path, "RM"))
        return DocumentKind::Module;
    if (ExtensionIs(path, "CSS"))
        return DocumentKind::Css;
    // An unknown or missing extension counts as text; whether the content is text is for
    // LooksLikeText to judge.
    return DocumentKind::Text;
}

bool LooksLikeText(std::string_view bytes) {
    // Only the first TextProbeLength bytes are searched, so a later zero byte goes unnoticed and
    // an empty file passes. Latin text in UTF-16 fails, as every other byte of it is zero.
    const std::string_view probe = bytes.substr(0, std::min(bytes.size(), TextProbeLength));
    return probe.find('\0') == std::string_view::npos;
}

LString ShownNativePath(const LString& path) {
    return LString(CodePage::Current().FromUtf8(platform::NativePath(path)));
}

void CheckRegularFile(const LString& path) {
    platform::FileInfo info;
    // A path that cannot be examined passes, so a file that does not exist is no error here.
    if (!platform::Stat(path, info))
        return;
    if (info.isFolder)
        throw Exception(FormatMes(MesName("NotAFileFolder"), ShownNativePath(path)));
    if (!info.isRegular)
        throw Exception(FormatMes(MesName("NotAFile"), ShownNativePath(path)));
}

Exception NotTextError(const LString& path) {
    return Exception(FormatMes(MesName("NotText"), ShownNativePath(path)));
}

bool IsUntitledRequest(const LString& path) {
    // "*.css" is such a request and gives the extension "css"; "*." alone also counts and gives an
    // empty one.
    return path.Length() >= 2 && path.View().starts_with("*.");
}

LString UntitledExtension(const LString& path) {
    return IsUntitledRequest(path) ? LString(path.View().substr(2)) : LString();
}

LString UntitledFilter(const LString& extension) {
    const bool html = EqualNoCase(extension.View(), "HTM") || EqualNoCase(extension.View(), "HTML");
    const LString description =
        html ? MesName("HTMLFiles") : UpperCased(extension) + " " + MesName("files");
    // The part before the bar is the shown text, the part after it the pattern. For "css" the
    // result ends in " (*.css)|*.css"; HTM and HTML share a description but keep their own
    // patterns.
    return description + " (*." + extension + ")|*." + extension;
}

LString DocumentFolder(const LString& name) {
    if (!name.IsEmpty() && name.View()[0] == '%' && !LibraryFolder().IsEmpty())
        return LibraryFolder();
    return Project::GetFolder();
}

LString DocumentPath(const LString& name) {
    if (name.IsEmpty())
        return name;
    // The percent sign stands for the library folder and is dropped: "%menu.rm" is menu.rm in that
    // folder. With no library folder set, the sign stays and the name is resolved like any other.
    if (name.View()[0] == '%' && !LibraryFolder().IsEmpty())
        return platform::JoinPath(LibraryFolder(), LString(name.View().substr(1)));
    if (platform::IsAbsoluteProgramPath(name))
        return platform::AbsoluteProgramPath(name);
    return AbsolutePath(name, Project::GetFolder());
}

bool SameDocument(const LString& a, const LString& b) {
    // Both names are made full paths first, so a relative name and the full path of the same file
    // match.
    return EqualNoCase(DocumentPath(a).View(), DocumentPath(b).View());
}

// Each result but Unchanged also updates `state`, so one event is reported once and the next call
// compares with the new situation. A folder in the file's place counts as a missing file.
FileCheck CheckDocumentFile(const LString& path, DocumentFileState& state) {
    platform::FileInfo info;
    if (!platform::Stat(path, info) || info.isFolder) {
        if (state.missing)
            return FileCheck::Unchanged;
        state.missing = true;
        return FileCheck::Vanished;
    }
    if (state.missing) {
        state.missing = false;
        // Without the new time the next call would report the same reappearance again as a change.
        state.known = info.writeTime;
        return FileCheck::Reappeared;
    }
    // A different time is enough: a file replaced by an older copy has changed too.
    if (info.writeTime == state.known)
        return FileCheck::Unchanged;
    state.known = info.writeTime;
    return FileCheck::Changed;
}

// ---------------------------------------------------------------- reopen list

void ReopenList::Load() {
    FItems.clear();
    for (int i = 0; i < Capacity; ++i) {
        const LString value = GetConfig(LString("RE") + LString(i));
        // The list ends at the first empty key: with RE0 and RE2 set but RE1 empty, only RE0 is
        // loaded.
        if (value.IsEmpty())
            break;
        FItems.push_back(value);
    }
}

void ReopenList::Add(const LString& path) {
    bool found = false;
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (*it == path) {
            FItems.erase(it);
            found = true;
            break;
        }
    // The oldest path is at the front, the newest at the end. A path already listed was taken out
    // above and only moves to the end; a new one on a full list pushes out the oldest.
    if (!found && static_cast<int>(FItems.size()) >= Capacity)
        FItems.erase(FItems.begin());
    FItems.push_back(path);
    // Blanks the stored keys up to the first empty one, even beyond Capacity, so that no old item
    // remains in that row behind the new list.
    for (int i = 0;; ++i) {
        const LString key = LString("RE") + LString(i);
        if (GetConfig(key).IsEmpty())
            break;
        SetConfig(key, LString());
    }
    for (size_t i = 0; i < FItems.size(); ++i)
        SetConfig(LString("RE") + LString(static_cast<int>(i)), FItems[i]);
    SaveConfig();
}

LString ReopenList::Caption(int k) const {
    return LString("&") + LString(k) + " " + Shorten(ItemFor(k));
}

LString ReopenList::Shorten(const LString& path, int limit) {
    const std::string_view text = path.View();
    const int length = static_cast<int>(text.size());
    if (length <= limit)
        return path;
    // Without a folder there is only an end to cut off. The limit must be at least 3, since limit
    // - 3 becomes an unsigned length.
    const size_t lastSlash = text.rfind('\\');
    if (lastSlash == std::string_view::npos)
        return LString(text.substr(0, static_cast<size_t>(limit - 3))) + "...";
    const std::string_view name = text.substr(lastSlash + 1);
    const int nameLength = static_cast<int>(name.size());
    // The 6 is the room for "\...\" and the backslash before the name. With limit 20, a name of 15
    // characters is given alone, and one of 25 as its first 17 and "...".
    if (limit - 6 < nameLength) {
        if (nameLength <= limit)
            return LString(name);
        return LString(name.substr(0, static_cast<size_t>(limit - 3))) + "...";
    }
    const std::string_view folder = text.substr(0, lastSlash);
    // With limit 28, "C:\alpha\beta\gamma\delta\page.zmt" has a folder of 25 characters, split
    // after 12. Trimming to whole components leaves "C:\alpha" and "gamma\delta", a total of 8 +
    // 11 + 8 + 6 = 33. The longer right half then loses "gamma", and the total of 27 fits:
    // "C:\alpha\...\delta\page.zmt".
    const size_t half = folder.size() / 2;
    std::string_view left = folder.substr(0, half);
    std::string_view right = folder.substr(half);
    // The left half loses its last, partial component, the right half its
    // first one.
    const size_t leftCut = left.rfind('\\');
    left = leftCut == std::string_view::npos ? std::string_view() : left.substr(0, leftCut);
    const size_t rightCut = right.find('\\');
    right = rightCut == std::string_view::npos ? std::string_view() : right.substr(rightCut + 1);
    for (;;) {
        const int total =
            static_cast<int>(left.size()) + static_cast<int>(right.size()) + nameLength + 6;
        if (total <= limit || (left.empty() && right.empty())) {
            // Without a left half the dots go as well: the result is the right half and the name,
            // or the name alone, which is known to fit.
            if (left.empty()) {
                if (right.empty())
                    return LString(name);
                return LString(right) + "\\" + LString(name);
            }
            LString result = LString(left) + "\\...\\" + LString(right);
            if (!right.empty())
                result += "\\";
            return result + LString(name);
        }
        // The longer half gives up the component nearest the middle, the right one on a tie. Each
        // pass shortens a half, so the loop ends.
        if (right.size() >= left.size()) {
            const size_t cut = right.find('\\');
            right = cut == std::string_view::npos ? std::string_view() : right.substr(cut + 1);
        } else {
            const size_t cut = left.rfind('\\');
            left = cut == std::string_view::npos ? std::string_view() : left.substr(0, cut);
        }
    }
}

// ------------------------------------------------------------ start-up request

LString StartRequest(const LString& path, const LString& startFolder) {
    // A Windows file name cannot contain "*", so the first star in a request marks where the path
    // ends.
    return path + "*" + startFolder;
}

void SplitStartRequest(const LString& request, LString& path, LString& startFolder) {
    const size_t star = request.View().find('*');
    if (star == std::string_view::npos) {
        path = request;
        startFolder = LString();
        return;
    }
    path = LString(request.View().substr(0, star));
    startFolder = LString(request.View().substr(star + 1));
}

LString StartPathFromArgument(const LString& argument, const LString& startFolder) {
    LString path = argument.Trim();
    // A lone "*" is what StartRequest makes of two empty texts, so it names nothing to open.
    if (path.IsEmpty() || path == "*")
        return LString();
    if (!platform::IsAbsoluteProgramPath(path))
        path = AbsolutePath(path, startFolder);
    path = RealCasePath(path);
    // Added last, so RealCasePath sees the name as it was typed. "site" becomes "site.ZMP", while
    // a name with any dot in it is kept.
    if (platform::ExtractName(path).View().find('.') == std::string_view::npos)
        path += ".ZMP";
    return path;
}

// --------------------------------------------------------------------- hand-over

LString HandOverMessage(const LString& fullPath) {
    return LString("OPEN ") + platform::ExtractFolder(fullPath) +
           (platform::ExtractFolder(fullPath).View().ends_with('\\') ? "" : "\\") + " " +
           platform::ExtractName(fullPath) + "\n";
}

bool ParseHandOverMessage(std::string_view message, LString& fullPath) {
    if (message.ends_with('\n'))
        message.remove_suffix(1);
    if (!message.starts_with("OPEN "))
        return false;
    message.remove_prefix(5);
    // The last backslash divides folder and name, so spaces in either do no harm. The length test
    // comes before the look at the next character, and `fullPath` is set only when the whole
    // message fits the form.
    const size_t slash = message.rfind('\\');
    if (slash == std::string_view::npos || slash + 1 >= message.size() ||
        message[slash + 1] != ' ' || message[0] != '\\')
        return false;
    const std::string_view name = message.substr(slash + 2);
    if (name.empty() || name.find('\n') != std::string_view::npos)
        return false;
    fullPath = LString(message.substr(0, slash + 1)) + LString(name);
    return true;
}

bool IsHandedOver(const LString& path) {
    return !path.IsEmpty() && !EqualNoCase(ExtensionOf(path), "ZMP");
}
