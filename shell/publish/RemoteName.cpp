/*
 * Turns an output name into a slash-separated relative name, or refuses it and leaves remoteName
 * as it was.
 */
#include "shell/publish/RemoteName.h"

bool RemoteNameFor(const LString& outputName, LString& remoteName) {
    LString name = outputName;
    for (int i = 0; i < name.Length(); ++i)
        if (name.MutableData()[i] == '\\')
            name.MutableData()[i] = '/';
    if (name.IsEmpty() || name[1] == '/')
        return false;
    for (const char ch : name.View()) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127 || c == ':' || c == '*')
            return false;
    }
    const int count = name.FieldCount('/');
    for (int n = 1; n <= count; ++n) {
        // The whole name is refused if one part is empty or "..", so "a\..\b" fails once it has
        // become "a/../b".
        const LString part = name.Field('/', n);
        if (part.IsEmpty() || part == "..")
            return false;
    }
    remoteName = name;
    return true;
}
