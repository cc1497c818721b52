/*
 * Checks how a password for an FTP connection is scrambled, found, kept and hidden, without
 * contacting an FTP server. The scrambling tests come first, because the later ones build their
 * records with the same key and expect them to read back. Tests of obtaining a password fill
 * several sources at once and look at which one wins; tests of keeping one let the kept-password
 * step alter the connection and then format it as a record to see what would be written. An
 * in-memory store stands in for the secret store there, while the closing tests talk to libsecret
 * over a session bus that each test sets up or takes away through environment variables.
 */
#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "publish/FtpClient.h"
#include "publish/FtpPassword.h"
#include "publish/LibSecretStore.h"
#include "publish/Netrc.h"
#include "publish/PasswordScramble.h"
#include "tests/publish/MemorySecretStore.h"
#include "tests/publish/RecordingUi.h"
#include "tests/publish/ScopedEnvironment.h"
#include "tests/publish/TestProcess.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The key every version of the program has used.
const ScrambleKey Key = ScrambleKeyFromConfig();

// Port, keeping and binding stay at their defaults, and no password is set, so a lookup has to go
// through the other sources. The store entries used with this connection are keyed with port 21,
// so these tests depend on that being the default port.
FTP_Params Connection() {
    FTP_Params p;
    p.Description = "site";
    p.Server = "127.0.0.1";
    p.UserName = "web";
    return p;
}

TEST(PasswordScramble, KnownFieldReadsWithTheProgramsConstants) {
    // 'a' * 65 * 3 and 'b' * 157 * 3, each with noise below half the factor.
    SecretText password;
    // The factors are 65 * 3 = 195 and 157 * 3 = 471. 18950 is 97 * 195 + 35 and 46300 is 98 * 471
    // + 142, so dividing and rounding to the nearest whole number gives 97 and 98, "ab". The
    // second field below has no noise at all and must read the same.
    ASSERT_TRUE(UnscramblePassword("18950,46300", Key.Constant, Key, password));
    EXPECT_EQ(password.Bytes(), "ab");
    ASSERT_TRUE(UnscramblePassword("18915,46158", Key.Constant, Key, password));
    EXPECT_EQ(password.Bytes(), "ab");
}

TEST(PasswordScramble, ScrambledPasswordsReadBack) {
    // Besides plain text these hold bytes above 0x7F, a control byte and 0xFF, so a signed char
    // slipping into the arithmetic would show up here. The last text is longer than the four bytes
    // of a 32-bit value.
    const std::string passwords[] = {"a", "secret", "\xcf\xe0\xf0\xee\xeb\xfc 1!", "\x01\xff",
                                     "a long password with spaces and more than four bytes"};
    // Zero and all ones are the extremes, and 0x00FF00FF mixes empty and full bytes. A factor that
    // became zero for one of them could not be divided out again.
    const uint32_t values[] = {Key.Constant, 0x00FF00FFu, 0u, 0xFFFFFFFFu, 0x12345678u};
    for (const std::string& text : passwords)
        for (const uint32_t value : values)
            for (const uint32_t seed : {1u, 99u}) {
                const LString field = ScramblePassword(SecretText(text), value, Key, seed);
                // The seed is not passed back: reading a field needs the value and the key, while
                // the noise has to vanish in the rounding whatever seed produced it.
                SecretText back;
                ASSERT_TRUE(UnscramblePassword(field, value, Key, back)) << field.c_str();
                EXPECT_EQ(back.Bytes(), text);
            }
}

TEST(PasswordScramble, MalformedFieldsAreRefused) {
    SecretText password;
    // Refused are text that is no number, an empty item, a wrong separator and a number of 22
    // digits, which does not fit 64 bits. "0" and "1" are proper numbers, but far below 195, the
    // factor of the first character, so they round to character 0.
    for (const char* field : {"abc", "1,,2", "0", "18950;46300", "1", "9999999999999999999999"})
        EXPECT_FALSE(UnscramblePassword(field, Key.Constant, Key, password)) << field;
}

