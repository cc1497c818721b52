#pragma once

#include "base/LString.h"
#include "tests/support/ScratchFolder.h"

#include <cstdio>
#include <string>

// A deterministic HTML-like text of about `bytes` bytes with CR LF line
// ends, as pages written on Windows have them.
inline std::string HtmlSample(size_t bytes) {
    std::string text = "<html>\r\n<head>\r\n<title>Sample</title>\r\n</head>\r\n<body>\r\n";
    char block[512];
    for (unsigned n = 0; text.size() < bytes; ++n) {
        std::snprintf(block, sizeof block,
                      "<div class=\"item\" id=\"n%u\">\r\n"
                      "  <p>Lorem ipsum dolor sit amet, <a href=\"page%u.html\">link %u</a> "
                      "consectetur adipiscing elit, sed do eiusmod tempor.</p>\r\n"
                      "\t<img src=\"images/pic%u.gif\" width=\"120\" height=\"80\" "
                      "alt=\"Picture %u\">\r\n"
                      "</div>\r\n",
                      n, n, n, n, n);
        text += block;
    }
    text += "</body>\r\n</html>\r\n";
    return text;
}

// The 10 MB sample as a file, written once for the whole benchmark program.
inline const LString& SampleFilePath() {
    struct SampleFile {
        ScratchFolder folder;
        LString path;
        SampleFile() {
            folder.Write("sample.html", HtmlSample(10 << 20));
            path = folder.ProgramPath("sample.html");
        }
    };
    static const SampleFile sample;
    return sample.path;
}
