#include "project/SourceText.h"

#include "engine/Errors.h"
#include "engine/TextLines.h"
#include "platform/FileSystem.h"
#include "project/Charset.h"

std::vector<LString> ReadSourceLines(const LString& sourcePath, bool html,
                                     const UiHost::OpenDocument* document) {
    if (document)
        return Engine::SplitLines(document->text.View());
    LString text;
    if (!platform::ReadWholeFile(sourcePath, text))
        throw EDos(sourcePath);
    if (html)
        RecodeFromDeclaredCharset(text);
    return Engine::SplitLines(text.View());
}