TEST(PasswordScramble, ConstantsComeFromTheConfiguration) {
    SetConfig("FtpScrambleMultiplier", "7");
    SetConfig("FtpScrambleSubstitute", "300"); // out of range: the program's value
    SetConfig("FtpScrambleConstant", "12345");
    const ScrambleKey key = ScrambleKeyFromConfig();
    // Settings outlive the test, so they are cleared before the checks. An empty value counts as
    // not set, which the last check confirms: a fresh key has the program's multiplier again,
    // while the key read earlier keeps 7.
    SetConfig("FtpScrambleMultiplier", "");
    SetConfig("FtpScrambleSubstitute", "");
    SetConfig("FtpScrambleConstant", "");
    EXPECT_EQ(key.Multiplier, 7u);
    EXPECT_EQ(key.Substitute, Key.Substitute);
    EXPECT_EQ(key.Constant, 12345u);
    EXPECT_EQ(ScrambleKeyFromConfig().Multiplier, Key.Multiplier);
}

TEST(MachineSerial, FirstEightHexDigitsOfTheMachineId) {
    ScratchFolder folder;
    folder.Write("machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    // Four digits are too few and "xyz" is not hexadecimal. Both must fail just as an absent file
    // does, rather than give a serial number made of the part that could be read.
    folder.Write("short", "3d12\n");
    folder.Write("bad", "xyz1219c7c4c5404a\n");
    uint32_t serial = 0;
    ASSERT_TRUE(ReadMachineSerial(serial, folder.ProgramPath("machine-id")));
    EXPECT_EQ(serial, 0x3d1219c7u);
    EXPECT_FALSE(ReadMachineSerial(serial, folder.ProgramPath("short")));
    EXPECT_FALSE(ReadMachineSerial(serial, folder.ProgramPath("bad")));
    EXPECT_FALSE(ReadMachineSerial(serial, folder.ProgramPath("absent")));
}

TEST(MachineSerial, BoundPasswordUsesTheSerialNumber) {
    ScratchFolder folder;
    folder.Write("machine-id", "00ff00ff00000000000000000000000\n");
    // The serial number takes the place of the key's constant as the scrambling value. Reading
    // with the bound flag set must therefore derive 0x00ff00ff from the first eight digits of the
    // file, or the text would not come back.
    const LString field = ScramblePassword(SecretText("bound"), 0x00ff00ffu, Key, 5);
    RecordingUi ui;
    SecretText password;
    ASSERT_TRUE(ReadScrambledPassword(field, true, password, folder.ProgramPath("machine-id")));
    EXPECT_EQ(password.Bytes(), "bound");
    EXPECT_TRUE(ui.Messages.empty());
}

TEST(MachineSerial, UnreadableSerialWarnsAndUsesTheConstant) {
    ScratchFolder folder;
    // Scrambled with the constant although it is read as bound. With no serial number to be had,
    // the reader falls back to the constant and still succeeds, after one warning.
    const LString field = ScramblePassword(SecretText("fallback"), Key.Constant, Key, 5);
    RecordingUi ui;
    SecretText password;
    ASSERT_TRUE(ReadScrambledPassword(field, true, password, folder.ProgramPath("absent")));
    EXPECT_EQ(password.Bytes(), "fallback");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Kinds[0], UiHost::BoxKind::Warning);
    EXPECT_EQ(ui.Messages[0], Mes(43).ToStdString());
}

// Clears the password variable for the duration of a test, so that a value set in the environment
// of whoever runs the tests cannot win over the source being tested. The store starts empty, and
// the netrc path names a file that does not exist until a test writes it.
class ObtainPasswordTest : public ::testing::Test {
protected:
    ScopedEnvironment FVariable{PasswordVariable, std::nullopt};
    ScratchFolder FFolder;
    MemorySecretStore FStore;
    LString Netrc() const { return FFolder.ProgramPath("netrc"); }
};

TEST_F(ObtainPasswordTest, SecretStoreComesFirst) {
    FTP_Params p = Connection();
    p.PasswordInSecretStore = true;
    p.KeepPassword = true;
    // A readable scrambled field and, further down, a set variable compete with the store entry.
    // All three texts differ, so the result shows which source was used.
    p.ScrambledPassword = ScramblePassword(SecretText("old"), Key.Constant, Key, 1);
    p.BindToComputer = false;
    FStore.Items[{"127.0.0.1", 21, "web"}] = "from-store";
    ScopedEnvironment env(PasswordVariable, "from-env");
    FtpLogin login;
    ASSERT_TRUE(ObtainFtpPassword(p, FStore, nullptr, login, Netrc()));
    EXPECT_EQ(login.Source, PasswordSource::SecretStore);
    EXPECT_EQ(login.Password.Bytes(), "from-store");
}

