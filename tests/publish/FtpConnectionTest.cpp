/*
 * Checks how an FTP connection record, one string of separated fields, is parsed into FTP_Params,
 * written back and range checked. Record() joins a list of fields into such a string,
 * ParseFtpRecord turns it into parameters, and several tests pass those through FormatFtpRecord to
 * compare the text or parse it again. A field is known only by its position, counted from 1, so
 * moving one breaks records already written. The tests share no state and can run in any order.
 */
#include "publish/FtpConnection.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the separator between fields but not after the last, so a list of n fields gives n fields
// and an empty string in the list stays an empty field. {"", "more"} gives the separator followed
// by "more".
LString Record(const std::vector<std::string>& fields) {
    LString record;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += FtpFieldSeparator;
        record += LString(fields[i]);
    }
    return record;
}

// Sixteen different positions are filled so that a shifted field shows up as a wrong value. Field
// 9, the scrambled password, is empty here, so KeepPassword can only come from the "1" in field
// 16, and Password stays empty because the record does not carry it.
TEST(FtpConnectionRecord, EveryFieldIsRead) {
    const FTP_Params p = ParseFtpRecord(
        Record({"My site", "ftp.example.org", "web", "2121", "30", "1", "proxy.local", "1080", "",
                "site\\docs", "1", "0", "koi8-r", "0", "1", "1"}));
    EXPECT_EQ(p.Description, "My site");
    EXPECT_EQ(p.Server, "ftp.example.org");
    EXPECT_EQ(p.UserName, "web");
    EXPECT_EQ(p.Port, 2121);
    EXPECT_EQ(p.Timeout, 30);
    EXPECT_TRUE(p.UseProxy);
    EXPECT_EQ(p.ProxyServer, "proxy.local");
    EXPECT_EQ(p.ProxyPort, 1080);
    EXPECT_EQ(p.RemoteDirectory, "site\\docs");
    EXPECT_TRUE(p.ClearDirectory);
    EXPECT_FALSE(p.BindToComputer);
    EXPECT_EQ(p.RecodeCharset, "koi8-r");
    EXPECT_FALSE(p.RecodeHtml);
    EXPECT_TRUE(p.RecodeText);
    EXPECT_TRUE(p.PasswordInSecretStore);
    EXPECT_TRUE(p.KeepPassword);
    EXPECT_TRUE(p.Password.IsEmpty());
}

// A record that stops early, one with empty fields and one with "0" for port and timeout must all
// give the same result. Zero counts as not set for these two, hence 21 and 60. BindToComputer and
// the two recode flags default to true, so a missing field must not simply be read as 0.
TEST(FtpConnectionRecord, EmptyAndMissingFieldsTakeTheirDefaults) {
    for (const LString& record :
         {Record({"d", "s", "u"}),
          Record({"d", "s", "u", "", "", "", "", "", "", "", "", "", "", "", "", ""}),
          Record({"d", "s", "u", "0", "0"})}) {
        const FTP_Params p = ParseFtpRecord(record);
        EXPECT_EQ(p.Port, 21);
        EXPECT_EQ(p.Timeout, 60);
        EXPECT_FALSE(p.UseProxy);
        EXPECT_FALSE(p.KeepPassword);
        EXPECT_TRUE(p.BindToComputer);
        EXPECT_TRUE(p.RecodeHtml);
        EXPECT_TRUE(p.RecodeText);
        EXPECT_FALSE(p.ClearDirectory);
        EXPECT_FALSE(p.PasswordInSecretStore);
    }
}

// An empty text flag is true only when the HTML flag is empty too. With "1" and "" the text flag
// is false, although the HTML flag is on; a text flag that is given counts by itself, as in "0"
// and "1".
TEST(FtpConnectionRecord, TextRecodeFlagFollowsTheHtmlField) {
    struct Case {
        const char* html;
        const char* text;
        bool recodeHtml, recodeText;
    };
    const Case cases[] = {
        {"", "", true, true},    {"1", "", true, false}, {"0", "1", false, true},
        {"1", "0", true, false}, {"", "0", true, false},
    };
    for (const Case& c : cases) {
        const FTP_Params p = ParseFtpRecord(
            Record({"d", "s", "u", "", "", "", "", "", "", "", "", "", "", c.html, c.text}));
        EXPECT_EQ(p.RecodeHtml, c.recodeHtml) << c.html << "/" << c.text;
        EXPECT_EQ(p.RecodeText, c.recodeText) << c.html << "/" << c.text;
    }
}

