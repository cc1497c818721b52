// Pages the verification must survive: broken markup, huge and binary files.
#include "tests/verify/VerifyFixture.h"

#include "base/Errors.h"

#include <random>
#include <string>
#include <vector>

namespace {

TEST_F(VerifyTest, AnUnclosedTagEndsTheScanOfItsPage) {
    // The second tag never gets its ">", so its link is dropped, while the finding made before it
    // stays.
    site.Write("index.html", "<a href=\"gone1.html\"></a>\n<a href=\"gone2.html\"");
    OpenProject({"index.html*index.html**0"});
    EXPECT_EQ(Verify(), (std::vector<std::string>{"index.html 0:3+17 file gone1.html",
                                                  "unreferenced index.html (index.html)"}));
}

TEST_F(VerifyTest, AnUnclosedQuoteEndsTheScanOfItsPage) {
    // No later quote closes the one before gone2.html, so it swallows the rest of the page,
    // including the well-formed link to gone3.html.
    site.Write("index.html", "<a href=\"gone1.html\"></a>\n<a href=\"gone2.html>x</a>\n"
                             "<a href=gone3.html>y</a>\n");
    OpenProject({"index.html*index.html**0"});
    EXPECT_EQ(Verify(), (std::vector<std::string>{"index.html 0:3+17 file gone1.html",
                                                  "unreferenced index.html (index.html)"}));
}

TEST_F(VerifyTest, AttributesWithoutValuesAreLinksToNothing) {
    // The lengths show what is selected: "href" is 4, "href= " with its blank is 6 and HREF="" is
    // 7. In the last tag the bare name does not take href as its value, so that link counts and
    // index.html is referenced.
    site.Write("index.html", "<a href></a><a href= ></a><a HREF=\"\"></a><a name href=index.html>");
    OpenProject({"index.html*index.html**0"});
    EXPECT_EQ(Verify(),
              (std::vector<std::string>{"index.html 0:3+4 anchor ", "index.html 0:15+6 anchor ",
                                        "index.html 0:29+7 anchor "}));
}

TEST_F(VerifyTest, AHugePageIsCheckedToItsEnd) {
    std::string page;
    const std::string line = "<p class=\"row\">text <a href=\"index.html#top\">top</a></p>\r\n";
    page.reserve(line.size() * 400000 + 100);
    page += "<a name=\"top\"></a>\r\n";
    for (int i = 0; i < 400000; ++i)
        page += line;
    page += "<a href=\"gone.html\">the end</a>";
    site.Write("index.html", page);
    OpenProject({"index.html*index.html**0"});
    EXPECT_EQ(Verify(), std::vector<std::string>{"index.html 400001:3+16 file gone.html"});
}

TEST_F(VerifyTest, BinaryFilesListedAsHtmlAreReadWithoutHarm) {
    // The fixed seed gives the same bytes in every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::string bytes(200000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        // Plenty of tag starts, quotes and attribute signs among the noise.
        for (size_t i = 0; i < bytes.size(); i += 97)
            bytes[i] = "<>\"= #\n"[random() % 7];
        site.Write("data.html", bytes);
        OpenProject({"data.html*data.html**0"});
        EXPECT_NO_THROW(Verify(Rules("A HREF\r\nIMG SRC\r\nA NAME\r\n"))) << round;
        // Each round opens a project of its own, so the last one is closed first.
        CloseCurrentProject();
    }
}

TEST_F(VerifyTest, AFolderListedAsAPageIsAnOperatingSystemError) {
    // Writing a file below it makes folder.html a folder, which can be listed but not read as a
    // page.
    site.Write("folder.html/inside.txt", "x");
    OpenProject({"folder.html*folder.html**0"});
    EXPECT_THROW(Verify(), EDos);
}

} // namespace