TEST_F(ObtainPasswordTest, OlderScrambledFieldWhenTheStoreHasNothing) {
    FTP_Params p = Connection();
    // The record claims a stored password, but the store is empty. That must not end the search:
    // the scrambled field of the same record comes next.
    p.PasswordInSecretStore = true;
    p.ScrambledPassword = ScramblePassword(SecretText("old"), Key.Constant, Key, 1);
    p.BindToComputer = false;
    FtpLogin login;
    ASSERT_TRUE(ObtainFtpPassword(p, FStore, nullptr, login, Netrc()));
    EXPECT_EQ(login.Source, PasswordSource::Record);
    EXPECT_EQ(login.Password.Bytes(), "old");
}

TEST_F(ObtainPasswordTest, EnvironmentThenNetrcThenPrompt) {
    const FTP_Params p = Connection();
    // Written before the first lookup, so that the variable is seen to win over a netrc entry that
    // would also match.
    FFolder.Write("netrc", "machine 127.0.0.1 login web password pw\n");
    {
        ScopedEnvironment env(PasswordVariable, "from-env");
        FtpLogin login;
        ASSERT_TRUE(ObtainFtpPassword(p, FStore, nullptr, login, Netrc()));
        EXPECT_EQ(login.Source, PasswordSource::Environment);
        EXPECT_EQ(login.Password.Bytes(), "from-env");
    }
    FtpLogin login;
    // Leaving the block has put the variable back to unset, so the search now gets as far as the
    // netrc file.
    ASSERT_TRUE(ObtainFtpPassword(p, FStore, nullptr, login, Netrc()));
    EXPECT_EQ(login.Source, PasswordSource::Netrc);
    EXPECT_EQ(login.Password.Bytes(), "pw"); // read by libcurl; kept to clean texts of it
    EXPECT_EQ(login.NetrcFile, Netrc());

    bool asked = false;
    const PasswordPrompt prompt = [&](const FTP_Params&, SecretText& password) {
        asked = true;
        password = SecretText("typed");
        return true;
    };
    // Another path hides the netrc entry, which leaves the prompt. The login object is used again
    // on purpose: its source and password from the netrc step have to be overwritten.
    ASSERT_TRUE(ObtainFtpPassword(p, FStore, prompt, login, FFolder.ProgramPath("absent")));
    EXPECT_TRUE(asked);
    EXPECT_EQ(login.Source, PasswordSource::Prompt);
    EXPECT_EQ(login.Password.Bytes(), "typed");
}

TEST_F(ObtainPasswordTest, CancelledPromptReturnsFalse) {
    // A prompt that returns false means that the user gave up, which is reported as false. Having
    // no prompt at all, as in the next test, raises an exception instead.
    const PasswordPrompt prompt = [](const FTP_Params&, SecretText&) { return false; };
    FtpLogin login;
    EXPECT_FALSE(ObtainFtpPassword(Connection(), FStore, prompt, login, Netrc()));
}

TEST_F(ObtainPasswordTest, NoSourceIsAClearFailureWithoutThePassword) {
    FTP_Params p = Connection();
    // The host matches but the login does not, so the entry must not be used, and its password
    // must not turn up in the error text either.
    FFolder.Write("netrc", "machine 127.0.0.1 login other password other-secret\n");
    FtpLogin login;
    try {
        ObtainFtpPassword(p, FStore, nullptr, login, Netrc());
        // Reached if nothing was thrown. FAIL records the failure and returns from the test, so
        // the handler below does not see it.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("FtpNoPassword"));
        EXPECT_THAT(e.what(), HasSubstr("web@127.0.0.1"));
        EXPECT_THAT(e.what(), Not(HasSubstr("other-secret")));
    }
}

TEST_F(ObtainPasswordTest, PasswordTypedThisSessionIsUsedAsIs) {
    FTP_Params p = Connection();
    // With no store entry, variable, netrc file or prompt, this text is the sole source, and the
    // lookup must succeed without asking.
    p.Password = SecretText("typed before");
    FtpLogin login;
    ASSERT_TRUE(ObtainFtpPassword(p, FStore, nullptr, login, Netrc()));
    EXPECT_EQ(login.Password.Bytes(), "typed before");
}

