/*
 * Turns contact details into labelled lines such as "Phone (cell): 555" at the end of a row's
 * notes, and such lines back into details. One constant table ties each kind to its label, vCard
 * property and counted nouns, and both directions use it, so a label that was written is
 * recognised when read. Writing appends the lines in the order given. Reading climbs from the last
 * line and stops at the first one that does not parse.
 */
#include "exchange/contact_details.h"

#include <cctype>
#include <cstring>

#include "platform/pmlang.h"

namespace exchange {

namespace {

struct DetailInfo {
    DetailKind kind;
    const char* label;
    const char* property;
    const char* one;
    const char* many;
};

// The order matters: infoOf falls back on the first row, and DetailOfProperty takes the first
// match, so "ORG" gives Organization because that row stands before Department.
const DetailInfo kDetails[] = {
    {DetailKind::Email, "E-mail", "EMAIL", PM_COUNTED_NOUN("e-mail address", "e-mail addresses")},
    {DetailKind::Phone, "Phone", "TEL", PM_COUNTED_NOUN("phone number", "phone numbers")},
    {DetailKind::Address, "Address", "ADR", PM_COUNTED_NOUN("address", "addresses")},
    {DetailKind::Organization, "Organization", "ORG", PM_COUNTED_NOUN("organization", "organizations")},
    {DetailKind::Department, "Department", "ORG", PM_COUNTED_NOUN("department", "departments")},
    {DetailKind::JobTitle, "Job title", "TITLE", PM_COUNTED_NOUN("job title", "job titles")},
    {DetailKind::Role, "Role", "ROLE", PM_COUNTED_NOUN("role", "roles")},
    {DetailKind::Web, "Web", "URL", PM_COUNTED_NOUN("web address", "web addresses")},
    {DetailKind::Birthday, "Birthday", "BDAY", PM_COUNTED_NOUN("birthday", "birthdays")},
    {DetailKind::Anniversary, "Anniversary", "ANNIVERSARY", PM_COUNTED_NOUN("anniversary", "anniversaries")},
    {DetailKind::Nickname, "Nickname", "NICKNAME", PM_COUNTED_NOUN("nickname", "nicknames")},
    {DetailKind::Chat, "Chat", "IMPP", PM_COUNTED_NOUN("chat address", "chat addresses")},
    {DetailKind::Categories, "Categories", "CATEGORIES", PM_COUNTED_NOUN("category list", "category lists")},
    {DetailKind::TimeZone, "Time zone", "TZ", PM_COUNTED_NOUN("time zone", "time zones")},
    {DetailKind::Position, "Map position", "GEO", PM_COUNTED_NOUN("map position", "map positions")},
    {DetailKind::Gender, "Gender", "GENDER", PM_COUNTED_NOUN("gender", "genders")},
    {DetailKind::Language, "Language", "LANG", PM_COUNTED_NOUN("language", "languages")},
    {DetailKind::Relation, "Relation", "RELATED", PM_COUNTED_NOUN("relation", "relations")},
};

// A kind without a row gets the first row, Email's, so a new DetailKind needs its own row or its
// lines would begin with "E-mail".
const DetailInfo& infoOf(DetailKind kind)
{
    for (const DetailInfo& d : kDetails)
        if (d.kind == kind)
            return d;
    return kDetails[0];
}

bool sameLetters(std::string_view a, const char* b)
{
    if (a.size() != std::strlen(b))
        return false;
    // The casts are needed because std::tolower is undefined for negative char values, which bytes
    // of UTF-8 text can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "Label (type): value" of a known label, or false.
bool parseLine(std::string_view line, Detail& d)
{
    // The first ": " ends the label, so a value may hold others: "Web: a: b" has the value "a: b".
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view label = line.substr(0, colon);
    std::string_view type;
    if (label.back() == ')') {
        const size_t open = label.rfind(" (");
        if (open == std::string_view::npos)
            return false;
        // In "E-mail (work)", 13 characters long, open is 6, so the type is the 13 - 6 - 3 = 4
        // characters from position 8.
        type = label.substr(open + 2, label.size() - open - 3);
        label = label.substr(0, open);
    }
    const std::string_view value = TrimBlanks(line.substr(colon + 2));
    if (value.empty())
        return false;
    for (const DetailInfo& info : kDetails)
        if (sameLetters(label, info.label)) {
            d = {info.kind, std::string(TrimBlanks(type)), std::string(value)};
            return true;
        }
    return false;
}

}  // namespace

const char* DetailLabel(DetailKind kind)
{
    return infoOf(kind).label;
}

const char* DetailProperty(DetailKind kind)
{
    return infoOf(kind).property;
}

const char* DetailNoun(DetailKind kind, bool many)
{
    return many ? infoOf(kind).many : infoOf(kind).one;
}

bool DetailOfProperty(std::string_view property, DetailKind& kind)
{
    for (const DetailInfo& d : kDetails)
        if (property == d.property) {
            kind = d.kind;  // ORG: the organisation (its department is the reader's to tell)
            return true;
        }
    return false;
}

std::string DetailLine(const Detail& d)
{
    std::string out = DetailLabel(d.kind);
    if (!d.type.empty())
        out += " (" + d.type + ")";
    out += ": ";
    // One line: line breaks (an address's) as commas; control characters as spaces.
    bool afterBreak = false;
    for (char c : TrimBlanks(d.value)) {
        if (c == '\n' || c == '\r') {
            // A run of line breaks gives one comma: "a\r\n\r\nb" becomes "a, b".
            if (!afterBreak)
                out += ", ";
            afterBreak = true;
            continue;
        }
        afterBreak = false;
        out.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
    return out;
}

std::string NotesWithDetails(std::string notes, const std::vector<Detail>& details, LostItems& kept)
{
    for (const Detail& d : details) {
        const std::string line = DetailLine(d);
        if (line.size() <= std::strlen(DetailLabel(d.kind)) + 2)
            continue;  // nothing but the label
        if (!notes.empty())
            notes += '\n';
        notes += line;
        kept.add(DetailNoun(d.kind, false), DetailNoun(d.kind, true));
    }
    return notes;
}

std::vector<Detail> SplitDetails(std::string_view notes, std::string& rest)
{
    std::vector<Detail> found;
    size_t end = notes.size();
    for (;;) {
        // The test for 0 keeps end - 1 from wrapping. For "Tea\nPhone: 1" the first pass finds the
        // break at 3 and takes "Phone: 1"; the second tries "Tea", which does not parse, and
        // leaves it as the rest.
        const size_t lf = end == 0 ? std::string_view::npos : notes.rfind('\n', end - 1);
        const size_t begin = lf == std::string_view::npos ? 0 : lf + 1;
        Detail d{};
        if (end == 0 || !parseLine(notes.substr(begin, end - begin), d))
            break;
        // Lines are met last to first, so each goes in at the front to restore their order.
        found.insert(found.begin(), std::move(d));
        if (begin == 0) {
            end = 0;
            break;
        }
        // The line break before a detail is dropped along with it.
        end = lf;
    }
    rest = std::string(notes.substr(0, end));
    return found;
}

}  // namespace exchange
