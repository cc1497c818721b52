// Loading and saving the editor's text.
#include "editor/EditorCore.h"

#include "base/Errors.h"

#include <climits>

namespace editor {
namespace {

// The longest text the editor holds (its positions are 32-bit).
constexpr int64_t MaxTextLength = INT_MAX - 64;

// The reported size only rejects oversized files early and reserves memory. The loop reads on
// until a read returns 0 bytes, so a file that grows or shrinks meanwhile is still taken as it
// really is.
LString ReadAll(platform::File& file, const LString& path) {
    const int64_t size = file.Size();
    if (size < 0)
        throw EDos(path);
    if (size > MaxTextLength)
        throw EDos(platform::ErrorNotEnoughMemory, path);
    LString bytes;
    bytes.Reserve(static_cast<int>(size));
    char buffer[65536];
    for (;;) {
        const long n = file.Read(buffer, sizeof buffer);
        if (n < 0)
            throw EDos(path);
        if (n == 0)
            break;
        // Checked before each append and summed in 64 bits, because an int sum could overflow just
        // where the limit matters.
        if (bytes.Length() + static_cast<int64_t>(n) > MaxTextLength)
            throw EDos(platform::ErrorNotEnoughMemory, path);
        bytes.Append(buffer, static_cast<int>(n));
    }
    return bytes;
}

} // namespace

platform::FileTime EditorCore::LoadFromFile(const LString& path) {
    LString bytes;
    const platform::FileTime time = ReadFile(path, bytes);
    LoadText(std::move(bytes));
    return time;
}

platform::FileTime EditorCore::ReadFile(const LString& path, LString& bytes) {
    platform::File file;
    if (!file.OpenForReading(path))
        throw EDos(path);
    platform::FileTime time;
    // The time is taken before the bytes: a write that lands during the read then leaves the file
    // with a newer time than the one returned.
    if (!platform::GetWriteTime(file.Fd(), time))
        throw EDos(path);
    bytes = ReadAll(file, path);
    file.Close();
    return time;
}

// The view, selection and undo state are reset before the hooks run, since old offsets may lie
// beyond the new text. Highlighting is built before the paint so that the first picture has its
// attributes.
void EditorCore::LoadText(LString bytes) {
    LineEndCounts counts;
    const int breaks = NormaliseLoadedText(bytes, &counts);
    FBuffer.Assign(std::move(bytes), breaks, FDefAttr);
    FLineRows.Clear();
    FLoadedLineEnds = PredominantStyle(counts);

    FTopRowPos = 0;
    FTopLine = 0;
    FLeftCol = 0;
    FMaxLineLength = 0;
    SelStart = 0;
    SelLength = 0;
    FCaretCol = -1;
    FCaretAtRowEnd = false;
    StopSelecting();
    FLayoutValid = false;
    ClearUndo();
    FUndo.MarkSaved();

    AfterLoad();
    CallHL_Build();
    PaintText(true);
    DoCaretPosChange();
}

platform::FileTime EditorCore::SaveToFile(const LString& path, platform::Backup backup) {
    // OnSave may change the current folder, which would send a relative path elsewhere, so the
    // folder is remembered and put back before writing.
    const LString folder = platform::CurrentFolder();
    if (OnSave)
        OnSave();
    if (!platform::SetCurrentFolder(folder))
        throw EDos(folder);
    BeforeSave();
    const std::string bytes = EncodeText(FBuffer.Text(), FSaveStyle, FCharTable);
    if (!platform::WriteFileAtomic(path, bytes, backup))
        throw EDos(path);
    platform::FileInfo info;
    const platform::FileTime time = platform::Stat(path, info) ? info.writeTime : platform::Now();
    // Reached only once the write has succeeded. Splitting first keeps later typing out of the
    // undo record that ends at the saved state.
    UndoSplit();
    FUndo.MarkSaved();
    return time;
}

} // namespace editor
