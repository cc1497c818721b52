/*
 * Opens files as named devices. ReadOpenItem parses one item into an OpenItem, three helpers turn
 * its mode, access and sharing letters into platform values, and CommandOpen builds the DeviceFile
 * and hands it to Devices. Items are handled one by one, so those before a failing item have
 * already been added.
 */
#include "engine/Commands.h"

#include "engine/DeviceFile.h"
#include "engine/Expression.h"
#include "engine/ProjectAccess.h"
#include "platform/FileSystem.h"

namespace Engine {
namespace {

// The optional fields after `path:device`, in their order.
enum Field { Mode, AccessField, Sharing, LineEnd, CharacterSet, FieldCount };

struct OpenItem {
    LString path;
    LString device;
    LString fields[FieldCount];
    // Tells an omitted field from one whose expression gives an empty text; AccessOf and the
    // line-end default depend on it.
    bool given[FieldCount] = {};
    int lineEnd = 0;
};

// A field is empty when the next `:`, the end of the item (`,` or a space)
// or the end of the line follows at once.
bool FieldIsEmpty(const Interpreter& in) {
    return in.AtEnd() || in.NextIs(':') || in.NextIs(',') || in.NextIs(' ');
}

OpenItem ReadOpenItem(Interpreter& in) {
    OpenItem item;
    item.path = EvaluateExpression(in);
    if (!in.NextIs(':'))
        in.RaiseSyntax();
    in.Skip();
    item.device = EvaluateExpression(in);
    // With `path:device::"R"` the mode is empty and stays not given, and the access becomes R. A
    // colon after the fifth field is left unread, and ReadSeparator raises a syntax error on it.
    for (int field = 0; field < FieldCount && in.NextIs(':'); ++field) {
        in.Skip();
        if (FieldIsEmpty(in))
            continue;
        item.given[field] = true;
        if (field == LineEnd)
            item.lineEnd = EvaluateInteger(in);
        else if (field == CharacterSet)
            item.fields[field] = EvaluateExpression(in);
        else
            item.fields[field] = EvaluateExpression(in).UpperCase();
    }
    return item;
}

platform::Creation CreationOf(char mode) {
    switch (mode) {
    case 'A':
        return platform::Creation::OpenOrCreate;
    case 'N':
        return platform::Creation::CreateNew;
    case 'T':
        return platform::Creation::TruncateExisting;
    case 'W':
        return platform::Creation::CreateOrTruncate;
    // Reached for an omitted mode (0) and for unlisted letters.
    default:
        return platform::Creation::OpenExisting;
    }
}

int AccessOf(const OpenItem& item, char mode) {
    // A given access replaces the mode's default entirely: mode W with access R yields read access
    // only. Letters other than R and W are ignored, so an empty text yields 0.
    if (!item.given[AccessField]) {
        switch (mode) {
        case 'N':
        case 'W':
        case 'T':
            return platform::AccessWrite;
        case 'A':
            return platform::AccessRead | platform::AccessWrite;
        default:
            return platform::AccessRead;
        }
    }
    int access = 0;
    for (const char c : item.fields[AccessField].View()) {
        if (c == 'R')
            access |= platform::AccessRead;
        else if (c == 'W')
            access |= platform::AccessWrite;
    }
    return access;
}

// An omitted field is an empty text, which leaves ShareNone.
int SharingOf(const OpenItem& item) {
    int share = platform::ShareNone;
    for (const char c : item.fields[Sharing].View()) {
        if (c == 'D')
            share |= platform::ShareDelete;
        else if (c == 'R')
            share |= platform::ShareRead;
        else if (c == 'W')
            share |= platform::ShareWrite;
    }
    return share;
}

} // namespace

// O: `path:device[:mode[:access[:sharing[:line end[:character set]]]]]`,
// separated by `,`: opens each file as a device of that name (not made
// current; U selects it). Relative paths are in the project folder.
CommandResult CommandOpen(Interpreter& in) {
    for (;;) {
        const OpenItem item = ReadOpenItem(in);
        const LString& modeText = item.fields[Mode];
        const char mode = modeText.IsEmpty() ? 0 : modeText.Data()[0];
        // Checked before the DeviceFile is built, so a name in use raises before a mode such as T
        // or W is applied to the file.
        if (in.Devices.Find(item.device.View()))
            in.Raise(ErrDeviceInUse, item.device);
        // Set for each item after its expressions have been evaluated, and not put back
        // afterwards.
        if (!platform::SetCurrentFolder(Engine::Project().Folder()))
            in.Raise(ErrSystem);
        auto device = std::make_unique<DeviceFile>(item.path, AccessOf(item, mode),
                                                   CreationOf(mode), SharingOf(item));
        device->SetLineEnd(item.given[LineEnd] ? item.lineEnd : Engine::Project().SaveStyle());
        device->SetCharacterSet(item.fields[CharacterSet]);
        in.Devices.Add(item.device, std::move(device));
        // Next also serves at the end of the text: the following Step finds nothing left and gives
        // EndOfLine.
        if (ReadSeparator(in) != Separator::Comma)
            return Next;
    }
}

} // namespace Engine
