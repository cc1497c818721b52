/*
 * Compiled lines are joined into one byte string, which can be compared with the file on disk and
 * handed to a save queue; copied files go through the same queue. A save may fail after its call
 * has returned, so the error can surface at a later write or copy, or in FinishOutputFiles, which
 * therefore has to come last.
 */
#include "project/OutputWriter.h"

#include "base/Errors.h"
#include "common/FileHelpers.h"
#include "html/Charset.h"
#include "platform/FileSystem.h"
#include "platform/SaveQueue.h"

#include <cstdint>

namespace {

// Cuts the next line off the front of `text`; false at its end. A last line
// without a line end counts, an empty text has no lines.
bool TakeLine(std::string_view& text, std::string_view& line) {
    if (text.empty())
        return false;
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        line = text;
        text = std::string_view();
        return true;
    }
    line = text.substr(0, end);
    // CR LF is passed over as one line end, a lone CR or LF as one byte, so "a\r\n\r\nb" gives
    // "a", an empty line and "b".
    const size_t next =
        text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
    text.remove_prefix(next);
    return true;
}

} // namespace

std::string_view LineEndOf(int saveStyle) {
    switch (saveStyle) {
    case 1:
        return "\n";
    case 2:
        return "\r";
    default:
        return "\r\n";
    }
}

LString OutputBytes(const std::vector<LString>& lines, int saveStyle, bool html) {
    const std::string_view lineEnd = LineEndOf(saveStyle);
    // Counts a line end for every line, one more than is written: "a" and "b" with LF reserve 4
    // bytes and fill 3. The wide type keeps the sum from overflowing; a total too large for an int
    // only skips the reservation.
    long long size = 0;
    for (const LString& line : lines)
        size += line.Length() + static_cast<long long>(lineEnd.size());
    LString bytes;
    if (size < INT32_MAX)
        bytes.Reserve(static_cast<int>(size));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += lineEnd;
        bytes += lines[i];
    }
    if (html)
        RecodeToDeclaredCharset(bytes);
    return bytes;
}

bool FileHoldsSameLines(const LString& path, std::string_view bytes) {
    LString existing;
    if (!platform::ReadWholeFile(path, existing))
        return false;
    std::string_view old = existing.View();
    std::string_view fresh = bytes;
    std::string_view a, b;
    // Both texts advance one line per round, and they match only if they run out in the same
    // round. "a" and "a\r\n" count as equal, since a closing line end adds no line.
    for (;;) {
        const bool moreOld = TakeLine(old, a);
        const bool moreFresh = TakeLine(fresh, b);
        if (moreOld != moreFresh)
            return false;
        if (!moreOld)
            return true;
        if (a != b)
            return false;
    }
}

void CreateOutputFolders(const LString& path) {
    MakePath(platform::ExtractFolder(platform::AbsoluteProgramPath(path)));
}

void WriteOutputFile(platform::SaveQueue& saves, const LString& path, std::string_view bytes) {
    if (!saves.WriteFile(path, bytes))
        throw EDos(platform::LastError(), saves.FailedPath());
}

void CopyOutputFile(platform::SaveQueue& saves, const LString& source, const LString& path) {
    platform::FileInfo info;
    // The lookup only tests that the source can be reached, so a missing one is reported under its
    // own name before anything is queued.
    if (!platform::Stat(source, info))
        throw EDos(platform::LastError(), source);
    if (!saves.CopyFile(source, path))
        throw EDos(platform::LastError(), saves.FailedPath());
}

void FinishOutputFiles(platform::SaveQueue& saves) {
    if (!saves.Finish())
        throw EDos(platform::LastError(), saves.FailedPath());
}
