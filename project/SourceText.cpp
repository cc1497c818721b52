/*
 * Takes an open document's text as it stands, or reads the file and, for HTML, recodes it before
 * splitting, so the lines are already in the program's set.
 */
#include "project/SourceText.h"

#include "base/Errors.h"
#include "base/TextLines.h"
#include "html/Charset.h"
#include "platform/FileSystem.h"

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
