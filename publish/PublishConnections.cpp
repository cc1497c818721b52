/*
 * Holds the publishing dialog's connections while they are edited and writes them back on request.
 * FItems and FKeptUnder run in parallel: the second remembers the key under which each password
 * was stored before editing. Add, ReplaceSelected and DeleteSelected change only these lists, and
 * ApplyTo later compares old keys with new ones to update the secret store and then the project.
 */
#include "publish/PublishConnections.h"

#include "base/CodePage.h"
#include "common/MessageFormat.h"
#include "common/UiHost.h"
#include "project/Project.h"
#include "publish/FtpPassword.h"

namespace {

bool SameKey(const SecretKey& a, const SecretKey& b) {
    return a.Server == b.Server && a.Port == b.Port && a.User == b.User;
}

std::optional<SecretKey> KeptKeyOf(const FTP_Params& params) {
    if (!params.PasswordInSecretStore)
        return std::nullopt;
    return SecretKeyOf(params);
}

} // namespace

PublishConnections::PublishConnections(const std::vector<LString>& records) {
    FItems.reserve(records.size());
    for (const LString& record : records) {
        FItems.push_back(ParseFtpRecord(record));
        FKeptUnder.push_back(KeptKeyOf(FItems.back()));
    }
    FSelected = FItems.empty() ? -1 : 0;
}

void PublishConnections::Select(int index) {
    FSelected = index >= 0 && index < Count() ? index : -1;
}

void PublishConnections::Add(const FTP_Params& params) {
    FItems.push_back(params);
    // Keeps both vectors the same length; a new item has no earlier key.
    FKeptUnder.emplace_back();
    FSelected = Count() - 1;
    FModified = true;
}

void PublishConnections::ReplaceSelected(const FTP_Params& params) {
    if (!HasSelection())
        return;
    // FKeptUnder is left as it was, so that ApplyTo can see that the key has changed.
    FItems[FSelected] = params;
    FModified = true;
}

bool PublishConnections::DeleteSelected() {
    if (!HasSelection() || !UserInterface().AskYesNo(FormatMes(92, Description(FSelected)), false))
        return false;
    // The key is saved before the erase, since ApplyTo will no longer find it among the items.
    if (FKeptUnder[FSelected])
        FDeletedKeys.push_back(*FKeptUnder[FSelected]);
    FItems.erase(FItems.begin() + FSelected);
    FKeptUnder.erase(FKeptUnder.begin() + FSelected);
    FModified = true;
    // Deleting the last of three items moves the selection from 2 to 1. Deleting the only item
    // gives -1, which means no selection.
    if (FSelected >= Count())
        FSelected = Count() - 1;
    return true;
}

int PublishConnections::Find(const LString& description) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Description == description)
            return i;
    // A separate second pass, so that an exact match further down wins over an earlier one that
    // differs in case.
    for (int i = 0; i < Count(); ++i)
        if (EqualNoCase(FItems[i].Description.View(), description.View()))
            return i;
    return -1;
}

void PublishConnections::ApplyTo(TProject& project, SecretStore& store) {
    if (!FModified)
        return;
    std::vector<SecretKey> left = std::move(FDeletedKeys);
    FDeletedKeys.clear();
    std::vector<LString> records;
    records.reserve(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i) {
        FTP_Params& params = FItems[i];
        const std::optional<SecretKey>& old = FKeptUnder[i];
        const bool moved = old && !SameKey(*old, SecretKeyOf(params));
        // The kept password is saved again under the connection's new key.
        if (moved && params.KeepPassword && params.Password.IsEmpty()) {
            SecretText password;
            // If the lookup fails, the password stays empty and the connection is still processed.
            if (store.Lookup(*old, password) == SecretStore::Result::Ok)
                params.Password = std::move(password);
        }
        // A password no longer kept leaves the store below, once no other
        // connection keeps it.
        if (!params.KeepPassword)
            params.PasswordInSecretStore = false;
        PrepareKeptPassword(params, store);
        if (old && (moved || !params.PasswordInSecretStore))
            left.push_back(*old);
        // The reference old points at this element, so it may be overwritten only after the old
        // key has been added to left.
        FKeptUnder[i] = KeptKeyOf(params);
        records.push_back(FormatFtpRecord(params));
    }
    // Removal waits until every item has its new key. If two connections share a key and one moves
    // away, the other still holds it here and the stored password stays.
    for (const SecretKey& key : left) {
        bool stillKept = false;
        for (const std::optional<SecretKey>& kept : FKeptUnder)
            stillKept = stillKept || (kept && SameKey(*kept, key));
        if (!stillKept)
            store.Remove(key);
    }
    project.SetFtpConnections(std::move(records));
    FModified = false;
}
