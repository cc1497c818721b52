/*
 * Checks the parts of the preview server that work without a connection: finding the file for a
 * URL path, adding the reload script, building the error page and choosing a content type.
 * ResolvePath gives back a path or nothing, and sets an HTTP status in both cases. Its fixture
 * builds a site folder with one link that stays inside and one that leads out.
 */
#include "preview/PreviewServer.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ResolvePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("SITE/index.html", "home");
        folder.Write("SITE/sub/page.html", "page");
        folder.Write("SITE/sub/index.html", "sub");
        folder.Write("outside.txt", "secret");
        // This link has a harmless name inside SITE but leads to a file beside it, so the URL's
        // text alone cannot tell that it must be refused.
        std::filesystem::create_symlink(folder.Native("outside.txt"),
                                        folder.Native("SITE/out.txt"));
        std::filesystem::create_symlink(folder.Native("SITE/sub/page.html"),
                                        folder.Native("SITE/inside.html"));
        root = folder.Native("SITE");
    }
    ScratchFolder folder;
    std::string root;
};

TEST_F(ResolvePathTest, FilesAndFoldersInsideAreServed) {
    // A folder stands for its index.html with or without the closing slash, and doubled slashes
    // and single dots drop out.
    const struct {
        const char* url;
        const char* file;
    } cases[] = {
        {"/", "SITE/index.html"},
        {"/index.html", "SITE/index.html"},
        {"/sub/page.html", "SITE/sub/page.html"},
        {"/sub/", "SITE/sub/index.html"},
        {"/sub", "SITE/sub/index.html"},
        {"//sub/./page.html", "SITE/sub/page.html"},
        {"/inside.html", "SITE/sub/page.html"},
    };
    for (const auto& c : cases) {
        int status = 0;
        const auto path = preview::ResolvePath(root, c.url, status);
        ASSERT_TRUE(path) << c.url;
        EXPECT_EQ(status, 200);
        // The result has its links resolved, so /inside.html comes back as the path of
        // sub/page.html.
        EXPECT_EQ(*path, std::filesystem::canonical(folder.Native(c.file)).string()) << c.url;
    }
}

TEST_F(ResolvePathTest, PathsOutsideAreForbiddenAndMissingOnesNotFound) {
    // A path that leads out of the root gives 403, whether by dots, by a backslash taken as a
    // separator or through a link. A path that names nothing gives 404, as do one without a
    // leading slash and one that goes on below a file.
    const struct {
        const char* url;
        int status;
    } cases[] = {
        {"/../outside.txt", 403},  {"/sub/../../outside.txt", 403}, {"/..\\outside.txt", 403},
        {"/out.txt", 403},         {"/missing.html", 404},          {"relative", 404},
        {"/sub/page.html/x", 404},
    };
    for (const auto& c : cases) {
        int status = 0;
        EXPECT_FALSE(preview::ResolvePath(root, c.url, status)) << c.url;
        EXPECT_EQ(status, c.status) << c.url;
    }
}

TEST(PreviewPages, TheScriptGoesBeforeTheLastBodyEnd) {
    const std::string page = preview::WithReloadScript("<p>a</p></BODY></html>", 7);
    const size_t script = page.find("<script>");
    ASSERT_NE(script, std::string::npos);
    EXPECT_EQ(page.substr(0, script), "<p>a</p>");
    EXPECT_NE(page.find("since=7"), std::string::npos);
    // The two end tags are 14 characters long and keep their case, so the script went in before
    // them without changing them.
    EXPECT_EQ(page.substr(page.size() - 14), "</BODY></html>");
    // Without a body end the script is added after the text.
    const std::string bare = preview::WithReloadScript("text", 1);
    EXPECT_EQ(bare.substr(0, 10), "text<scrip");
}

TEST(PreviewPages, TheErrorPageEscapesTheMessage) {
    const std::string page = preview::ErrorPage("a.zmt:3:4: Undefined variable\n W <b>", 2);
    // The angle brackets are escaped while the line break inside the message stays.
    EXPECT_NE(page.find("a.zmt:3:4: Undefined variable\n W &lt;b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

TEST(PreviewPages, ContentTypesByExtension) {
    EXPECT_STREQ(preview::ContentType("a/b.HTML"), "text/html");
    EXPECT_STREQ(preview::ContentType("s.css"), "text/css");
    EXPECT_STREQ(preview::ContentType("x.png"), "image/png");
    EXPECT_STREQ(preview::ContentType("x.svg"), "image/svg+xml");
    // The dot belongs to the folder's name, so the file has no extension and gets the general
    // type.
    EXPECT_STREQ(preview::ContentType("a.b/noext"), "application/octet-stream");
}

} // namespace
