/*
 * Keeps name=value lines in a vector and looks values up by name, in one of two modes chosen by
 * FSorted. Freshly set text is unsorted, is searched from the front and may be changed through
 * Set. SortByText switches to binary search and closes the list to Set until SetText or Clear
 * resets the flag. Get and Set both rely on FindLine for the position.
 */
#include "common/LineStore.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/TextLines.h"

#include <algorithm>

namespace {

// Gives an empty name both for a line without "=" and for "=text"; HasName tells these two apart.
std::string_view NameOf(const LString& line) {
    const std::string_view v = line.View();
    const size_t eq = v.find('=');
    return eq == std::string_view::npos ? std::string_view() : v.substr(0, eq);
}

bool HasName(const LString& line) {
    return line.View().find('=') != std::string_view::npos;
}

} // namespace

void LineStore::SetText(const LString& text) {
    FLines.clear();
    // New lines arrive in file order, so a flag left from an earlier sort would send FindLine into
    // a binary search over unsorted data.
    FSorted = false;
    FLines = Engine::SplitLines(text.View());
}

LString LineStore::Text() const {
    LString text;
    size_t total = 0;
    for (const LString& line : FLines)
        total += static_cast<size_t>(line.Length()) + 2;
    // The total counts two extra characters per line for CR LF. It is capped because Reserve takes
    // an int.
    text.Reserve(static_cast<int>(std::min<size_t>(total, 0x7FFFFF00)));
    for (const LString& line : FLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Returns a 0-based index, or -1 when no line has the name.
int LineStore::FindLine(const LString& name) const {
    const std::string_view wanted = name.View();
    if (FSorted) {
        // Lines sorted by text: the first line whose name equals `wanted` is
        // found by its prefix `wanted=`; equal names sort together, in order.
        auto key = [&](const LString& line) { return line.View(); };
        // The "=" belongs to the probe so that the name has to end there: "ab=" does not match
        // "abc=1".
        LString probe = name + "=";
        // Must order exactly as SortByText does. A line starting with the probe is not less than
        // it, so the first candidate found settles the answer.
        auto it = std::lower_bound(
            FLines.begin(), FLines.end(), probe,
            [&](const LString& a, const LString& b) { return CompareNoCase(key(a), key(b)) < 0; });
        for (; it != FLines.end(); ++it) {
            const std::string_view v = it->View();
            if (v.size() < probe.View().size() ||
                !EqualNoCase(v.substr(0, probe.Length()), probe.View()))
                break;
            return static_cast<int>(it - FLines.begin());
        }
        return -1;
    }
    for (size_t i = 0; i < FLines.size(); ++i)
        if (HasName(FLines[i]) && EqualNoCase(NameOf(FLines[i]), wanted))
            return static_cast<int>(i);
    return -1;
}

LString LineStore::Get(const LString& name) const {
    const int i = FindLine(name);
    if (i < 0)
        return LString();
    const std::string_view v = FLines[i].View();
    // Cuts at the first "=", so "a=b=c" has the value "b=c". A line "a=" gives the same empty text
    // as a missing name.
    return LString(v.substr(v.find('=') + 1));
}

void LineStore::Set(const LString& name, const LString& value) {
    // Set appends at the end or rewrites in place, either of which could break the order that the
    // binary search needs.
    if (FSorted)
        AssertionFailure("!sorted", "LineStore", __LINE__);
    const int i = FindLine(name);
    if (value.IsEmpty()) {
        if (i >= 0)
            FLines.erase(FLines.begin() + i);
        return;
    }
    // A line break inside would split the line and could forge other keys.
    LString line = name + "=" + value;
    char* p = line.MutableData();
    for (int k = 0; k < line.Length(); ++k)
        if (p[k] == '\r' || p[k] == '\n')
            p[k] = '?';
    if (i >= 0)
        FLines[i] = std::move(line);
    else
        FLines.push_back(std::move(line));
}

void LineStore::SortByText() {
    // A stable sort keeps lines that differ only in letter case in their previous order.
    std::stable_sort(FLines.begin(), FLines.end(), [](const LString& a, const LString& b) {
        return CompareNoCase(a.View(), b.View()) < 0;
    });
    FSorted = true;
}
