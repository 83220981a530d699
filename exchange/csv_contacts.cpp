// The address book's CSV: its own columns both ways, and on the way in the contact files
// other programs write (Google Contacts in its old and new form, Outlook, Thunderbird, and
// the plain names Apple's and most other programs use), found by their column names. What a
// row has no column for goes into Notes as labelled lines; the writer makes columns of them.
#include <algorithm>
#include <cctype>
#include <map>

#include "exchange/contact_details.h"
#include "exchange/csv.h"
#include "exchange/tables.h"
#include "exchange/vcard.h"  // the phone cells as one text and back
#include "platform/pmlang.h"

namespace exchange {

namespace {

// The order is shared by kColumns and by the cells WriteAddressCsv lists for a row, so the three
// must change together. The last enumerator is the number of columns.
enum Field { kName, kArea, kPhone, kExt, kAddress, kNotes, kDate, kFields };
constexpr const char* kColumns[kFields] = {"Name", "Area Code", "Phone Number", "Extension", "Address", "Notes", "Date"};

// These three enums index the arrays name, address and birth that a row's cells are collected in;
// the last enumerator of each gives the array its size.
enum NamePart { kPrefix, kFirst, kMiddle, kLast, kSuffix, kNameParts };
enum AddressPart { kFormatted, kStreet, kStreet2, kStreet3, kExtended, kPoBox, kCity, kRegion, kPostal, kCountry, kAddressParts };
enum BirthPart { kYear, kMonth, kDay, kBirthParts };

// What one column holds.
enum class Role {
    Field,        // one of the row's own cells (which: Field)
    NamePart,     // a part of the name, when no column holds it whole (which: NamePart)
    Value,        // a detail's value
    Type,         // the type of its group's detail ("* Home", "Mobile")
    AddressPart,  // which: AddressPart
    BirthPart,    // which: BirthPart
    Ignore,       // bookkeeping of the program that wrote it
    Other,        // a column nobody knows: "Header: value" in Notes
};

// A detail made of one column or several (Outlook's Business Street, City, ...; Google's
// "Phone 1 - Type" and "Phone 1 - Value").
struct Group {
    DetailKind kind;
    std::string type;
    int rank;  // phones: the lowest rank with a number fills the row's phone cells
};

// The defaults describe an unknown column, whose cells go into the notes. The role decides which
// array the field "which" indexes; group is an index into Layout::groups, or -1 for roles that
// belong to no group.
struct Column {
    Role role = Role::Other;
    int which = 0;
    int group = -1;
    const char* nothing = nullptr;  // a value that means "not set" ("0/0/00", "Normal")
};

// Makes headers compare equal whatever their case, blanks and common punctuation: "E-mail 2
// Address" becomes "email2address". Parentheses stay, so "E-mail (work)" becomes "email(work)",
// matches no alias and is left to the label check at the end of layoutOf.
std::string folded(std::string_view s)
{
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '_' || c == '-' || c == '.' || c == '\'' || c == '/')
            continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// Unlike folded, this keeps blanks and punctuation, which is how "Birth Day" can be told from
// "Birthday".
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A column's meaning without its group: the table of names.
struct Alias {
    // The role decides which of the other members count: "which" for Field and NamePart; kind,
    // type and rank for Value. The others are fillers there, such as the Email kind given to name
    // columns.
    Role role;
    int which;
    DetailKind kind;
    const char* type;
    int rank;
    const char* nothing;
};

using AliasTable = std::map<std::string, Alias>;

// Keys are stored folded, as layoutOf looks them up. Spellings that fold alike, such as "E-mail
// Address" and "Email Address", share one entry, and a later assignment to a key replaces the
// earlier one.
void addAliases(AliasTable& t)
{
    auto field = [&](const char* h, int f) { t[folded(h)] = {Role::Field, f, DetailKind::Email, "", 0, nullptr}; };
    auto name = [&](const char* h, int part) { t[folded(h)] = {Role::NamePart, part, DetailKind::Email, "", 0, nullptr}; };
    // The rank is compared for phones alone, so the other kinds can keep the default 5.
    auto detail = [&](const char* h, DetailKind k, const char* type = "", int rank = 5, const char* nothing = nullptr) {
        t[folded(h)] = {Role::Value, 0, k, type, rank, nothing};
    };
    auto ignore = [&](const char* h) { t[folded(h)] = {Role::Ignore, 0, DetailKind::Email, "", 0, nullptr}; };
    // A column kept under its name unless it holds its program's default.
    auto unlessDefault = [&](const char* h, const char* nothing) {
        t[folded(h)] = {Role::Other, 0, DetailKind::Email, "", 0, nothing};
    };
    for (int f = 0; f < kFields; ++f)
        field(kColumns[f], f);
    // Several headers can mean the same cell of the row. When a file has more than one of them,
    // layoutOf gives the cell to the first.
    field("Display Name", kName);  // Thunderbird
    field("Full Name", kName);
    field("Ext", kExt);
    field("Note", kNotes);

    name("Name Prefix", kPrefix), name("Title", kPrefix), name("Prefix", kPrefix);  // Outlook's Title is "Dr."
    name("First Name", kFirst), name("Given Name", kFirst), name("First", kFirst);
    name("Middle Name", kMiddle), name("Additional Name", kMiddle), name("Middle", kMiddle);
    name("Last Name", kLast), name("Family Name", kLast), name("Surname", kLast), name("Last", kLast);
    name("Name Suffix", kSuffix), name("Suffix", kSuffix);

    using K = DetailKind;
    for (const char* h : {"E-mail Address", "E-mail 2 Address", "E-mail 3 Address", "Primary Email", "Secondary Email",
                          "Email", "E-mail", "Email Address"})
        detail(h, K::Email);
    detail("Work Email", K::Email, "work");
    detail("Home Email", K::Email, "home");
    // Phones, ranked: the row's phone cells take the primary or mobile number before a fax.
    const struct {
        const char* header;
        const char* type;
        int rank;
    } phones[] = {{"Primary Phone", "", 0},       {"Phone", "", 0},       {"Mobile Phone", "cell", 1},     {"Mobile Number", "cell", 1},
                  {"Mobile", "cell", 1},          {"Cell Phone", "cell", 1},       {"Business Phone", "work", 2},
                  {"Business Phone 2", "work", 2}, {"Work Phone", "work", 2},      {"Home Phone", "home", 3},
                  {"Home Phone 2", "home", 3},    {"Other Phone", "other", 4},     {"Company Main Phone", "main", 4},
                  {"Car Phone", "car", 4},        {"Callback", "callback", 4},     {"Radio Phone", "radio", 4},
                  {"Assistant's Phone", "assistant", 4}, {"TTY/TDD Phone", "textphone", 4}, {"ISDN", "isdn", 4},
                  {"Telex", "telex", 6},          {"Pager", "pager", 7},           {"Pager Number", "pager", 7},
                  {"Business Fax", "work, fax", 8}, {"Home Fax", "home, fax", 8},  {"Other Fax", "fax", 8},
                  {"Fax Number", "fax", 8},       {"Fax", "fax", 8}};
    for (const auto& p : phones)
        detail(p.header, K::Phone, p.type, p.rank);
    for (const char* h : {"Company", "Organization", "Organization Name", "Company Name"})
        detail(h, K::Organization);
    for (const char* h : {"Department", "Organization Department"})
        detail(h, K::Department);
    for (const char* h : {"Job Title", "Organization Title"})
        detail(h, K::JobTitle);
    for (const char* h : {"Web Page", "Web Page 1", "Web Page 2", "Website", "Web", "URL"})
        detail(h, K::Web);
    detail("Personal Web Page", K::Web, "home");
    detail("Business Web Page", K::Web, "work");
    detail("Birthday", K::Birthday, "", 5, "0/0/00");
    detail("Anniversary", K::Anniversary, "", 5, "0/0/00");
    detail("Nickname", K::Nickname);
    for (const char* h : {"IMAddress", "IM Address", "Screen Name"})
        detail(h, K::Chat);
    detail("Gender", K::Gender, "", 5, "Unspecified");
    detail("Language", K::Language);
    for (const char* h : {"Categories", "Group Membership", "Labels"})
        detail(h, K::Categories);
    detail("Spouse", K::Relation, "spouse");
    detail("Children", K::Relation, "child");
    detail("Manager's Name", K::Relation, "manager");
    detail("Assistant's Name", K::Relation, "assistant");
    // Outlook's defaults in every row say nothing about the person.
    unlessDefault("Priority", "Normal");
    unlessDefault("Sensitivity", "Normal");
    unlessDefault("Private", "False");
    ignore("E-mail Display Name"), ignore("E-mail 2 Display Name"), ignore("E-mail 3 Display Name");
    ignore("E-mail Type"), ignore("E-mail 2 Type"), ignore("E-mail 3 Type");
}

// The columns of an address made of parts, by group: Outlook's "Business Street", ...,
// Thunderbird's "Home Address", ..., and parts without a group.
struct PartAlias {
    // The group is the key that joins parts: "Business Street" and "Business City" both carry
    // "Business", so they fill one address of type "work".
    std::string group;
    const char* type;
    int part;
    int role;  // 0 address, 1 birthday
};

// Every prefix is combined with every part name of its program. "Home" is in both lists, and names
// both share, such as "Home City", give the same entry twice. Thunderbird's "Address" and
// Outlook's "Street" both fill the street part.
void addPartAliases(std::map<std::string, PartAlias>& t)
{
    struct Prefix {
        const char* prefix;
        const char* type;
    };
    const Prefix outlook[] = {{"Business", "work"}, {"Home", "home"}, {"Other", "other"}};
    const Prefix thunderbird[] = {{"Home", "home"}, {"Work", "work"}};
    const struct {
        const char* name;
        int part;
    } outlookParts[] = {{"Street", kStreet},           {"Street 2", kStreet2},           {"Street 3", kStreet3},
                        {"City", kCity},               {"State", kRegion},               {"Postal Code", kPostal},
                        {"Country/Region", kCountry},  {"Country", kCountry},            {"PO Box", kPoBox}},
      thunderbirdParts[] = {{"Address", kStreet}, {"Address 2", kStreet2}, {"City", kCity},
                            {"State", kRegion},   {"ZipCode", kPostal},    {"Country", kCountry}};
    for (const auto& g : outlook)
        for (const auto& p : outlookParts)
            t[folded(std::string(g.prefix) + " " + p.name)] = {g.prefix, g.type, p.part, 0};
    for (const auto& g : thunderbird)
        for (const auto& p : thunderbirdParts)
            t[folded(std::string(g.prefix) + " " + p.name)] = {g.prefix, g.type, p.part, 0};
    for (const auto& p : std::initializer_list<std::pair<const char*, int>>{
             {"Street", kStreet}, {"Street 2", kStreet2}, {"City", kCity}, {"State", kRegion}, {"Region", kRegion},
             {"ZIP", kPostal}, {"Postal Code", kPostal}, {"ZIP Code", kPostal}, {"Country", kCountry}, {"PO Box", kPoBox}})
        t[folded(p.first)] = {"Address", "", p.second, 0};
    t[folded("Birth Year")] = {"Birthday", "", kYear, 1};
    t[folded("Birth Month")] = {"Birthday", "", kMonth, 1};
    // This key is stored with its blank, since folding would turn it into "birthday", the name of
    // the whole date. No folded header contains a blank, so only the special case in layoutOf
    // finds it.
    t["birth day"] = {"Birthday", "", kDay, 1};
}

// The table is built at the first call and kept for later ones, so looking up a header does not
// build it again.
const AliasTable& aliases()
{
    static const AliasTable table = [] {
        AliasTable t;
        addAliases(t);
        return t;
    }();
    return table;
}

const std::map<std::string, PartAlias>& partAliases()
{
    static const std::map<std::string, PartAlias> table = [] {
        std::map<std::string, PartAlias> t;
        addPartAliases(t);
        return t;
    }();
    return table;
}

// Google's numbered columns: "E-mail 1 - Value", "Phone 2 - Type", "Address 1 - City",
// "Organization 1 - Title". False when the header is not of that form.
struct Numbered {
    std::string group;  // "Phone 2"
    std::string kind;   // folded: "phone"
    std::string part;   // folded: "value"
};

bool numbered(std::string_view header, Numbered& n)
{
    const size_t dash = header.find(" - ");
    if (dash == std::string_view::npos)
        return false;
    const std::string_view left = TrimBlanks(header.substr(0, dash));
    const size_t space = left.find_last_of(' ');
    // The last word before the dash must be all digits: "Phone 2" passes, "Home Phone" does not.
    // The size test is there because all_of is true for an empty range.
    if (space == std::string_view::npos || space + 1 == left.size() ||
        !std::all_of(left.begin() + static_cast<std::ptrdiff_t>(space) + 1, left.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    n = {std::string(left), folded(left.substr(0, space)), folded(header.substr(dash + 3))};
    return true;
}

// Where each column goes, and the groups the details are made of.
struct Layout {
    // columns and headers run parallel to the header record, so a cell's position in a row finds
    // both. The groups stand in the order first met, which becomes the order of the detail lines
    // in the notes.
    std::vector<Column> columns;
    std::vector<Group> groups;
    std::vector<std::string> headers;
    bool known = false;  // the header names at least one column someone knows
};

// Tries each header against whole column names, then parts of an address or birthday, then the
// numbered form, and last the labels SplitDetails knows. Numbered headers skip the first two
// tables. A header nothing recognises keeps the role Other.
Layout layoutOf(const std::vector<std::string>& header)
{
    Layout l;
    std::map<std::string, int> groupOf;
    // Gives the index of the key's group. The first column to use a key sets the group's kind,
    // type and rank; later ones just join it, as emplace does not replace an existing entry.
    auto group = [&](const std::string& key, DetailKind kind, const std::string& type, int rank) {
        auto [at, made] = groupOf.emplace(key, static_cast<int>(l.groups.size()));
        if (made)
            l.groups.push_back({kind, type, rank});
        return at->second;
    };
    std::vector<bool> ownField(kFields, false);
    for (const std::string& h : header) {
        Column c;
        // Folded, Thunderbird's "Birth Day" would be "Birthday", and Google's "E-mail 2 - Type"
        // Outlook's "E-mail 2 Type".
        const std::string f = lower(TrimBlanks(h)) == "birth day" ? std::string("birth day") : folded(h);
        Numbered n;
        const bool isNumbered = numbered(h, n);
        // The ownField test lets a repeated name fall through to the later checks. WriteAddressCsv
        // can write a second "Address" column for addresses kept in the notes: the first one fills
        // the row's cell, and the second is recognised by its label as an Address detail.
        if (auto a = aliases().find(f);
            !isNumbered && a != aliases().end() && !(a->second.role == Role::Field && ownField[a->second.which])) {
            const Alias& al = a->second;
            c.role = al.role;
            c.which = al.which;
            c.nothing = al.nothing;
            if (al.role == Role::Field)
                ownField[al.which] = true;
            // With the full header as the key, "E-mail Address" and "E-mail 2 Address" stay
            // separate details instead of merging into one group.
            if (al.role == Role::Value)
                c.group = group(h, al.kind, al.type, al.rank);  // a group of its own
        } else if (auto p = partAliases().find(f); !isNumbered && p != partAliases().end()) {
            const PartAlias& pa = p->second;
            c.role = pa.role == 0 ? Role::AddressPart : Role::BirthPart;
            c.which = pa.part;
            c.group = group(pa.group, pa.role == 0 ? DetailKind::Address : DetailKind::Birthday, pa.type, 5);
        } else if (isNumbered) {
            // Events of any sort are filed as anniversaries; the event's own label column, when
            // there is one, becomes the type of the detail.
            static const std::map<std::string, DetailKind> kKinds = {
                {"email", DetailKind::Email}, {"phone", DetailKind::Phone},  {"address", DetailKind::Address},
                {"website", DetailKind::Web}, {"im", DetailKind::Chat},      {"relation", DetailKind::Relation},
                {"event", DetailKind::Anniversary}};
            static const std::map<std::string, int> kParts = {
                {"formatted", kFormatted}, {"street", kStreet}, {"extendedaddress", kExtended}, {"pobox", kPoBox},
                {"city", kCity},           {"region", kRegion}, {"postalcode", kPostal},         {"country", kCountry}};
            if (auto k = kKinds.find(n.kind); k != kKinds.end()) {
                // Numbered phones all get the same rank, because their type stands in the cells
                // and is not known from the header.
                const int rank = k->second == DetailKind::Phone ? 2 : 5;
                if (n.part == "value") {
                    c.role = Role::Value;
                } else if (n.part == "type" || n.part == "label") {
                    c.role = Role::Type;
                } else if (auto part = kParts.find(n.part); part != kParts.end() && k->second == DetailKind::Address) {
                    c.role = Role::AddressPart;
                    c.which = part->second;
                }
                // A part that is not in the lists leaves the role Other, so the column makes no
                // group and its cells go into the notes under the full header.
                if (c.role != Role::Other)
                    c.group = group(n.group, k->second, std::string(), rank);
            } else if (n.kind == "organization") {
                // Name, title and department are details of different kinds, so each is a group of
                // its own, keyed by its header. Department also stands in for unknown parts here,
                // but the next test lets just the three named parts through.
                const DetailKind kind = n.part == "name" ? DetailKind::Organization
                                        : n.part == "title" ? DetailKind::JobTitle
                                        : DetailKind::Department;
                if (n.part == "name" || n.part == "title" || n.part == "department") {
                    c.role = Role::Value;
                    c.group = group(h, kind, std::string(), 5);
                } else if (n.part == "type") {
                    c.role = Role::Ignore;
                }
            }
        } else {
            // This program's own detail columns: "E-mail (work)", "Phone 2".
            std::string_view label = TrimBlanks(h);
            // Takes off the number WriteAddressCsv adds to a repeated header, so that "E-mail
            // (work) 2" is looked up as "E-mail (work)".
            const size_t space = label.find_last_of(' ');
            if (space != std::string_view::npos && space + 1 < label.size() &&
                std::all_of(label.begin() + static_cast<std::ptrdiff_t>(space) + 1, label.end(),
                            [](char ch) { return ch >= '0' && ch <= '9'; }))
                label = label.substr(0, space);
            std::string rest;
            // A made-up value turns the header into a line SplitDetails can judge: "Phone (cell)"
            // becomes "Phone (cell): x" and gives one detail of kind Phone and type "cell". An
            // unknown label gives none.
            const std::vector<Detail> d = SplitDetails(std::string(label) + ": x", rest);
            if (d.size() == 1 && rest.empty()) {
                c.role = Role::Value;
                c.group = group(h, d[0].kind, d[0].type, d[0].kind == DetailKind::Phone ? 3 : 5);
            }
        }
        // Columns that are merely ignored or unknown do not make a header line: ReadAddressCsv
        // refuses a file where known stays false.
        if (c.role != Role::Other && c.role != Role::Ignore)
            l.known = true;
        l.columns.push_back(c);
        l.headers.push_back(h);
    }
    return l;
}

// Google's cells hold several values apart by " ::: "; its types mark the primary one "* ".
std::vector<std::string> values(std::string_view cell)
{
    std::vector<std::string> out;
    for (;;) {
        // The search leaves out the blanks around the colons, which TrimBlanks removes from each
        // piece. Empty pieces are dropped: "a ::: ::: b" gives "a" and "b". Without a separator
        // the whole remaining cell is the last piece.
        const size_t sep = cell.find(":::");
        if (std::string_view v = TrimBlanks(cell.substr(0, sep)); !v.empty())
            out.emplace_back(v);
        if (sep == std::string_view::npos)
            return out;
        cell.remove_prefix(sep + 3);
    }
}

// Brings a type cell into the form a detail line uses: "* Home ::: Work" becomes "home, work".
std::string typeText(std::string_view cell)
{
    std::string out;
    for (std::string& v : values(cell)) {
        std::string_view t = v;
        if (!t.empty() && t[0] == '*')
            t = TrimBlanks(t.substr(1));
        if (!t.empty())
            out += (out.empty() ? "" : ", ") + lower(t);
    }
    return out;
}

// Empty parts are left out together with their joint, so "", "Ann", "", "Lee" joined by a blank
// give "Ann Lee".
std::string joined(const std::vector<std::string>& parts, const char* joint)
{
    std::string out;
    for (const std::string& p : parts)
        if (!p.empty())
            out += (out.empty() ? "" : joint) + p;
    return out;
}

// A group's cells in one row.
struct GroupCells {
    // values holds whole values; address and birth hold the parts, which makeRow puts together
    // only when the group has no whole value.
    std::vector<std::string> values;
    std::string type;
    std::string address[kAddressParts];
    std::string birth[kBirthParts];
};

std::string addressText(const GroupCells& g)
{
    // A formatted address is already complete, so it wins over the parts. Otherwise the street
    // "Main St 1", city "Springfield", region "IL" and postal code "62701" give "Main St
    // 1\nSpringfield, IL 62701".
    if (!g.address[kFormatted].empty())
        return g.address[kFormatted];
    const std::string regionCode = joined({g.address[kRegion], g.address[kPostal]}, " ");
    return joined({g.address[kStreet], g.address[kStreet2], g.address[kStreet3], g.address[kExtended], g.address[kPoBox],
                   joined({g.address[kCity], regionCode}, ", "), g.address[kCountry]},
                  "\n");
}

// 1980-04-01 however the file wrote it; any other text as it is.
std::string dateText(const std::string& v)
{
    CDATE d{};
    // An empty text parses as a date not set, so DateSet has to be asked as well before the date
    // is written out.
    if (ParseCsvDate(v, d) && DateSet(d))
        return IsoDate(d);
    return v;
}

// Sorts the cells by the role of their column, then fills the row. The order matters: phone, name
// and address first take what they lack from the details, and what is left goes into the notes.
// Returns false, with e set, when the Date cell is not a date.
bool makeRow(CsvRecord& r, const Layout& l, AddressEntry& a, LostItems& inNotes, std::vector<bool>& used, ReadError& e)
{
    std::string own[kFields], name[kNameParts];
    std::vector<GroupCells> cells(l.groups.size());
    std::vector<std::string> others;
    // The loop ends with the shorter of the two, so a record with fewer fields than the header
    // just leaves the remaining cells empty.
    for (size_t f = 0; f < r.fields.size() && f < l.columns.size(); ++f) {
        std::string& v = r.fields[f];
        const Column& c = l.columns[f];
        if (TrimBlanks(v).empty() || (c.nothing && TrimBlanks(v) == c.nothing) || c.role == Role::Ignore)
            continue;
        // The mark is set for a cell that really holds something, so ReadAddressCsv can name the
        // columns that contributed to the import.
        used[f] = true;
        switch (c.role) {
        case Role::Field: own[c.which] = std::move(v); break;
        case Role::NamePart: name[c.which] = std::string(TrimBlanks(v)); break;
        case Role::Value:
            // One cell may give several details: "a ::: b" in an e-mail column makes two lines of
            // the same type.
            for (std::string& one : values(v))
                cells[static_cast<size_t>(c.group)].values.push_back(std::move(one));
            break;
        case Role::Type: cells[static_cast<size_t>(c.group)].type = typeText(v); break;
        case Role::AddressPart: cells[static_cast<size_t>(c.group)].address[c.which] = std::string(TrimBlanks(v)); break;
        case Role::BirthPart: cells[static_cast<size_t>(c.group)].birth[c.which] = std::string(TrimBlanks(v)); break;
        default: others.push_back(std::string(TrimBlanks(l.headers[f])) + ": " + std::string(TrimBlanks(v)));
        }
    }
    CDATE date{};
    // An empty cell passes as a date not set. Any other text that is no date ends the reading, and
    // with it the import of the whole file.
    if (!ParseCsvDate(own[kDate], date)) {
        e = {r.line, PmText("has \"%1\" in %2, which is not a date (the forms read are 2024-03-15, 15.03.2024 "
                            "and 3/15/2024)",
                            {own[kDate], "Date"})};
        return false;
    }
    // The best ranked phone fills the row's phone cells when the file has none of them.
    if (own[kArea].empty() && own[kPhone].empty() && own[kExt].empty()) {
        // cells.size() means that none is found yet. The lowest rank wins, and the earlier group
        // on a tie: with a Home Phone (3) and a Mobile Phone (1) the mobile number is taken, and
        // the home number stays a detail for the notes.
        size_t best = cells.size();
        for (size_t g = 0; g < cells.size(); ++g)
            if (l.groups[g].kind == DetailKind::Phone && !cells[g].values.empty() &&
                (best == cells.size() || l.groups[g].rank < l.groups[best].rank))
                best = g;
        if (best < cells.size()) {
            SplitPhone(cells[best].values.front(), own[kArea], own[kPhone], own[kExt]);
            // The number now stands in the row's own cells, so it is removed here to keep it from
            // appearing in the notes too. Other values of the same group stay.
            cells[best].values.erase(cells[best].values.begin());
        }
    }
    // The details in the header's order; the first address fills the row's own when the file
    // has none.
    std::vector<Detail> details;
    for (size_t g = 0; g < cells.size(); ++g) {
        const Group& group = l.groups[g];
        // A type given in the row's own cell goes before the one the header implies.
        const std::string type = cells[g].type.empty() ? group.type : cells[g].type;
        if (group.kind == DetailKind::Address && cells[g].values.empty()) {
            if (std::string text = addressText(cells[g]); !text.empty())
                details.push_back({group.kind, type, std::move(text)});
        } else if (group.kind == DetailKind::Birthday && cells[g].values.empty()) {
            // A "Birthday" column and the columns for year, month and day share the group key
            // "Birthday", so the parts are used only when the whole date is empty.
            const std::string* b = cells[g].birth;
            if (!b[kMonth].empty() && !b[kDay].empty()) {
                const auto two = [](const std::string& s) { return s.size() == 1 ? "0" + s : s; };
                // Year 1980, month 4 and day 1 give "1980-04-01"; without the year the result is
                // "--04-01".
                details.push_back({group.kind, type, (b[kYear].empty() ? "-" : b[kYear]) + "-" + two(b[kMonth]) + "-" + two(b[kDay])});
            } else if (!b[kYear].empty()) {
                details.push_back({group.kind, type, b[kYear]});
            }
        }
        for (std::string& v : cells[g].values)
            details.push_back({group.kind, type,
                               group.kind == DetailKind::Birthday || group.kind == DetailKind::Anniversary ? dateText(v) : std::move(v)});
    }
    // Moves the first detail of a kind out of the list, so that a value used for the row's name or
    // address is not repeated in the notes. Gives an empty text when there is none.
    auto takeFirst = [&](DetailKind kind) {
        std::string value;
        auto d = std::find_if(details.begin(), details.end(), [&](const Detail& x) { return x.kind == kind; });
        if (d != details.end()) {
            value = std::move(d->value);
            details.erase(d);
        }
        return value;
    };
    // The name is looked for in three places: the column holding it whole, then the parts joined
    // by blanks, then the organization, so an entry for a company is not left nameless.
    a.name = own[kName];
    if (TrimBlanks(a.name).empty())
        a.name = joined({name[kPrefix], name[kFirst], name[kMiddle], name[kLast], name[kSuffix]}, " ");
    if (TrimBlanks(a.name).empty())
        a.name = takeFirst(DetailKind::Organization);
    a.areaCode = std::move(own[kArea]);
    a.phone = std::move(own[kPhone]);
    a.extension = std::move(own[kExt]);
    a.address = std::move(own[kAddress]);
    if (a.address.empty())
        a.address = takeFirst(DetailKind::Address);
    // This must come after both uses of takeFirst, as it writes whatever details are still in the
    // list.
    a.notes = NotesWithDetails(std::move(own[kNotes]), details, inNotes);
    for (const std::string& line : others) {
        a.notes += (a.notes.empty() ? "" : "\n") + line;
        inNotes.add(PM_COUNTED_NOUN("cell of another column", "cells of other columns"));
    }
    a.date = date;
    return true;
}

// Lists the columns for the error message, with " or " before the last: "Name, Area Code, ...
// Notes or Date".
std::string columnList()
{
    std::string out;
    for (int k = 0; k < kFields; ++k)
        out += (k == 0 ? "" : k + 1 == kFields ? " or " : ", ") + std::string(kColumns[k]);
    return out;
}

}  // namespace

// Gathers everything in a local result and moves it to out at the end, so a refused file leaves
// out as it was. The first record sets the layout, and each later one becomes a row as soon as
// ReadCsv hands it over.
bool ReadAddressCsv(std::string_view bytes, Imported<AddressEntry>& out, ReadError& error)
{
    Imported<AddressEntry> got;
    Layout l;
    bool first = true;
    std::vector<bool> used;
    const bool read = ReadCsv(bytes, [&](CsvRecord& r, ReadError& e) {
        if (first) {
            first = false;
            l = layoutOf(r.fields);
            // Without a header line naming its columns a file is not one of ours to read:
            // its cells would land in columns by guesswork.
            if (!l.known) {
                e = {r.line, PmText("is not a header line: it names none of the columns %1", {columnList()})};
                return false;
            }
            // makeRow indexes this by column, so it must have its size before the first row comes.
            used.assign(l.columns.size(), false);
            return true;
        }
        // A record wider than the header would shift its cells out of their columns.
        for (size_t f = l.columns.size(); f < r.fields.size(); ++f)
            if (!r.fields[f].empty()) {
                // Surplus fields that are empty, as trailing separators make them, do not count
                // against the record.
                e = {r.line, PmText("has %1 fields, more than the %2 columns of the header line",
                                    {std::to_string(r.fields.size()), std::to_string(l.columns.size())})};
                return false;
            }
        AddressEntry a;
        if (!makeRow(r, l, a, got.inNotes, used, e))
            return false;
        got.rows.push_back(std::move(a));
        return true;
    }, error);
    if (!read)
        return false;
    // Columns that were empty, or held just their default, in every row are not reported. The rest
    // are split into those that were understood and those kept under their own name.
    for (size_t f = 0; f < l.columns.size(); ++f)
        if (used[f])
            (l.columns[f].role == Role::Other ? got.otherColumns : got.columns).push_back(std::string(TrimBlanks(l.headers[f])));
    out = std::move(got);
    return true;
}

// Works in two passes, because the header line comes first and must name every extra column: the
// first pass splits all the notes and collects the columns, the second writes the records.
std::string WriteAddressCsv(const std::vector<AddressEntry>& rows)
{
    // The labelled lines of every row's notes as columns of their own, in the order first
    // met: "E-mail (work)", then "E-mail (work) 2" for a row's second one.
    std::vector<std::string> notes(rows.size());
    std::vector<std::vector<Detail>> details(rows.size());
    std::vector<std::string> extra;
    std::vector<std::vector<std::pair<size_t, std::string>>> cells(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        details[i] = SplitDetails(rows[i].notes, notes[i]);
        // Counted afresh for each row, so the first work e-mail of every row shares the column
        // "E-mail (work)" and just a second one in the same row goes to "E-mail (work) 2".
        std::map<std::string, int> seen;
        for (Detail& d : details[i]) {
            std::string header = DetailLabel(d.kind);
            if (!d.type.empty())
                header += " (" + d.type + ")";
            if (const int n = ++seen[header]; n > 1)
                header += " " + std::to_string(n);
            auto at = std::find(extra.begin(), extra.end(), header);
            // insert may move the vector's storage, so the iterator is replaced by its result
            // before the column's index is worked out from it.
            if (at == extra.end())
                at = extra.insert(extra.end(), header);
            cells[i].emplace_back(static_cast<size_t>(at - extra.begin()), std::move(d.value));
        }
    }
    std::string out;
    // These are views into the strings of extra, which therefore must not change until the header
    // has been written.
    std::vector<std::string_view> header(std::begin(kColumns), std::end(kColumns));
    header.insert(header.end(), extra.begin(), extra.end());
    AppendCsvRecord(out, header);
    for (size_t i = 0; i < rows.size(); ++i) {
        const AddressEntry& a = rows[i];
        // Kept in a variable because fields holds only views: a temporary would be gone before the
        // record is appended.
        const std::string when = IsoDate(a.date);
        // The notes are written without their detail lines, which go into the extra columns;
        // reading the file makes lines of them again.
        std::vector<std::string_view> fields = {a.name, a.areaCode, a.phone, a.extension, a.address, notes[i], when};
        // The added cells are empty views, so a row without a certain detail still has as many
        // fields as the header.
        fields.resize(kFields + extra.size());
        for (const auto& [column, value] : cells[i])
            fields[kFields + column] = value;
        AppendCsvRecord(out, fields);
    }
    return out;
}

}  // namespace exchange
