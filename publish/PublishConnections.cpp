#include "publish/PublishConnections.h"

#include "base/CodePage.h"
#include "common/MessageFormat.h"
#include "common/UiHost.h"
#include "project/Project.h"
#include "publish/FtpPassword.h"

PublishConnections::PublishConnections(const std::vector<LString>& records) {
    FItems.reserve(records.size());
    for (const LString& record : records)
        FItems.push_back(ParseFtpRecord(record));
    FSelected = FItems.empty() ? -1 : 0;
}

void PublishConnections::Select(int index) {
    FSelected = index >= 0 && index < Count() ? index : -1;
}

void PublishConnections::Add(const FTP_Params& params) {
    FItems.push_back(params);
    FSelected = Count() - 1;
    FModified = true;
}

void PublishConnections::ReplaceSelected(const FTP_Params& params) {
    if (!HasSelection())
        return;
    FItems[FSelected] = params;
    FModified = true;
}

bool PublishConnections::DeleteSelected() {
    if (!HasSelection() || !Ui().AskYesNo(FormatMes(92, Description(FSelected)), false))
        return false;
    FItems.erase(FItems.begin() + FSelected);
    FModified = true;
    if (FSelected >= Count())
        FSelected = Count() - 1;
    return true;
}

int PublishConnections::Find(const LString& description) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Description == description)
            return i;
    for (int i = 0; i < Count(); ++i)
        if (EqualNoCase(FItems[i].Description.View(), description.View()))
            return i;
    return -1;
}

void PublishConnections::ApplyTo(TProject& project, SecretStore& store) {
    if (!FModified)
        return;
    std::vector<LString> records;
    records.reserve(FItems.size());
    for (FTP_Params& params : FItems) {
        PrepareKeptPassword(params, store);
        records.push_back(FormatFtpRecord(params));
    }
    project.SetFtpConnections(std::move(records));
    FModified = false;
}
