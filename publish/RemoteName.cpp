/*
 * Turns an output file's name into its name on the server. IsSafeOutputName judges the name first,
 * then separators are changed and empty components refused; remoteName is written only on success.
 */
#include "publish/RemoteName.h"

#include "project/OutputName.h"

bool RemoteNameFor(const LString& outputName, LString& remoteName) {
    if (!IsSafeOutputName(outputName))
        return false;
    LString name = outputName;
    for (int i = 0; i < name.Length(); ++i)
        if (name.MutableData()[i] == '\\')
            name.MutableData()[i] = '/';
    // An empty component would name another folder on the server.
    const int count = name.FieldCount('/');
    for (int n = 1; n <= count; ++n)
        if (name.Field('/', n).IsEmpty())
            return false;
    remoteName = name;
    return true;
}