// A flag is set when its leading number is not zero, and trailing characters are ignored: "-2x"
// reads as -2 and is set, "0abc" reads as 0 and is not. Text without a number, such as "x", counts
// as 0.
TEST(FtpConnectionRecord, FlagsReadAsNumbers) {
    const struct {
        const char* text;
        bool set;
    } cases[] = {{"1", true},   {"0", false}, {"-2x", true}, {"0abc", false},
                 {"+0", false}, {"7", true},  {"x", false}};
    for (const auto& c : cases) {
        const FTP_Params p =
            ParseFtpRecord(Record({"d", "s", "u", "", "", "", "", "", "", "", c.text}));
        EXPECT_EQ(p.ClearDirectory, c.set) << c.text;
    }
}

// With the flag at "0" the server name is dropped while the port is still read, so writing such a
// record again cannot bring the name back.
TEST(FtpConnectionRecord, ProxyServerIsReadOnlyWithTheProxyFlag) {
    const FTP_Params p =
        ParseFtpRecord(Record({"d", "s", "u", "", "", "0", "proxy.local", "3128"}));
    EXPECT_FALSE(p.UseProxy);
    EXPECT_TRUE(p.ProxyServer.IsEmpty());
    EXPECT_EQ(p.ProxyPort, 3128);
}

// This record ends at field 9, so nothing in field 16 says where the password is. A scrambled
// value being present is enough to set KeepPassword, and the text is held as it stands, not
// decoded.
TEST(FtpConnectionRecord, OlderScrambledPasswordMeansKept) {
    const FTP_Params p = ParseFtpRecord(Record({"d", "s", "u", "", "", "", "", "", "18950,46300"}));
    EXPECT_TRUE(p.KeepPassword);
    EXPECT_EQ(p.ScrambledPassword, "18950,46300");
    EXPECT_FALSE(p.PasswordInSecretStore);
}

// The text must come back byte for byte, including description bytes above 0x7F. That works only
// because the numbers and flags here are already in the form the writer uses; an empty port, for
// example, would not stay empty if it came back as 21.
TEST(FtpConnectionRecord, WritingAndReadingAgainKeepsEveryValue) {
    const LString original =
        Record({"Site \xcf\xf0\xe8", "ftp.example.org", "web", "2121", "30", "1", "proxy.local",
                "1080", "", "/www", "1", "0", "koi8-r", "0", "1", "1", "1"});
    EXPECT_EQ(FormatFtpRecord(ParseFtpRecord(original)), original);

    // Older records gain the fields they lack, written as not set.
    const LString older =
        Record({"d", "s", "u", "21", "60", "0", "", "0", "1,2,3", "", "0", "1", "", "1", "1"});
    EXPECT_EQ(FormatFtpRecord(ParseFtpRecord(older)),
              older + FtpFieldSeparator + "0" + FtpFieldSeparator + "0");
}

// Fields beyond the known ones must survive a read and a write, or saving would lose them. The
// empty field 19 matters: LaterFields has to keep its separator, otherwise "more" would move from
// position 20 to 19.
TEST(FtpConnectionRecord, LaterFieldsAreKept) {
    const LString record = Record({"d", "s", "u", "21", "60", "0", "",  "0",      "", "",
                                   "0", "1", "",  "1",  "1",  "0", "1", "future", "", "more"});
    EXPECT_EQ(FormatFtpRecord(ParseFtpRecord(record)), record);
    EXPECT_EQ(ParseFtpRecord(record).TrustedFingerprint, "future");      // field 18
    EXPECT_EQ(ParseFtpRecord(record).LaterFields, Record({"", "more"})); // field 19 onward
}

TEST(FtpConnectionRecord, TheTrustedFingerprintIsField18AndWrittenOnlyWhenSet) {
    FTP_Params p;
    p.Description = "d";
    p.Server = "s";
    p.UserName = "u";
    const LString plain = FormatFtpRecord(p);
    // Seventeen fields means an unset fingerprint adds no trailing separator either.
    EXPECT_EQ(plain.FieldCount(FtpFieldSeparator), 17);
    p.TrustedFingerprint = "AB:CD";
    const LString trusted = FormatFtpRecord(p);
    EXPECT_EQ(trusted, plain + FtpFieldSeparator + "AB:CD");
    EXPECT_EQ(ParseFtpRecord(trusted).TrustedFingerprint, "AB:CD");
    EXPECT_TRUE(ParseFtpRecord(plain).TrustedFingerprint.IsEmpty());
}

