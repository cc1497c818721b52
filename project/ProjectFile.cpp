/*
 * Turns project text into ProjectFileData and back. A line that starts with "*" and contains "="
 * is a setting, and other non-empty lines are entries kept in their order. Settings with unknown
 * names are carried along and written last, so loading and saving does not lose them.
 */
#include "project/ProjectFile.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/LineStore.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"

#include <map>
#include <string_view>

namespace {

constexpr std::string_view FtpPrefix = "*FTP";
// More FTP connections than anyone keeps; longer numbers are never read.
constexpr size_t MaxFtpDigits = 6;

// The record number of "*FTPn" written the way the program writes it
// (decimal, no leading zero), or -1.
int FtpNumber(std::string_view name) {
    // A bare "*FTP" has no number and ends up among the other settings.
    if (name.size() <= FtpPrefix.size() ||
        !EqualNoCase(name.substr(0, FtpPrefix.size()), FtpPrefix))
        return -1;
    const std::string_view digits = name.substr(FtpPrefix.size());
    // "*FTP7" gives 7 and "*FTP07" gives -1. Six digits reach 999999 at most, so the sum below
    // cannot overflow.
    if (digits.size() > MaxFtpDigits || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

void AppendLine(LString& text, const LString& line) {
    text += line;
    text += "\r\n";
}

} // namespace

ProjectFileData ParseProjectText(const LString& text, const LString& fileName) {
    LineStore store;
    store.SetText(text);
    ProjectFileData data;
    bool haveDestination = false, haveLibrary = false, haveSaveStyle = false;
    std::map<int, LString> ftp;
    const std::vector<LString>& lines = store.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const LString& line = lines[i];
        if (line.IsEmpty())
            continue;
        const std::string_view v = line.View();
        const size_t equals = v.find('=');
        if (v[0] != '*' || equals == std::string_view::npos) {
            // The message counts lines from 1, hence i + 1.
            if (line.Contains('\0'))
                throw Exception(FormatMes(MesName("ProjectLineHasNul"), fileName,
                                          LString(static_cast<int>(i + 1)), QuotedText(line)));
            data.entries.push_back(line);
            continue;
        }
        const std::string_view name = v.substr(0, equals);
        // Only the first "=" splits, so the value may contain more of them.
        const LString value(v.substr(equals + 1));
        if (EqualNoCase(name, "*DST")) {
            // The first line of a name wins, even with an empty value, which is why a flag is used
            // instead of testing the value.
            if (!haveDestination)
                data.destination = value;
            haveDestination = true;
        } else if (EqualNoCase(name, "*Library")) {
            if (!haveLibrary)
                data.library = value;
            haveLibrary = true;
        } else if (EqualNoCase(name, "*SaveStyle")) {
            if (!haveSaveStyle)
                data.saveStyle = value.ToInt();
            haveSaveStyle = true;
        } else if (const int n = FtpNumber(name); n >= 0) {
            // Keeps the first record of a number; the map lets the records stand in any order in
            // the file.
            ftp.emplace(n, value);
        } else {
            data.otherSettings.push_back(line);
        }
    }
    // Reading stops at the first gap: numbers 0, 1 and 3 give two records.
    for (int n = 0;; ++n) {
        const auto record = ftp.find(n);
        if (record == ftp.end() || record->second.IsEmpty())
            break;
        data.ftpRecords.push_back(record->second);
    }
    return data;
}

LString FormatProjectText(const ProjectFileData& data) {
    // Summed in 64 bits so that large projects cannot overflow it; beyond the limit the text
    // simply grows without a reservation.
    long long size = 64;
    for (const LString& line : data.entries)
        size += line.Length() + 2;
    for (const LString& record : data.ftpRecords)
        size += record.Length() + 12;
    LString text;
    if (size < 0x7FFF0000)
        text.Reserve(static_cast<int>(size));
    for (const LString& line : data.entries)
        AppendLine(text, line);
    if (!data.destination.IsEmpty())
        AppendLine(text, "*DST=" + data.destination);
    if (!data.library.IsEmpty())
        AppendLine(text, "*Library=" + data.library);
    // Written even when it is 0, unlike the two settings above, which are left out when empty.
    AppendLine(text, "*SaveStyle=" + LString(data.saveStyle));
    // Stops at an empty record, just as the parser does.
    for (size_t n = 0; n < data.ftpRecords.size() && !data.ftpRecords[n].IsEmpty(); ++n)
        AppendLine(text,
                   LString(FtpPrefix) + LString(static_cast<int>(n)) + "=" + data.ftpRecords[n]);
    for (const LString& line : data.otherSettings)
        AppendLine(text, line);
    return text;
}