TEST(KeptPasswordTest, TypedPasswordGoesToTheSecretStoreOnly) {
    MemorySecretStore store;
    FTP_Params p = Connection();
    p.KeepPassword = true;
    p.Password = SecretText("new-secret");
    // The call also changes the connection it is given, so the record has to be formatted after
    // it. Formatting first would show the state before the password went to the store.
    EXPECT_EQ(PrepareKeptPassword(p, store), KeptPassword::InSecretStore);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ((store.Items[{"127.0.0.1", 21, "web"}]), "new-secret");
    const LString record = FormatFtpRecord(p);
    EXPECT_EQ(record.Find("new-secret", 1), -1);
    // Field 9 is where the scrambled text would be. It has to be empty once the store has the
    // password, or a second, readable copy would stay in the project.
    EXPECT_TRUE(record.Field(FtpFieldSeparator, 9).IsEmpty());
    EXPECT_EQ(record.Field(FtpFieldSeparator, 16), "1");
    const FTP_Params back = ParseFtpRecord(record);
    EXPECT_TRUE(back.KeepPassword);
    EXPECT_TRUE(back.PasswordInSecretStore);
}

TEST(KeptPasswordTest, OlderScrambledFieldMovesToTheSecretStore) {
    MemorySecretStore store;
    FTP_Params p = Connection();
    p.KeepPassword = true;
    p.BindToComputer = false;
    // Nothing is typed here, so the text for the store has to come from unscrambling this field,
    // with the constant because the record is not bound to the computer.
    p.ScrambledPassword = ScramblePassword(SecretText("legacy"), Key.Constant, Key, 3);
    EXPECT_EQ(PrepareKeptPassword(p, store), KeptPassword::InSecretStore);
    EXPECT_EQ((store.Items[{"127.0.0.1", 21, "web"}]), "legacy");
    EXPECT_TRUE(FormatFtpRecord(p).Field(FtpFieldSeparator, 9).IsEmpty());
}

TEST(KeptPasswordTest, WithoutAStoreTheOlderFieldStaysAsItWas) {
    MemorySecretStore store;
    store.Available = false;
    FTP_Params p = Connection();
    p.KeepPassword = true;
    p.BindToComputer = false;
    p.ScrambledPassword = "18950,46300";
    EXPECT_EQ(PrepareKeptPassword(p, store), KeptPassword::LeftScrambled);
    // Compared as text, not by what it reads as: scrambling again could bring other noise, and
    // "18915,46158" also reads as "ab".
    EXPECT_EQ(FormatFtpRecord(p).Field(FtpFieldSeparator, 9), "18950,46300");
}

TEST(KeptPasswordTest, WithoutAStoreANewPasswordIsNotKept) {
    RecordingUi ui;
    MemorySecretStore store;
    store.Available = false;
    FTP_Params p = Connection();
    p.KeepPassword = true;
    p.Password = SecretText("new-secret");
    // Unlike in the test before, this field must not survive a missing store. It belongs to a
    // password the user has just replaced, so keeping it would bring the old one back at the next
    // login. The record ends up with neither password and with keeping switched off.
    p.ScrambledPassword = "18950,46300"; // the old password, replaced
    EXPECT_EQ(PrepareKeptPassword(p, store), KeptPassword::DroppedNoStore);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "FtpCannotKeepPassword");
    const LString record = FormatFtpRecord(p);
    EXPECT_EQ(record.Find("new-secret", 1), -1);
    EXPECT_TRUE(record.Field(FtpFieldSeparator, 9).IsEmpty());
    EXPECT_FALSE(ParseFtpRecord(record).KeepPassword);
}

TEST(KeptPasswordTest, PasswordNoLongerKeptLeavesTheStore) {
    MemorySecretStore store;
    store.Items[{"127.0.0.1", 21, "web"}] = "old";
    FTP_Params p = Connection();
    // Tells the call that the store has an entry to take out. With keeping off, leaving it there
    // would store a password that no record refers to.
    p.PasswordInSecretStore = true;
    p.KeepPassword = false;
    EXPECT_EQ(PrepareKeptPassword(p, store), KeptPassword::NotKept);
    EXPECT_TRUE(store.Items.empty());
    EXPECT_EQ(FormatFtpRecord(p).Field(FtpFieldSeparator, 16), "0");
}