// Only field 17 decides: {"1", "0"} has the secret store flag on and TLS off, {"0", "1"} the
// reverse. The base list has fifteen fields, so the first extra one is field 16. The writer puts
// out "0" or "1" whatever the input looked like, so "2x" becomes "1".
TEST(FtpConnectionRecord, RequireTlsIsField17AndOffWhenMissing) {
    const std::vector<std::string> fifteen = {"d", "s", "u", "", "", "", "", "",
                                              "",  "",  "",  "", "", "", ""};
    const struct {
        std::vector<std::string> extra; // fields 16 onward
        bool required;
    } cases[] = {
        {{}, false},        {{"0"}, false},      {{"1", ""}, false},      {{"1", "0"}, false},
        {{"0", "1"}, true}, {{"1", "2x"}, true}, {{"0", "1", "x"}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> fields = fifteen;
        fields.insert(fields.end(), c.extra.begin(), c.extra.end());
        const FTP_Params p = ParseFtpRecord(Record(fields));
        EXPECT_EQ(p.RequireTls, c.required) << fields.size();
        const LString written = FormatFtpRecord(p);
        EXPECT_EQ(written.Field(FtpFieldSeparator, 17), c.required ? "1" : "0");
        EXPECT_EQ(ParseFtpRecord(written).RequireTls, c.required);
    }
}

// KeepPassword alone must not make the writer store a typed password: field 9 stays empty and
// field 16 stays "0".
TEST(FtpConnectionRecord, APlainPasswordIsNeverWritten) {
    FTP_Params p = ParseFtpRecord(Record({"d", "s", "u"}));
    p.Password = SecretText("typed-secret");
    p.KeepPassword = true;
    const LString record = FormatFtpRecord(p);
    EXPECT_EQ(record.Find("typed-secret", 1), -1);
    EXPECT_TRUE(record.Field(FtpFieldSeparator, 9).IsEmpty());
    EXPECT_EQ(record.Field(FtpFieldSeparator, 16), "0");
}

// The parsed parameters still hold the old scrambled text when the flag is turned on, so it is the
// writer that must leave field 9 out.
TEST(FtpConnectionRecord, SecretStoreFlagEmptiesTheScrambledField) {
    FTP_Params p = ParseFtpRecord(Record({"d", "s", "u", "", "", "", "", "", "18950,46300"}));
    p.PasswordInSecretStore = true;
    const LString record = FormatFtpRecord(p);
    EXPECT_TRUE(record.Field(FtpFieldSeparator, 9).IsEmpty());
    EXPECT_EQ(record.Field(FtpFieldSeparator, 16), "1");
}

// Parsing accepts out-of-range values and CheckFtpParams refuses them, which is why the parse
// stands outside the expectations. Ports go up to 65535 and timeouts up to 3600; empty ones pass
// because they have become 21 and 60. The proxy port is refused at 0 when the proxy is on, but an
// empty one passes when it is off.
TEST(FtpConnectionRecord, PortAndTimeoutAreRangeChecked) {
    const struct {
        const char* port;
        const char* timeout;
        const char* useProxy;
        const char* proxyPort;
        bool valid;
    } cases[] = {
        {"", "", "0", "", true},       {"65535", "3600", "0", "", true},
        {"65536", "", "0", "", false}, {"-21", "", "0", "", false},
        {"", "3601", "0", "", false},  {"", "-5", "0", "", false},
        {"", "", "1", "0", false},     {"", "", "1", "70000", false},
        {"", "", "1", "8080", true},   {"99999999999", "", "0", "", false},
    };
    for (const auto& c : cases) {
        const FTP_Params p = ParseFtpRecord(
            Record({"d", "s", "u", c.port, c.timeout, c.useProxy, "proxy", c.proxyPort}));
        if (c.valid)
            EXPECT_NO_THROW(CheckFtpParams(p)) << c.port << " " << c.timeout;
        else
            EXPECT_THROW(CheckFtpParams(p), Exception) << c.port << " " << c.timeout;
    }
}

} // namespace
