// The logic of the publishing dialog's connection list and of the
// connection dialog.
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "project/Project.h"
#include "publish/ConnectionForm.h"
#include "publish/FtpPassword.h"
#include "publish/PublishConnections.h"
#include "tests/publish/PublishFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

using ::testing::ElementsAre;

namespace {

// No port, password or keeping is set, so tests add just what they are about. Port 21 in the store
// keys further down is the default.
FTP_Params Params(const char* description) {
    FTP_Params params;
    params.Description = description;
    params.Server = "ftp.example.org";
    params.UserName = "web";
    return params;
}

// Goes through the record format, so that lists are filled from the same text a project would
// hold.
std::vector<LString> Records(std::initializer_list<const char*> descriptions) {
    std::vector<LString> records;
    for (const char* description : descriptions)
        records.push_back(FormatFtpRecord(Params(description)));
    return records;
}

// Gives the tests a program folder with settings, English messages and two recoding tables, and a
// user interface that notes questions and warnings and answers as preset.
class PublishDialogsTest : public ::testing::Test {
protected:
    PublishDialogsTest() {
        // The settings name the message file and the character set, so they are written before
        // they are loaded.
        program.WriteConfig("MesFile=english.mes\r\nCharSet=windows-1251\r\n");
        LoadConfig();
        program.LoadMessageFile(Shipped("english.mes"), "english.mes");
        program.folder.Write("koi8-r.chs", Shipped("koi8-r.chs"));
        program.folder.Write("cp866.chs", Shipped("cp866.chs"));
    }

    std::vector<std::string> Warnings() const { return ui.Messages; }