TEST(NetrcTest, EntryForHostAndLogin) {
    ScratchFolder folder;
    // Host names match in any case but logins do not: "Web" finds nothing for "web". An entry
    // without a password counts as not found, and a default entry serves a host that has none of
    // its own. A quoted password is one word, so "two words" neither ends early nor upsets the
    // entry after it. Lines after macdef belong to the macro up to the blank line, which hides
    // machine b but not machine c.
    const struct {
        const char* text;
        const char* host;
        const char* user;
        const char* password; // null: not found
    } cases[] = {
        {"machine ftp.example.org login web password pw\n", "ftp.example.org", "web", "pw"},
        {"machine FTP.Example.ORG login web password pw\n", "ftp.example.org", "web", "pw"},
        {"machine ftp.example.org login web password pw\n", "ftp.example.org", "Web", nullptr},
        {"machine ftp.example.org login web\n", "ftp.example.org", "web", nullptr},
        {"machine other login web password pw\n", "ftp.example.org", "web", nullptr},
        {"machine other login web password pw default login web password dd\n", "ftp.example.org",
         "web", "dd"},
        {"machine a login x password \"two words\"\nmachine b login web password pw", "b", "web",
         "pw"},
        {"machine b login web password \"two words\"\n", "b", "web", "two words"},
        {"macdef init\nmachine b login web password pw\n\nmachine c login web password pw\n", "b",
         "web", nullptr},
        {"macdef init\nmachine b login web password pw\n\nmachine c login web password pc\n", "c",
         "web", "pc"},
        {"", "b", "web", nullptr},
        {"machine", "b", "web", nullptr},
    };
    for (const auto& c : cases) {
        folder.Write("netrc", c.text);
        EXPECT_EQ(NetrcHasPassword(folder.ProgramPath("netrc"), c.host, c.user),
                  c.password != nullptr)
            << c.text;
        SecretText password;
        // The same question with a place for the password must get the same answer. When nothing
        // is found, the text stays empty.
        EXPECT_EQ(NetrcHasPassword(folder.ProgramPath("netrc"), c.host, c.user, &password),
                  c.password != nullptr)
            << c.text;
        EXPECT_EQ(password.Bytes(), c.password ? c.password : "") << c.text;
    }
    EXPECT_FALSE(NetrcHasPassword(folder.ProgramPath("absent"), "b", "web"));
}

// Texts are cleaned of a password whatever the case of its letters, Latin or
// of the code page (windows-1251 here).
TEST(WithoutSecretTest, EveryOccurrenceInAnyCaseIsReplaced) {
    // Which bytes above 0x7F are upper and lower case of one letter depends on the code page, so
    // it has to be selected before the comparisons.
    CodePage::Select("windows-1251");
    // In the code page case most letter pairs lie 0x20 apart, but 0xA8 and 0xB8 only 0x10, so a
    // fixed offset would miss the last letter. Matches are taken from the left without
    // overlapping: "aaa" without "aa" leaves one "a". An empty secret must change nothing, and "_"
    // is not another case of "-".
    const struct {
        const char* text;
        const char* secret;
        const char* cleaned;
    } cases[] = {
        {"530 Password S3CR3T-PA55 refused", "s3cr3t-pa55", "530 Password **** refused"},
        {"530 Password s3cR3t-Pa55 refused", "S3CR3T-PA55", "530 Password **** refused"},
        {"x\xcf\xc0\xd0\xce\xcb\xdc\xa8y", "\xef\xe0\xf0\xee\xeb\xfc\xb8", "x****y"},
        {"\xef\xc0\xf0\xce 1 \xcf\xe0\xd0\xee", "\xcf\xe0\xf0\xee", "**** 1 ****"},
        {"abab abAB", "ab", "******** ********"},
        {"aaa", "aa", "****a"},
        {"s3cr3t", "s3cr3t-pa55", "s3cr3t"},
        {"no secret here", "", "no secret here"},
        {"s3cr3t_pa55", "s3cr3t-pa55", "s3cr3t_pa55"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutSecret(LString(c.text), c.secret).ToStdString(), c.cleaned) << c.text;
}

TEST(LibSecretStoreTest, NoSessionBusMeansUnavailable) {
    // Both variables have to go: without an address, a client may still look for a bus socket in
    // the runtime folder and reach the real session.
    ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    LibSecretStore store;
    EXPECT_FALSE(store.IsAvailable());
    SecretText password;
    EXPECT_EQ(store.Lookup(SecretKey{"h", 21, "u"}, password), SecretStore::Result::Unavailable);
    EXPECT_EQ(store.Save(SecretKey{"h", 21, "u"}, "label", SecretText("p")),
              SecretStore::Result::Unavailable);
}

TEST(LibSecretStoreTest, BusThatDoesNotAnswerMeansUnavailable) {
    ScratchFolder folder;
    // The address is well formed, but nothing listens there, since the path lies in this test's
    // own folder.
    ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS",
                          "unix:path=" + folder.Native("no-such-socket"));
    LibSecretStore store;
    EXPECT_FALSE(store.IsAvailable());
}

