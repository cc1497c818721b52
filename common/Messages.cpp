#include "common/Messages.h"

#include "base/Errors.h"
#include "common/LineStore.h"
#include "platform/FileSystem.h"

namespace {

LineStore& Store() {
    static LineStore store;
    return store;
}

bool loaded = false;

} // namespace

void LoadMessages(const LString& path) {
    LString text;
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

namespace {

// Engine errors take their texts from the message store.
const bool messageSourceInstalled = (SetMessageSource(&Mes), true);

} // namespace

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
