/*
 * Checks the filter strings for file dialogs, which join message texts with masks from the
 * configuration. The tests load the messages and write the configuration first, then call
 * LoadConfig, after which the filters can be read. An entry has the form "description (masks with
 * commas)|masks with semicolons", and a further '|' parts it from the next entry.
 */
#include "common/FileFilters.h"
#include "common/Config.h"
#include "tests/common/ProgramFolder.h"

#include <gtest/gtest.h>

namespace {

const char* const Messages = "FilterTXT=Text files\r\nFilterHTML=HTML files\r\n"
                             "FilterZMT=Zimra sources\r\nFilterRM=Zimra modules\r\n"
                             "FilterCSS=Style sheets\r\nFilterImages=Images\r\n"
                             "FilterAll=All files\r\n";

TEST(FileFiltersTest, FiltersFollowTheConfiguredMasks) {
    ProgramFolder program;
    program.LoadMessageFile(Messages);
    // Just two masks are set. The HTML, source, module and style sheet masks expected below are
    // defaults.
    program.WriteConfig("FilterText=*.txt;*.log\r\nFilterImages=*.gif;*.png\r\n");
    LoadConfig();
    EXPECT_EQ(TextFilter(), "Text files (*.txt,*.log)|*.txt;*.log");
    EXPECT_EQ(HTMLFilter(), "HTML files (*.htm,*.html,*.php,*.php3,*.shtml)|"
                            "*.htm;*.html;*.php;*.php3;*.shtml");
    EXPECT_EQ(SourceFilter(), "HTML files (*.htm,*.html,*.php,*.php3,*.shtml)|"
                              "*.htm;*.html;*.php;*.php3;*.shtml|"
                              "Zimra sources (*.zmt)|*.zmt|Zimra modules (*.rm)|*.rm|"
                              "Text files (*.txt,*.log)|*.txt;*.log|"
                              "Style sheets (*.css)|*.css|"
                              "Images (*.gif,*.png)|*.gif;*.png|All files (*.*)|*.*");
    const LString first = SourceFilter();
    // Building again must replace the old text; if it appended, the entries would appear twice.
    BuildFileFilters();
    EXPECT_EQ(SourceFilter(), first);
}

TEST(FileFiltersTest, DefaultsAndMissingDescriptions) {
    ProgramFolder program;
    // Without messages, the key itself, such as FilterTXT, serves as the description.
    program.LoadMessageFile("");
    program.WriteConfig("");
    LoadConfig();
    EXPECT_EQ(TextFilter(), "FilterTXT (*.txt,*.pl,*.java,*.ja,*.js,*.cgi)|"
                            "*.txt;*.pl;*.java;*.ja;*.js;*.cgi");
    // Pos gives 0 when the text is absent, so this looks for the last two entries within the
    // longer filter.
    EXPECT_NE(SourceFilter().Pos("FilterImages (*.bmp,*.gif,*.jpg,*.jpeg,*.png)|"
                                 "*.bmp;*.gif;*.jpg;*.jpeg;*.png|FilterAll (*.*)|*.*"),
              0);
}

} // namespace