// A private session bus on which nothing offers the Secret Service.
TEST(LibSecretStoreTest, BusWithoutSecretServiceMeansUnavailable) {
    ScratchFolder folder;
    // The daemon stays in the foreground so that it remains the process started here, and prints
    // its address to standard output, where the first line is picked up. The folder is declared
    // earlier and so outlives the daemon whose socket it holds.
    TestProcess bus({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                     "--address=unix:path=" + folder.Native("bus")},
                    folder.Native("bus.err"));
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.FirstLine());
    LibSecretStore store;
    EXPECT_FALSE(store.IsAvailable());
    SecretText password;
    EXPECT_EQ(store.Lookup(SecretKey{"h", 21, "u"}, password), SecretStore::Result::Unavailable);
}

// libsecret against a Secret Service of the tests' own on a private bus.
TEST(LibSecretStoreTest, PasswordsAreStoredFoundReplacedAndRemoved) {
    ScratchFolder folder;
    // Held by pointer so that the bus and the service can be ended in the middle of the test,
    // while the store object lives on.
    auto bus = std::make_unique<TestProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1",
                                 "--address=unix:path=" + folder.Native("bus")},
        folder.Native("bus.err"));
    auto service = std::make_unique<TestProcess>(
        std::vector<std::string>{"/usr/bin/python3",
                                 std::string(ZIMRA_PUBLISH_TEST_DIR) + "/secret_service.py",
                                 "--bus", bus->FirstLine(), "--log", folder.Native("secrets.log")},
        folder.Native("service.err"));
    // Waits for the service's own word that it is up before the store is created. If it failed to
    // start, its error output explains why.
    ASSERT_EQ(service->FirstLine(), "READY") << folder.Read("service.err");
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus->FirstLine());

    LibSecretStore store;
    ASSERT_TRUE(store.IsAvailable());
    const SecretKey key{"ftp.example.org", 2121, "web"};
    // These bytes are not valid UTF-8, so getting them back unchanged shows that the store carries
    // code page text through a service that works with UTF-8 passwords.
    const std::string cyrillic = "\xcf\xe0\xf0\xee\xeb\xfc"; // code page bytes
    ASSERT_EQ(store.Save(key, "My site", SecretText(cyrillic)), SecretStore::Result::Ok);
    SecretText found;
    ASSERT_EQ(store.Lookup(key, found), SecretStore::Result::Ok);
    EXPECT_EQ(found.Bytes(), cyrillic);

    ASSERT_EQ(store.Save(key, "My site", SecretText("second")), SecretStore::Result::Ok);
    ASSERT_EQ(store.Lookup(key, found), SecretStore::Result::Ok);
    EXPECT_EQ(found.Bytes(), "second");
    // The same server with another port, and then with another user, must find nothing: all three
    // parts of the key count.
    EXPECT_EQ(store.Lookup(SecretKey{"ftp.example.org", 21, "web"}, found),
              SecretStore::Result::NotFound);
    EXPECT_EQ(store.Lookup(SecretKey{"ftp.example.org", 2121, "other"}, found),
              SecretStore::Result::NotFound);

    EXPECT_EQ(store.Remove(key), SecretStore::Result::Ok);
    EXPECT_EQ(store.Lookup(key, found), SecretStore::Result::NotFound);

    const std::string log = folder.Read("secrets.log");
    // The log shows the attributes as the service received them, with the port as text. The
    // password itself must not be among them, since attributes are not kept secret.
    EXPECT_THAT(log, HasSubstr("('port', '2121')"));
    EXPECT_THAT(log, HasSubstr("('server', 'ftp.example.org')"));
    EXPECT_THAT(log, HasSubstr("('user', 'web')"));
    EXPECT_THAT(log, HasSubstr("'My site'"));
    EXPECT_THAT(log, HasSubstr("REMOVE"));
    EXPECT_THAT(log, Not(HasSubstr("second")));

    // Once the bus is gone, operations fail instead of waiting.
    service.reset();
    bus.reset();
    // Failed, not Unavailable: this store had found a working service, and the connection broke
    // afterwards.
    EXPECT_EQ(store.Lookup(key, found), SecretStore::Result::Failed);
}

} // namespace
