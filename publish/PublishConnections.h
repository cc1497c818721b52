#pragma once

#include "base/LString.h"
#include "publish/FtpConnection.h"
#include "publish/SecretStore.h"

#include <optional>
#include <vector>

class SecretStore;
class TProject;

// The connection list of the publishing dialog: the project's records in
// order, the selected one (-1: none) and whether the list was changed.
class PublishConnections {
public:
    explicit PublishConnections(const std::vector<LString>& records);

    int Count() const { return static_cast<int>(FItems.size()); }
    const FTP_Params& At(int index) const { return FItems.at(index); }
    // The text an item shows.
    const LString& Description(int index) const { return FItems.at(index).Description; }

    int Selected() const { return FSelected; }
    void Select(int index);
    // Edit, Publish and Delete are enabled only while one is selected.
    bool HasSelection() const { return FSelected >= 0; }

    // New: appends and selects the record.
    void Add(const FTP_Params& params);
    // Edit: replaces the selected record.
    void ReplaceSelected(const FTP_Params& params);
    // Delete: asks question 92 with the description (No by default); Yes
    // removes the record and selects the same position or the last one.
    bool DeleteSelected();

    bool IsModified() const { return FModified; }

    // The first record whose description is `description`, compared exactly
    // and, when none is, without regard to case; -1 when there is none.
    int Find(const LString& description) const;

    // When the list was changed: the project's records become the list's,
    // in order, with kept passwords moved to the secret store, and the
    // project is marked modified. A kept password follows its connection
    // when the server, port or user changed, and leaves the store with a
    // deleted connection or one that no longer keeps it (unless another
    // connection keeps the same key).
    void ApplyTo(TProject& project, SecretStore& store);

private:
    std::vector<FTP_Params> FItems;
    // Per item, the key its password is kept under in the secret store.
    std::vector<std::optional<SecretKey>> FKeptUnder;
    // Keys of deleted items' kept passwords.
    std::vector<SecretKey> FDeletedKeys;
    int FSelected = -1;
    bool FModified = false;
};