    ProgramFolder program;
    PublishUi ui;
};

TEST_F(PublishDialogsTest, TheListShowsTheProjectsRecordsAndSelectsTheFirst) {
    PublishConnections list(Records({"home", "work"}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Description(0), "home");
    EXPECT_EQ(list.Description(1), "work");
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_TRUE(list.HasSelection());
    EXPECT_FALSE(list.IsModified());

    PublishConnections empty({});
    EXPECT_EQ(empty.Selected(), -1);
    EXPECT_FALSE(empty.HasSelection());
    // Deleting without a selection must be refused rather than reach for record -1.
    EXPECT_FALSE(empty.DeleteSelected());
}

TEST_F(PublishDialogsTest, NewEditAndDeleteChangeTheList) {
    PublishConnections list(Records({"a", "b", "c"}));
    list.Add(Params("d"));
    // An added connection goes to the end and becomes the selected one: after three records that
    // is index 3.
    EXPECT_EQ(list.Selected(), 3);
    EXPECT_TRUE(list.IsModified());

    list.Select(1);
    list.ReplaceSelected(Params("B2"));
    EXPECT_EQ(list.Description(1), "B2");

    // Answering no must leave all four records. The question names "B2", the description after the
    // edit, not the "b" the list began with.
    ui.Answer = false;
    EXPECT_FALSE(list.DeleteSelected());
    EXPECT_EQ(list.Count(), 4);
    EXPECT_THAT(ui.Questions, ElementsAre(FormatMes(92, "B2").ToStdString()));

    ui.Answer = true;
    // From a, B2, c, d this removes index 1, and the selection stays at 1, now "c". Removing "d"
    // at index 2 then leaves no record there, so the selection steps back to 1.
    EXPECT_TRUE(list.DeleteSelected());
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Selected(), 1); // the same position
    EXPECT_EQ(list.Description(1), "c");
    list.Select(2);
    EXPECT_TRUE(list.DeleteSelected());
    EXPECT_EQ(list.Selected(), 1); // the last one
    // An index past the end clears the selection instead of being moved to the nearest record.
    list.Select(7);
    EXPECT_FALSE(list.HasSelection());
}

TEST_F(PublishDialogsTest, AConnectionIsFoundByItsDescription) {
    PublishConnections list(Records({"Home", "home", "Work site"}));
    // An exact match wins over an earlier one that differs in case, so "home" gives 1 although
    // "Home" comes first. "HOME" has no exact match and gets the first in any case, 0. Part of a
    // description, such as "work", is not enough.
    EXPECT_EQ(list.Find("home"), 1);
    EXPECT_EQ(list.Find("HOME"), 0);
    EXPECT_EQ(list.Find("work SITE"), 2);
    EXPECT_EQ(list.Find("work"), -1);
}

TEST_F(PublishDialogsTest, AChangedListReplacesTheProjectsRecordsWithoutPasswords) {
    ScratchFolder site;
    site.Write("site.zmp", "*DST=out\r\n*FTP0=" + Records({"old"})[0].ToStdString() + "\r\n");
    // Writing a file creates the destination folder that the project names.
    site.Write("out/index.html", "");
    TProject project(site.ProgramPath("site.zmp"));
    MemorySecretStore store;
    PublishConnections list(project.FtpConnections());
    // Applying a list nobody changed must not mark the project as modified, or merely opening the
    // dialog would do so.
    list.ApplyTo(project, store);
    EXPECT_FALSE(project.IsModified());

    FTP_Params kept = Params("kept");
    kept.KeepPassword = true;
    kept.Password = SecretText("typed secret");
    list.Add(kept);
    list.Add(Params("asked"));
    list.ApplyTo(project, store);
    EXPECT_TRUE(project.IsModified());
    ASSERT_EQ(project.FtpConnections().size(), 3u);
    EXPECT_EQ(ParseFtpRecord(project.FtpConnections()[0]).Description, "old");
    const FTP_Params stored = ParseFtpRecord(project.FtpConnections()[1]);
    EXPECT_EQ(stored.Description, "kept");
    EXPECT_TRUE(stored.PasswordInSecretStore);
    EXPECT_TRUE(stored.KeepPassword);
    EXPECT_EQ(ParseFtpRecord(project.FtpConnections()[2]).Description, "asked");
    // The typed text must not appear in any record, not just in that of the connection it belongs
    // to. The sole store entry below is that of "kept"; "asked" adds none.
    for (const LString& record : project.FtpConnections())
        EXPECT_EQ(record.Find("typed secret", 1), -1);
    EXPECT_EQ(store.Items.size(), 1u);
}

// A kept password moves with its connection's server, port or user and
// leaves the store with the connection.
TEST_F(PublishDialogsTest, AKeptPasswordFollowsItsConnection) {
    using Key = std::tuple<std::string, int, std::string>;
    using Items = std::map<Key, std::string>;
    // The entry as it is before an edit: server, port and user. A change to one of these makes a
    // different key, so the old entry has to go when the new one is written.
    const Key original{"ftp.example.org", 21, "web"};
    const struct {
        const char* what;
        std::function<void(FTP_Params&)> edit;
        Items after;
    } cases[] = {
        {"server", [](FTP_Params& p) { p.Server = "ftp.example.net"; },
         Items{{{"ftp.example.net", 21, "web"}, "pw"}}},
        {"port", [](FTP_Params& p) { p.Port = 2121; },
         Items{{{"ftp.example.org", 2121, "web"}, "pw"}}},
        {"user", [](FTP_Params& p) { p.UserName = "admin"; },
         Items{{{"ftp.example.org", 21, "admin"}, "pw"}}},
        {"description", [](FTP_Params& p) { p.Description = "renamed"; }, Items{{original, "pw"}}},
        {"no longer kept", [](FTP_Params& p) { p.KeepPassword = false; }, Items{}},
        {"new password and user",
         [](FTP_Params& p) {
             // Here a new password comes with the new key. The typed text must win over the "pw"
             // that would otherwise be moved, and the entry under the old user must still
             // disappear.
             p.UserName = "admin";
             p.Password = SecretText("new");
         },
         Items{{{"ftp.example.org", 21, "admin"}, "new"}}},
    };
    FTP_Params kept = Params("site");
    kept.KeepPassword = true;
    kept.PasswordInSecretStore = true;
    ScratchFolder site;
    site.Write("site.zmp", "*DST=out\r\n*FTP0=" + FormatFtpRecord(kept).ToStdString() + "\r\n");
    site.Write("out/index.html", "");
    for (const auto& c : cases) {
        // Project and store are made afresh for each case, so an edit cannot affect the next one.
        TProject project(site.ProgramPath("site.zmp"));
        MemorySecretStore store;
        store.Items[original] = "pw";
        PublishConnections list(project.FtpConnections());
        // Works on a copy, as the dialog does, and puts it back whole. The list still knows the
        // original record, which it needs to find the old store entry.
        FTP_Params params = list.At(0);
        c.edit(params);
        list.ReplaceSelected(params);
        list.ApplyTo(project, store);
        EXPECT_EQ(store.Items, c.after) << c.what;
        const FTP_Params stored = ParseFtpRecord(project.FtpConnections()[0]);
        EXPECT_EQ(stored.PasswordInSecretStore, !c.after.empty()) << c.what;
        // The moved password is found under the record's key.
        if (!c.after.empty()) {
            // Matching store contents are not enough: the key worked out from the written record
            // must lead to the entry, or a later login would miss it.
            SecretText found;
            EXPECT_EQ(store.Lookup(SecretKeyOf(stored), found), SecretStore::Result::Ok) << c.what;
        }
    }

    // Deleting the connection deletes its password, unless another
    // connection keeps the same one; a list not applied changes nothing.
    ui.Answer = true;
    TProject project(site.ProgramPath("site.zmp"));
    // Only the description differs, so both records share one store entry.
    FTP_Params twin = kept;
    twin.Description = "twin";
    std::vector<LString> records = {FormatFtpRecord(kept), FormatFtpRecord(twin)};
    MemorySecretStore store;
    store.Items[original] = "pw";
    PublishConnections unapplied(records);
    // The selection stays at index 0 after the first deletion, so the second call removes the
    // other record. Without applying, the store keeps its entry even with the list empty.
    ASSERT_TRUE(unapplied.DeleteSelected());
    ASSERT_TRUE(unapplied.DeleteSelected());
    EXPECT_EQ(store.Items, (Items{{original, "pw"}}));
    PublishConnections list(records);
    // Removes the first record and applies while the twin still refers to the entry, so it must
    // stay. The second round removes the twin, and with it the last user of the password.
    ASSERT_TRUE(list.DeleteSelected());
    list.ApplyTo(project, store);
    EXPECT_EQ(store.Items, (Items{{original, "pw"}}));
    ASSERT_TRUE(list.DeleteSelected());
    list.ApplyTo(project, store);
    EXPECT_TRUE(store.Items.empty());
    EXPECT_TRUE(project.FtpConnections().empty());
}

TEST_F(PublishDialogsTest, TheRecodeListOffersNoneAndTheTables) {
    // The names come from the two tables in the program folder, sorted after "None". That makes
    // "koi8-r" index 2.
    EXPECT_THAT(CharsetChoices(), ElementsAre("None", "cp866", "koi8-r"));
    FTP_Params params = Params("x");
    params.RecodeCharset = "koi8-r";
    ConnectionForm form = ConnectionForm::FromParams(params);
    EXPECT_EQ(form.RecodeIndex, 2);
    EXPECT_TRUE(form.RecodeBoxesEnabled());
    // A record may name a table that is not installed. The form then falls back to index 0,
    // "None", and the boxes that depend on a table are disabled.
    params.RecodeCharset = "mac-thai";
    form = ConnectionForm::FromParams(params);
    EXPECT_EQ(form.RecodeIndex, 0);
    EXPECT_FALSE(form.RecodeBoxesEnabled());

    // "None" stores an empty set.
    FTP_Params result = params;
    // The result starts out with the unknown name, so the check shows that accepting clears it
    // rather than leaving it untouched.
    ASSERT_TRUE(form.Accept(result));
    EXPECT_TRUE(result.RecodeCharset.IsEmpty());
}

TEST_F(PublishDialogsTest, OkRefusesEmptyRequiredFieldsInOrder) {
    struct Case {
        const char* description;
        const char* server;
        const char* user;
        const char* label;
    };
    // With several fields empty, just the first is reported: the first case lacks all three and
    // names the description. A single space counts as empty.
    const Case cases[] = {
        {"", "", "", "Description"},
        {" ", "s", "u", "Description"},
        {"d", "", "", "FTPServer"},
        {"d", "s", "", "Name"},
    };
    for (const Case& c : cases) {
        // The user interface is shared by all cases, and a warning left from the last one would
        // break the exact comparison below.
        ui.Messages.clear();
        ConnectionForm form = ConnectionForm::FromParams(Params("x"));
        form.Description = c.description;
        form.Server = c.server;
        form.UserName = c.user;
        FTP_Params params = Params("unchanged");
        EXPECT_FALSE(form.Accept(params)) << c.label;
        // A refused form must leave the caller's connection as it was, since the user may still
        // cancel the dialog.
        EXPECT_EQ(params.Description, "unchanged");
        EXPECT_THAT(Warnings(), ElementsAre(FormatMes(28, MesName(c.label)).ToStdString()));
        EXPECT_EQ(ui.Kinds.back(), UiHost::BoxKind::Warning);
    }
}

TEST_F(PublishDialogsTest, NumbersAreReadAsLeadingDigitsAndRangeChecked) {
    ConnectionForm form = ConnectionForm::FromParams(Params("x"));
    // Reading stops at the first character that is no digit, which gives 2121. An empty timeout
    // gives the default of 60, and a port of 0 the default of 21.
    form.Port = "2121 (test)";
    form.Timeout = "";
    FTP_Params params = Params("x");
    ASSERT_TRUE(form.Accept(params));
    EXPECT_EQ(params.Port, 2121);
    EXPECT_EQ(params.Timeout, 60);
    form.Port = "0";
    ASSERT_TRUE(form.Accept(params));
    EXPECT_EQ(params.Port, 21);

    // One number lies above 65535, the highest port, and the other is negative. Both are refused
    // with one warning instead of being replaced by the default.
    for (const char* port : {"70000", "-5"}) {
        ui.Messages.clear();
        form.Port = port;
        EXPECT_FALSE(form.Accept(params)) << port;
        EXPECT_EQ(ui.Messages.size(), 1u);
    }
}

TEST_F(PublishDialogsTest, EachRecodeBoxIsStoredOnItsOwn) {
    FTP_Params params = Params("x");
    params.RecodeCharset = "koi8-r";
    params.RecodeHtml = true;
    params.RecodeText = true;
    ConnectionForm form = ConnectionForm::FromParams(params);
    form.RecodeText = false;
    ASSERT_TRUE(form.Accept(params));
    EXPECT_TRUE(params.RecodeHtml);
    EXPECT_FALSE(params.RecodeText);
    // Writing and reading the record again shows that the two boxes have separate places in it,
    // and that one does not overwrite the other.
    const FTP_Params reread = ParseFtpRecord(FormatFtpRecord(params));
    EXPECT_TRUE(reread.RecodeHtml);
    EXPECT_FALSE(reread.RecodeText);
}

TEST_F(PublishDialogsTest, ThePasswordIsKeptOnlyWithKeepAndSomethingToKeep) {
    FTP_Params params = Params("x");
    ConnectionForm form = ConnectionForm::FromParams(params);
    EXPECT_FALSE(form.PasswordEnabled());
    EXPECT_FALSE(form.BindEnabled());

    form.KeepPassword = true;
    EXPECT_TRUE(form.PasswordEnabled());
    // Asking to keep without having a password is no error: the form is accepted, but the
    // connection does not claim to keep one.
    ASSERT_TRUE(form.Accept(params));
    EXPECT_FALSE(params.KeepPassword); // nothing typed, nothing kept before

    form.Password = SecretText("typed");
    ASSERT_TRUE(form.Accept(params));
    EXPECT_TRUE(params.KeepPassword);
    EXPECT_EQ(params.Password, SecretText("typed"));

    // Kept before (in the secret store), nothing typed now: still kept.
    FTP_Params kept = Params("x");
    kept.KeepPassword = true;
    kept.PasswordInSecretStore = true;
    ConnectionForm again = ConnectionForm::FromParams(kept);
    EXPECT_TRUE(again.KeepPassword);
    // The form does not show the stored password, so an empty field here means unchanged, not
    // erased. Treating it as erased would lose the password whenever another setting is edited.
    ASSERT_TRUE(again.Accept(kept));
    EXPECT_TRUE(kept.KeepPassword);
    EXPECT_TRUE(kept.PasswordInSecretStore);

    // Ask forgets a typed password.
    again.KeepPassword = false;
    again.Password = SecretText("typed");
    // With keeping off, the typed text must not reach the connection, where a later lookup would
    // use it without asking.
    ASSERT_TRUE(again.Accept(kept));
    EXPECT_FALSE(kept.KeepPassword);
    EXPECT_TRUE(kept.Password.IsEmpty());
}

TEST_F(PublishDialogsTest, RequireTlsIsShownAndStored) {
    FTP_Params params = Params("x");
    EXPECT_FALSE(ConnectionForm::FromParams(params).RequireTls);
    params.RequireTls = true;
    ConnectionForm form = ConnectionForm::FromParams(params);
    EXPECT_TRUE(form.RequireTls);

    // Accepted both ways on the same connection, so the box is seen to clear the setting as well
    // as to set it.
    form.RequireTls = false;
    ASSERT_TRUE(form.Accept(params));
    EXPECT_FALSE(params.RequireTls);
    form.RequireTls = true;
    ASSERT_TRUE(form.Accept(params));
    EXPECT_TRUE(params.RequireTls);
    EXPECT_TRUE(ParseFtpRecord(FormatFtpRecord(params)).RequireTls);
}

TEST_F(PublishDialogsTest, TheProxyFieldsFollowTheProxyBox) {
    ConnectionForm form = ConnectionForm::FromParams(Params("x"));
    EXPECT_FALSE(form.ProxyEnabled());
    form.UseProxy = true;
    EXPECT_TRUE(form.ProxyEnabled());
    form.ProxyServer = "proxy.example.org";
    form.ProxyPort = "1080";
    FTP_Params params = Params("x");
    ASSERT_TRUE(form.Accept(params));
    EXPECT_TRUE(params.UseProxy);
    EXPECT_EQ(params.ProxyPort, 1080);
    // Unlike the FTP port, where 0 becomes 21, a proxy port of 0 is refused while the proxy is in
    // use.
    form.ProxyPort = "0";
    EXPECT_FALSE(form.Accept(params));
}

} // namespace
