// Stands in for the compile process until it exists: publishing must not
// upload a site that was not made, so it fails clearly.
#include "app/MakeForPublish.h"

#include "platform/CodePage.h"
#include "shell/Messages.h"

#include <cstdio>

bool MakeProjectForPublish(bool make) {
    const std::string text =
        platform::CodePage::Current().ToUtf8(MesName("PublishMakeUnavailable").View());
    std::fprintf(stderr, "zimra: %s\n", text.c_str());
    return false;
}
