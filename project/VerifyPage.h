#pragma once

#include "base/LString.h"

#include <string>
#include <string_view>
#include <vector>

class LinkAttributes;

// One link attribute of a page.
struct PageLink {
    int Pos = 0;   // 1-based position of the attribute's name
    int Len = 0;   // the attribute with its value
    LString Value; // as the browser reads it (LinkValue)
};

// What verification needs of a page: its link attributes in text order and
// its anchors (the NAME values of A tags and the id values of every tag,
// without quotes, upper-cased).
struct PageScan {
    std::vector<PageLink> Links;
    std::vector<std::string> Anchors;

    void Clear() {
        Links.clear();
        Anchors.clear();
    }
};

// Reads the tags of `text` in order (stopping where no complete tag follows,
// as the tag reader does). Without `rules` only the anchors are collected.
void ScanPage(std::string_view text, const LinkAttributes* rules, PageScan& scan);
