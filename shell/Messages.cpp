/*
 * Keeps one table of message texts, filled from a file, and looks entries up by number or by name.
 * A lookup that finds nothing falls back to "Mes#" with the number, or to the name itself.
 */
#include "shell/Messages.h"

#include "engine/Errors.h"
#include "platform/FileSystem.h"
#include "shell/LineStore.h"

namespace {

LineStore& Store() {
    static LineStore store;
    return store;
}

bool loaded = false;

} // namespace

void LoadMessages(const LString& path) {
    LString text;
    // Reading into a local first leaves the current table untouched when EDos is thrown.
    if (!platform::ReadWholeFile(path, text))
        throw EDos(path);
    Store().SetText(text);
    Store().SortByText();
    loaded = true;
}

bool MessagesLoaded() {
    return loaded;
}

LString Mes(int number) {
    LString value = Store().Get(LString(number));
    if (value.IsEmpty()) {
        value = "Mes#";
        value += number;
    }
    return value;
}

LString MesName(const LString& name) {
    // An empty caption or hint stays empty, even if a stray line "=text" exists.
    if (name.IsEmpty())
        return name;
    LString value = Store().Get(name);
    return value.IsEmpty() ? name : value;
}

void UnloadMessages() {
    Store().Clear();
    loaded = false;
}
