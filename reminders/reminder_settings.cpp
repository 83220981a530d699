/*
 * Keeps the set of to-do lists whose reminders are off, as pairs of path and place, in a small
 * text file and in one copy in memory. The first question loads the copy through loaded(), and
 * later ones are answered from it until ForgetReminderSettings or a change empties it. A change
 * reads the file again, alters the set and writes the whole file back. Since just the lists turned
 * off are recorded, a file that is missing or cannot be read means that every list reminds.
 */
#include "reminders/reminder_settings.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/pmdos.h"
#include "platform/pmsys.h"
#include "platform/pmtext.h"

namespace {

constexpr const char* kFileName = "/reminders";
constexpr const char* kFirstLine = "PM Tessary reminders 1";
constexpr size_t kLimit = 4 << 20;

using Key = std::pair<std::string, std::string>;  // path, place

// An empty optional means not read yet. A set with nothing in it is a full answer, and keeps the
// file from being read at each question.
std::optional<std::set<Key>>& offLists()
{
    static std::optional<std::set<Key>> lists;
    return lists;
}

// A path is written with %, tab and line breaks percent-encoded, so that a line holds it.
std::string encode(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            static const char hex[] = "0123456789ABCDEF";
            // The digits are the high and low halves of the byte: a tab (9) becomes %09 and %
            // itself (0x25) becomes %25, so decode can take every % as the start of an escape.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool decode(const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // An escape cut short gives -1 and fails the whole path: for "%2" at the end, i + 2 is
        // past the last character.
        const int hi = i + 1 < s.size() ? PmHexDigitValue(s[i + 1]) : -1;
        const int lo = i + 2 < s.size() ? PmHexDigitValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Lines "off<TAB>place<TAB>path" after the first; a line that is not one is passed over.
std::set<Key>& loaded()
{
    std::optional<std::set<Key>>& lists = offLists();
    if (lists)
        return *lists;
    // Set before the read, so that a failed read counts as nothing turned off and is not tried
    // again at each question.
    lists.emplace();
    std::vector<uint8_t> data;
    if (PmReadSmallFile((PmConfigFolder() + kFileName).c_str(), kLimit, &data) != NO_ERROR)
        return *lists;
    const std::string text(data.begin(), data.end());
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            first = false;
            if (line != kFirstLine)
                return *lists;  // a file of another kind: nothing in it is ours
            continue;
        }
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.compare(0, tab1, "off") != 0)
            continue;
        std::string path;
        if (decode(line.substr(tab2 + 1), path))
            lists->insert({path, line.substr(tab1 + 1, tab2 - tab1 - 1)});
    }
    return *lists;
}

bool save(const std::set<Key>& lists)
{
    const std::string folder = PmConfigFolder();
    if (PmMakeFolders(folder.c_str()) != NO_ERROR)
        return false;
    std::string text = std::string(kFirstLine) + "\n";
    for (const Key& k : lists)
        text += "off\t" + k.second + "\t" + encode(k.first) + "\n";
    return PmWriteWholeFile((folder + kFileName).c_str(), text.data(), text.size()) == NO_ERROR;
}

}  // namespace

bool RemindersOn(const std::string& documentPath, const std::string& place)
{
    return loaded().count({documentPath, place}) == 0;
}

bool SetRemindersOn(const std::string& documentPath, const std::string& place, bool on)
{
    // Read again first: another running copy may have changed the file.
    offLists().reset();
    std::set<Key>& lists = loaded();
    if (on)
        lists.erase({documentPath, place});
    else
        lists.insert({documentPath, place});
    return save(lists);
}

void ForgetReminderSettings()
{
    offLists().reset();
}
