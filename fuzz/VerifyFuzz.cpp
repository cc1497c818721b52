// Link rules and pages from anywhere: rules either load or raise an
// Exception; every link found in a page lies inside the page, and reading its
// value never fails.
#include "base/Errors.h"
#include "project/VerifyLinks.h"
#include "project/VerifyPage.h"
#include "project/VerifyRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const LinkAttributes& ShippedRules() {
    static const LinkAttributes rules = LinkAttributes::Parse(
        "A HREF\r\nAREA HREF\r\nLINK HREF\r\nIMG SRC\r\nSCRIPT SRC\r\nFORM ACTION\r\n", "rules");
    return rules;
}

void CheckPage(std::string_view page, const LinkAttributes& rules) {
    PageScan scan;
    ScanPage(page, &rules, scan);
    for (const PageLink& link : scan.Links) {
        if (link.Pos < 1 || link.Len < 1 ||
            static_cast<size_t>(link.Pos - 1 + link.Len) > page.size())
            std::abort();
        const std::string_view value = link.Value.View();
        if (IsExternalLink(value))
            continue;
        const LinkParts parts = SplitLink(value);
        std::string key;
        if (!parts.file.empty() && LinkKey("DOCS\\PAGE.HTML", parts.file, key) && key.empty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Before the first NUL: a rules file; the rest: a page.
    const size_t split = input.find('\0');
    if (split == std::string_view::npos) {
        CheckPage(input, ShippedRules());
        return 0;
    }
    try {
        const LinkAttributes rules =
            LinkAttributes::Parse(LString(input.substr(0, split)), "rules");
        CheckPage(input.substr(split + 1), rules);
    } catch (const Exception&) {
    }
    return 0;
}
