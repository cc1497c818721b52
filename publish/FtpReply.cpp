/*
 * Reads single FTP reply lines without keeping state: IsFinalFtpReplyLine and ParsePwdReply go
 * through FtpReplyCode first and so rely on its check that three digits are present.
 */
#include "publish/FtpReply.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int FtpReplyCode(std::string_view line) {
    if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2]))
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

bool IsFinalFtpReplyLine(std::string_view line) {
    if (FtpReplyCode(line) == 0)
        return false;
    // At least three characters are certain here, so line[3] is read only when it exists. In
    // "250-Hello" it is the hyphen, and the reply goes on.
    return line.size() == 3 || line[3] == ' ' || line[3] == '\r' || line[3] == '\n';
}

bool ParsePwdReply(std::string_view line, LString& path) {
    if (FtpReplyCode(line) != 257)
        return false;
    const size_t open = line.find('"', 3);
    if (open == std::string_view::npos)
        return false;
    LString result;
    for (size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            result += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '"') {
            result += '"';
            ++i;
            continue;
        }
        // A lone quote ends the path. The output is written only here, so a failed parse leaves
        // the caller's value alone.
        path = result;
        return true;
    }
    return false;
}

LString CleanReplyLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    LString text(line);
    text.ControlsToSpaces();
    return text;
}
