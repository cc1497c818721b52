/*
 * Checks whether a netrc file holds a password for a host and user. Tokens splits the text into
 * words, NetrcHasPassword gathers them into entries in file order, and two passes then search the
 * entries: first those naming the host, then the defaults. The first usable entry wins in either
 * pass.
 */
#include "publish/Netrc.h"

#include "base/CodePage.h"
#include "platform/FileSystem.h"

#include <string>
#include <vector>

namespace {

// Tokens separated by white space; a token in double quotes may hold spaces
// and backslash escapes. "macdef" bodies (up to an empty line) are skipped.
std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        std::string token;
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // A backslash makes the next character literal, so \" puts a quote into the token
                // instead of ending it.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                token += text[i];
            }
            ++i;
        } else {
            while (i < text.size() && !isSpace(text[i]))
                token += text[i++];
        }
        // The token just read is the macro's name and is dropped along with "macdef". In "macdef
        // init", "put a", an empty line and "machine b", reading resumes at "machine"; without an
        // empty line the rest of the text is skipped.
        if (!tokens.empty() && tokens.back() == "macdef") {
            tokens.pop_back();
            const size_t end = text.find("\n\n", i);
            i = end == std::string_view::npos ? text.size() : end + 2;
            continue;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

struct Entry {
    bool isDefault = false;
    std::string machine;
    std::string login;
    bool hasPassword = false;
    SecretText password;
};

} // namespace

bool NetrcHasPassword(const LString& netrcFile, const LString& host, const LString& user,
                      SecretText* password) {
    LString text;
    if (!platform::ReadWholeFile(netrcFile, text))
        return false;
    const std::vector<std::string> tokens = Tokens(text.View());
    std::vector<Entry> entries;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& word = tokens[i];
        const bool hasValue = i + 1 < tokens.size();
        if (word == "machine" && hasValue) {
            // Taking the value with ++i keeps it from being read as a keyword, so a host or user
            // called "login" does no harm.
            entries.push_back(Entry{false, tokens[++i], std::string(), false, SecretText()});
        } else if (word == "default") {
            entries.push_back(Entry{true, std::string(), std::string(), false, SecretText()});
        } else if (entries.empty()) {
            // Words before the first machine or default entry belong to nothing and are ignored.
            continue;
        } else if (word == "login" && hasValue) {
            entries.back().login = tokens[++i];
        } else if (word == "password" && hasValue) {
            entries.back().hasPassword = true;
            entries.back().password = SecretText(tokens[++i]);
        } else if (word == "account" && hasValue) {
            ++i;
        }
    }
    const std::string login = user.ToStdString();
    bool hostNamed = false;
    for (const Entry& entry : entries) {
        if (entry.isDefault || !EqualNoCase(entry.machine, host.View()))
            continue;
        // Set even if the login differs: once the host is named, a default entry may no longer
        // answer for it.
        hostNamed = true;
        if (entry.login == login && entry.hasPassword) {
            if (password)
                *password = entry.password;
            return true;
        }
    }
    if (hostNamed)
        return false;
    for (const Entry& entry : entries) {
        if (entry.isDefault && entry.login == login && entry.hasPassword) {
            if (password)
                *password = entry.password;
            return true;
        }
    }
    return false;
}

LString DefaultNetrcFile() {
    const LString home = platform::HomeFolder();
    // An unknown home folder gives an empty name rather than a file at the root.
    return home.IsEmpty() ? LString() : home + "\\.netrc";
}
