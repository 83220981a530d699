/*
 * Turns address book rows into vCard 4.0 text and reads vCard files back into rows. Writing is one
 * pass: WriteVCards builds each property with its value escaped, and put folds it into lines.
 * Reading goes line by line: ReadVCards has parseLine split an unfolded line into a Property,
 * takeProperty collects it in the current Card, and finish makes the row once END is reached,
 * since the best phone, address and name are known only when the whole card has been seen. What a
 * row has no column for travels as Detail items, which become labelled lines in the notes and
 * properties again on export.
 */
#include "exchange/vcard.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "exchange/contact_details.h"
#include "platform/pmlang.h"
#include "platform/pmtext.h"

namespace exchange {

namespace {

// ---- Writing ----

bool isControl(unsigned char c)
{
    // CR and LF count as control characters here, so callers must handle line breaks before
    // asking. Bytes from 0x80 up do not count, which lets UTF-8 sequences through untouched.
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

// A text value: backslash, comma and semicolon escaped, line breaks as \n. Control
// characters other than tab cannot stand in a vCard value and are left out.
std::string escapeText(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        case '\r':
            // CR LF is one line break: without skipping the LF, the next round would write a
            // second \n for it.
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += "\\n";
            break;
        case '\n': out += "\\n"; break;
        default:
            if (!isControl(static_cast<unsigned char>(c)))
                out.push_back(c);
        }
    }
    return out;
}

// A quoted parameter value with RFC 6868's carets: ^n a line break, ^' a double quote, ^^ a caret.
std::string quotedParameter(std::string_view s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // The caret itself has to be doubled, or a text that already holds ^n would come back as a
        // line break. Commas, semicolons and colons need nothing here, because the quotes around
        // the value protect them.
        if (c == '^')
            out += "^^";
        else if (c == '"')
            out += "^'";
        else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += "^n";
        } else if (!isControl(static_cast<unsigned char>(c)))
            out.push_back(c);
    }
    return out + "\"";
}

// N from a written name: "Family, Given" or "Given Names Family".
std::string structuredName(std::string_view name)
{
    // A comma decides before a space does: "Berg, Anna Maria" and "Anna Maria Berg" both give
    // "Berg;Anna Maria;;;". A single word becomes the family name with an empty given name. The
    // three semicolons at the end leave the additional names, prefix and suffix empty.
    name = TrimBlanks(name);
    std::string_view family = name, given;
    if (size_t comma = name.find(','); comma != std::string_view::npos) {
        family = TrimBlanks(name.substr(0, comma));
        given = TrimBlanks(name.substr(comma + 1));
    } else if (size_t space = name.find_last_of(' '); space != std::string_view::npos) {
        family = TrimBlanks(name.substr(space + 1));
        given = TrimBlanks(name.substr(0, space));
    }
    return escapeText(family) + ";" + escapeText(given) + ";;;";
}

// Takes one whole logical line without its line end; FoldLine adds the CR LF and any continuation
// lines. Folding has to come last, after the escaping, because it counts the bytes that are really
// written.
void put(std::string& out, std::string_view line)
{
    out += FoldLine(line);
}

// ";TYPE=work,cell" from "work, cell"; quoted when it holds more than letters, digits and
// hyphens.
std::string typeParameter(std::string_view type)
{
    std::string list;
    bool plain = true;
    for (char c : type) {
        if (c == ' ')
            continue;
        // The comma counts as plain so that "work, cell" stays a list of two types without quotes.
        // One other character, such as a dot, puts the whole list in quotes.
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ',');
        list.push_back(c);
    }
    if (list.empty())
        return std::string();
    return ";TYPE=" + (plain ? list : quotedParameter(list));
}

// A list value ("a, b"): each item escaped, joined by commas.
std::string escapedList(std::string_view s)
{
    // The split is at each comma, so the commas between items stay bare while escapeText takes
    // care of what is inside an item. An empty text gives an empty value, not a lone comma.
    std::string out;
    while (true) {
        const size_t comma = s.find(',');
        out += (out.empty() ? "" : ",") + escapeText(TrimBlanks(s.substr(0, comma)));
        if (comma == std::string_view::npos)
            return out;
        s.remove_prefix(comma + 1);
    }
}

// 1980-04-01 as 19800401, the form a date value has; any other text as a text value.
std::string dateValue(std::string_view v)
{
    // The result starts with its own colon or with a VALUE parameter, so the caller appends it
    // straight after the property name and type and must not add a colon. "1980-04-01" gives
    // ":19800401", while "spring 1980" gives ";VALUE=text:spring 1980". Only the shape and the
    // digits are looked at, not whether the day exists.
    if (v.size() == 10 && v[4] == '-' && v[7] == '-') {
        std::string digits = std::string(v.substr(0, 4)) + std::string(v.substr(5, 2)) + std::string(v.substr(8, 2));
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return ":" + digits;
    }
    return ";VALUE=text:" + escapeText(v);
}

// The labelled lines of the notes as the properties they came from.
void putDetails(std::string& out, const std::vector<Detail>& details)
{
    // Organizations and departments are held back until the loop ends, because a department joins
    // the organization before it in one ORG line. A department with no organization before it, or
    // after one that already has its department, gets an ORG with an empty first part: Library,
    // Loans, Archive are written as "ORG:Library;Loans" and "ORG:;Archive". takeProperty skips the
    // empty first part and so reads the same three details back.
    std::vector<std::pair<std::string, std::string>> orgs;  // organization, department
    for (const Detail& d : details) {
        const std::string type = typeParameter(d.type);
        const std::string& v = d.value;
        switch (d.kind) {
        case DetailKind::Organization: orgs.emplace_back(v, std::string()); break;
        case DetailKind::Department:
            if (!orgs.empty() && orgs.back().second.empty())
                orgs.back().second = v;
            else
                orgs.emplace_back(std::string(), v);
            break;
        case DetailKind::Phone: put(out, "TEL" + type + ";VALUE=text:" + escapeText(v)); break;
        case DetailKind::Address:
            // The address goes out twice: as the label, for programs that print it, and as the
            // street, the third of ADR's seven parts. With the other six parts empty, addressOf
            // takes the street on import and gets the lines back unchanged.
            put(out, "ADR" + type + ";LABEL=" + quotedParameter(v) + ":;;" + escapeText(v) + ";;;;");
            break;
        case DetailKind::Birthday:
        case DetailKind::Anniversary: put(out, DetailProperty(d.kind) + type + dateValue(v)); break;
        // Web, chat and map addresses are URIs, written as they are.
        case DetailKind::Web:
        case DetailKind::Chat:
        case DetailKind::Position: put(out, DetailProperty(d.kind) + type + ":" + v); break;
        case DetailKind::Relation: put(out, "RELATED" + type + ";VALUE=text:" + escapeText(v)); break;
        case DetailKind::Nickname:
        case DetailKind::Categories: put(out, DetailProperty(d.kind) + type + ":" + escapedList(v)); break;
        default: put(out, DetailProperty(d.kind) + type + ":" + escapeText(v));
        }
    }
    for (const auto& [org, unit] : orgs)
        put(out, "ORG:" + escapeText(org) + (unit.empty() ? "" : ";" + escapeText(unit)));
}

// ---- Reading ----

bool equalsUpper(std::string_view s, const char* upper)
{
    // Only s is put in upper case for the comparison, so the second argument must already be in
    // upper case or nothing with letters can match.
    const size_t n = std::strlen(upper);
    if (s.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != upper[i])
            return false;
    return true;
}

std::string upper(std::string_view s)
{
    std::string out(s);
    // toupper is undefined for negative values other than EOF, so each byte goes through unsigned
    // char first; bytes of UTF-8 characters would otherwise be negative where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// One parameter of a property, as parseLine leaves it: quotes removed and carets undone when it
// had a name, or the bare word as it stood.
struct Parameter {
    std::string name;  // upper case; a bare value (vCard 2.1) is TYPE
    std::string value;
};

// One content line taken apart. ReadVCards uses a single Property for the whole file and parseLine
// refills it, so pointers from param() are good only until the next line is parsed. The value
// stays raw because its encoding and character set are known only from the parameters; valueText
// applies them.
struct Property {
    std::string name;  // upper case, without its group
    std::vector<Parameter> params;
    std::string value;  // raw bytes
    size_t line;

    const Parameter* param(const char* n) const
    {
        // Names are compared exactly, so n must be in upper case. When a parameter is repeated the
        // first one counts; hasType therefore walks the list itself, since TYPE may stand several
        // times.
        for (const Parameter& p : params)
            if (p.name == n)
                return &p;
        return nullptr;
    }
    bool hasType(const char* t) const
    {
        for (const Parameter& p : params) {
            if (p.name != "TYPE")
                continue;
            // TYPE=work,pref or "work,pref".
            std::string_view v = p.value;
            // Each round looks at the item before the next comma, then cuts it off. With
            // TYPE="work,pref" the first round compares WORK and the second PREF. The argument t
            // has to be in upper case, as equalsUpper demands.
            while (!v.empty()) {
                const size_t comma = v.find(',');
                if (equalsUpper(TrimBlanks(v.substr(0, comma)), t))
                    return true;
                if (comma == std::string_view::npos)
                    break;
                v.remove_prefix(comma + 1);
            }
        }
        return false;
    }
    bool quotedPrintable() const
    {
        // vCard 2.1 may write the encoding as a bare word, "NOTE;QUOTED-PRINTABLE:...", which
        // parseLine files under TYPE; hence the second test.
        const Parameter* e = param("ENCODING");
        return (e && equalsUpper(e->value, "QUOTED-PRINTABLE")) || hasType("QUOTED-PRINTABLE");
    }
};

// RFC 6868's carets in a parameter value.
std::string uncaret(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A caret before any other character, or at the very end, is kept as it is. Skipping the
        // second character of a pair matters for ^^n: it is a caret followed by the letter n, not
        // a line break.
        if (s[i] == '^' && i + 1 < s.size()) {
            const char n = s[i + 1];
            if (n == 'n' || n == 'N') {
                out.push_back('\n');
                ++i;
                continue;
            }
            if (n == '\'') {
                out.push_back('"');
                ++i;
                continue;
            }
            if (n == '^') {
                out.push_back('^');
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// name, parameters and value of one unfolded line; false when it has no colon.
bool parseLine(std::string_view text, size_t line, Property& p)
{
    // The name ends at the first semicolon or colon. On false, p may be half filled and must not
    // be used.
    size_t i = 0;
    while (i < text.size() && text[i] != ';' && text[i] != ':')
        ++i;
    if (i == text.size())
        return false;
    std::string_view name = TrimBlanks(text.substr(0, i));
    if (size_t dot = name.find_last_of('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);  // item1.TEL: the group says nothing we keep
    p.name = upper(name);
    // p still holds the parameters of the line before, which would otherwise be added to this
    // one's.
    p.params.clear();
    p.line = line;
    while (i < text.size() && text[i] == ';') {
        ++i;
        const size_t start = i;
        bool quoted = false;
        // Semicolons and colons between double quotes belong to the value, so LABEL="Floor 2; room
        // 4: left" is one parameter. A quote that is never closed runs to the end of the line, and
        // the line then counts as having no colon.
        while (i < text.size() && (quoted || (text[i] != ';' && text[i] != ':'))) {
            if (text[i] == '"')
                quoted = !quoted;
            ++i;
        }
        if (i == text.size())
            return false;
        // An empty parameter, as in "TEL;;TYPE=home:", is passed over.
        std::string_view param = TrimBlanks(text.substr(start, i - start));
        if (param.empty())
            continue;
        Parameter pa;
        const size_t eq = param.find('=');
        if (eq == std::string_view::npos) {
            pa.name = "TYPE";
            pa.value = std::string(param);
        } else {
            pa.name = upper(TrimBlanks(param.substr(0, eq)));
            std::string value;
            std::string_view v = TrimBlanks(param.substr(eq + 1));
            // The quotes go before uncaret runs. The other way round, the double quotes that ^'
            // stands for would be removed with them.
            for (char c : v)
                if (c != '"')
                    value.push_back(c);
            pa.value = uncaret(value);
        }
        p.params.push_back(std::move(pa));
    }
    // The loop above ends only at a colon, so i + 1 is at most the length of the text and an empty
    // value is fine.
    p.value = std::string(text.substr(i + 1));
    return true;
}

std::string decodeQuotedPrintable(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An equals sign without two hex digits after it is kept as a plain character. "=C3=A9"
        // becomes the two bytes of one UTF-8 character, which is why the character set can be
        // looked at only after this step.
        if (s[i] == '=' && i + 2 < s.size()) {
            const int hi = PmHexDigitValue(s[i + 1]);
            const int lo = PmHexDigitValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// The value's bytes as UTF-8: quoted-printable undone, then its character set.
std::string valueText(const Property& p)
{
    std::string bytes = p.quotedPrintable() ? decodeQuotedPrintable(p.value) : p.value;
    // =00 decodes to a zero byte, which no cell can hold (it would end the text there).
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    const Parameter* cs = p.param("CHARSET");
    const std::string name = cs ? upper(cs->value) : std::string();
    const bool western = name == "ISO-8859-1" || name == "ISO-8859-15" || name == "WINDOWS-1252" ||
                         name == "CP1252" || name == "LATIN1";
    // A named western character set decides on its own. Without one, bytes that are not valid
    // UTF-8 are read as Windows-1252: a lone E9 becomes an e with an acute accent, while C3 A9 is
    // already UTF-8 and passes unchanged. A file that claims UTF-8 but does not hold it takes the
    // same way.
    const std::string text = !western && IsValidUtf8(bytes) ? bytes : Windows1252ToUtf8(bytes);
    // Line breaks (quoted-printable ones are CR LF) are LF in a cell.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// A text value's escapes undone: \n and \N a line break, \\ \, \; \: themselves.
std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash before any other character, or at the end, stays in the text. Taking both
        // characters of a pair at once keeps \\n from being read as a line break: it is a
        // backslash and the letter n.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[i + 1];
            if (n == 'n' || n == 'N') {
                out.push_back('\n');
                ++i;
                continue;
            }
            if (n == '\\' || n == ',' || n == ';' || n == ':') {
                out.push_back(n);
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Splits at the separator where no backslash escapes it; the pieces keep their escapes.
std::vector<std::string_view> splitUnescaped(std::string_view s, char sep)
{
    // The pieces are views into s, so the text behind s must outlive them; callers keep it in a
    // variable of its own. There is at least one piece, even for an empty text, and adjoining
    // separators give empty pieces.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            // Skips the character after the backslash whatever it is, so in \\; the semicolon does
            // separate: the first backslash escapes the second.
            ++i;
            continue;
        }
        if (s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(s.substr(start));
    return out;
}

// A component's values (a list, comma separated) joined by joint.
std::string component(const std::vector<std::string_view>& parts, size_t at, const char* joint)
{
    // Writers may leave out trailing parts, so a part that is not there reads as empty instead of
    // failing.
    if (at >= parts.size())
        return std::string();
    std::string out;
    // Splitting comes before unescaping; otherwise an escaped comma inside an item would look like
    // one between items. Items that are blank are dropped, so the joint never stands at either end
    // or twice in a row.
    for (std::string_view v : splitUnescaped(parts[at], ',')) {
        const std::string piece = std::string(TrimBlanks(unescape(v)));
        if (piece.empty())
            continue;
        if (!out.empty())
            out += joint;
        out += piece;
    }
    return out;
}

// The lines of an ADR. One with nothing but its street part (what this program writes) is
// those lines exactly; else its label; else the street lines, "locality, region code" and
// the country.
std::string addressOf(const Property& p, const std::string& value)
{
    const std::vector<std::string_view> parts = splitUnescaped(value, ';');
    // Starts true only when there is a street with something in it; the loop then turns it false
    // at the first other part that is not blank.
    bool streetOnly = parts.size() >= 3 && !TrimBlanks(parts[2]).empty();
    for (size_t k = 0; k < parts.size() && streetOnly; ++k)
        streetOnly = k == 2 || TrimBlanks(parts[k]).empty();
    if (streetOnly) {
        // Commas that are not escaped separate street lines here. Nothing is trimmed or dropped,
        // unlike in component(), so indents and empty lines of an exported address survive the way
        // back.
        std::string street;
            for (std::string_view v : splitUnescaped(parts[2], ','))
            street += (street.empty() ? "" : "\n") + unescape(v);
        return street;
    }
    if (const Parameter* label = p.param("LABEL"); label && !TrimBlanks(label->value).empty()) {
        // Writers of RFC 6350's own example put \n in the label; RFC 6868 says ^n.
        std::string text;
        const std::string& v = label->value;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size() && (v[i + 1] == 'n' || v[i + 1] == 'N')) {
                text.push_back('\n');
                ++i;
            } else {
                text.push_back(v[i]);
            }
        }
        // valueText decodes only the property's value, not its parameters, so the label's bytes
        // have not been looked at yet; MendUtf8 sees to them here.
        return MendUtf8(text);
    }
    std::vector<std::string> lines;
    // The parts in front of the street, post office box and extended address, come first, each on
    // a line of its own. Empty ones leave no blank line.
    for (size_t k : {0u, 1u, 2u}) {
        std::string c = component(parts, k, "\n");
        // A street component's own line breaks make lines too.
        size_t start = 0;
        while (start <= c.size() && !c.empty()) {
            size_t end = c.find('\n', start);
            std::string piece = std::string(TrimBlanks(std::string_view(c).substr(start, end - start)));
            if (!piece.empty())
                lines.push_back(piece);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    const std::string locality = component(parts, 3, ", "), region = component(parts, 4, ", "),
                      code = component(parts, 5, ", "), country = component(parts, 6, ", ");
    // Locality "Springfield", region "IL" and code "62701" make "Springfield, IL 62701"; without a
    // region it is "Springfield, 62701", and without a locality "IL 62701".
    std::string town = locality;
    const std::string regionCode = region + (!region.empty() && !code.empty() ? " " : "") + code;
    if (!regionCode.empty())
        town += (town.empty() ? "" : ", ") + regionCode;
    if (!town.empty())
        lines.push_back(town);
    if (!country.empty())
        lines.push_back(country);
    std::string out;
    for (const std::string& l : lines)
        out += (out.empty() ? "" : "\n") + l;
    return out;
}

// 4.0 PREF=1 (most preferred) .. 100; 3.0 TYPE=pref and 2.1's bare PREF count as 1.
int preference(const Property& p)
{
    // Lower is better. The answer is 1 to 100 when a preference is given and 101 when there is
    // none, so an entry with even a useless PREF, which counts as 100, still goes before one
    // without.
    if (const Parameter* pref = p.param("PREF")) {
        int v = 0;
        for (char c : pref->value) {
            // The check on v comes before the multiplication, so v never gets past 10009 and a
            // long run of digits cannot overflow the int.
            if (c < '0' || c > '9' || v > 1000)
                return 100;
            v = v * 10 + (c - '0');
        }
        return v >= 1 && v <= 100 ? v : 100;
    }
    return p.hasType("PREF") ? 1 : 101;
}

// YYYYMMDD or YYYY-MM-DD, then perhaps a time; a time in UTC gives the local date.
bool parseTimestamp(std::string_view s, CDATE& out)
{
    s = TrimBlanks(s);
    // Collects the first eight digits and passes over hyphens, so both forms give the same text.
    // Any other character before the eighth digit makes it no date. out is left alone whenever the
    // answer is false.
    std::string digits;
    size_t i = 0;
    for (; i < s.size() && digits.size() < 8; ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digits.push_back(s[i]);
        else if (s[i] != '-')
            return false;
    }
    if (digits.size() != 8)
        return false;
    const int y = std::stoi(digits.substr(0, 4)), m = std::stoi(digits.substr(4, 2)), d = std::stoi(digits.substr(6, 2));
    if (!DateValid(y, m, d))
        return false;
    out = MakeDate(y, m, d);
    // i stands just after the eighth digit, so rest is the time, if there is one. A time without
    // the closing Z is local or has an offset, and the written date is kept.
    std::string_view rest = s.substr(i);
    if (rest.empty() || (rest[0] != 'T' && rest[0] != 't') || rest.back() != 'Z')
        return true;
    // Only digits are gathered, so 23:30:00 and 233000 are alike and a fraction of a second comes
    // after the six digits that are used. 2024-03-15T23:30:00Z becomes March 16 two hours east of
    // UTC. With fewer than six digits the date stands as written.
    std::string t;
    for (char c : rest.substr(1))
        if (c >= '0' && c <= '9')
            t.push_back(c);
    if (t.size() >= 6)
        out = LocalDateOfUtc(y, m, d, std::stoi(t.substr(0, 2)), std::stoi(t.substr(2, 2)), std::stoi(t.substr(4, 2)));
    return true;
}

// The words by which a lost property is counted, for one and for several; property is in upper
// case, as parseLine leaves names.
struct Noun {
    const char* property;
    const char* one;
    const char* many;
};

// Searched by countLost for properties that takeProperty could not place. A name missing here is
// still counted, among the "other details".
const Noun kNouns[] = {
    {"PHOTO", PM_COUNTED_NOUN("photo", "photos")},
    {"EMAIL", PM_COUNTED_NOUN("e-mail address", "e-mail addresses")},
    {"TEL", PM_COUNTED_NOUN("phone number", "phone numbers")},
    {"ADR", PM_COUNTED_NOUN("address", "addresses")},
    {"ORG", PM_COUNTED_NOUN("organization", "organizations")},
    {"TITLE", PM_COUNTED_NOUN("job title", "job titles")},
    {"ROLE", PM_COUNTED_NOUN("role", "roles")},
    {"URL", PM_COUNTED_NOUN("web address", "web addresses")},
    {"BDAY", PM_COUNTED_NOUN("birthday", "birthdays")},
    {"ANNIVERSARY", PM_COUNTED_NOUN("anniversary", "anniversaries")},
    {"NICKNAME", PM_COUNTED_NOUN("nickname", "nicknames")},
    {"IMPP", PM_COUNTED_NOUN("chat address", "chat addresses")},
    {"GEO", PM_COUNTED_NOUN("map position", "map positions")},
    {"TZ", PM_COUNTED_NOUN("time zone", "time zones")},
    {"CATEGORIES", PM_COUNTED_NOUN("category list", "category lists")},
    {"LOGO", PM_COUNTED_NOUN("logo", "logos")},
    {"SOUND", PM_COUNTED_NOUN("sound", "sounds")},
    {"KEY", PM_COUNTED_NOUN("key", "keys")},
    {"GENDER", PM_COUNTED_NOUN("gender", "genders")},
    {"LANG", PM_COUNTED_NOUN("language", "languages")},
    {"MEMBER", PM_COUNTED_NOUN("group member", "group members")},
    {"RELATED", PM_COUNTED_NOUN("relation", "relations")},
    {"AGENT", PM_COUNTED_NOUN("agent", "agents")},
};

// What a card has besides its data: nothing of it is lost.
bool bookkeeping(const std::string& name)
{
    // Names are compared exactly, in the upper case that parseLine gives them. A name added here
    // disappears from the count of lost items without a word to the user, so it should hold
    // nothing the user would miss.
    static const char* const kNames[] = {"VERSION", "PRODID", "UID",    "REV",    "KIND",         "SORT-STRING",
                                         "NAME",    "PROFILE", "SOURCE", "MAILER", "CLIENTPIDMAP", "CLASS",
                                         "X-ABUID", "X-ABLABEL", "X-ABSHOWAS", "X-ABADR", "XML"};
    for (const char* n : kNames)
        if (name == n)
            return true;
    return false;
}

void countLost(LostItems& lost, const std::string& name)
{
    if (bookkeeping(name))
        return;
    for (const Noun& n : kNouns)
        if (name == n.property) {
            lost.add(n.one, n.many);
            return;
        }
    lost.add(PM_COUNTED_NOUN("other detail", "other details"));
}

// What has been gathered from the card being read. ReadVCards starts a fresh one at each BEGIN,
// and finish empties its details at END.
struct Card {
    size_t line = 0;
    std::string fn;
    bool hasFn = false;
    std::string nameFromN;
    std::string org;
    // One phone number or address with its preference. All of them are kept until the card ends,
    // because a later one may be preferred.
    struct Candidate {
        int pref;
        std::string a, b, c;  // TEL: area, number, extension; ADR: the address
        std::string type;
    };
    std::vector<Candidate> phones;
    std::vector<Candidate> addresses;
    // Texts of LABEL properties; finish turns to them only when the card gave no address through
    // ADR.
    std::vector<std::string> labels;
    std::vector<Detail> details;  // what the row has no column for, in the card's order
    size_t orgDetail = 0;         // the first ORG's, when org is set
    std::string notes;
    CDATE rev{};
};

// The TYPE values a person would want to read again ("work", "home, cell"): lower case,
// without the preference and the defaults that say nothing (voice, internet).
std::string typesOf(const Property& p)
{
    std::string out;
    for (const Parameter& pa : p.params) {
        if (pa.name != "TYPE")
            continue;
        std::string_view v = pa.value;
        while (!v.empty()) {
            const size_t comma = v.find(',');
            // Upper case for the comparisons, lower case for the result. Encodings and character
            // sets are left out too, because vCard 2.1 writes them as bare words and parseLine
            // files those under TYPE. "TYPE=CELL,VOICE,pref" gives "cell".
            const std::string t = upper(TrimBlanks(v.substr(0, comma)));
            if (!t.empty() && t != "PREF" && t != "VOICE" && t != "INTERNET" && t != "QUOTED-PRINTABLE" &&
                t.rfind("CHARSET", 0) != 0 && t != "BASE64" && t != "B") {
                std::string lower = t;
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                out += (out.empty() ? "" : ", ") + lower;
            }
            if (comma == std::string_view::npos)
                break;
            v.remove_prefix(comma + 1);
        }
    }
    return out;
}

// Data that is no text (a photo, a sound, a key): no line of the notes could hold it.
bool binaryValue(const Property& p)
{
    const Parameter* e = p.param("ENCODING");
    const Parameter* v = p.param("VALUE");
    // Three spellings of the same thing: the encodings B and BASE64, a VALUE of BINARY, and the
    // data: address that vCard 4.0 puts in the value itself.
    return (e && (equalsUpper(e->value, "B") || equalsUpper(e->value, "BASE64"))) ||
           (v && equalsUpper(v->value, "BINARY")) || (p.value.size() > 5 && equalsUpper(p.value.substr(0, 5), "DATA:"));
}

// 19800401 (perhaps with a time) as 1980-04-01; any other date form as it is.
std::string readableDate(const std::string& value)
{
    const std::string_view v = TrimBlanks(value);
    // The opposite of dateValue. A time after the T is dropped. Forms such as --0401, a birthday
    // without its year, fail the digit test and stay as written.
    if (v.size() >= 8 && std::all_of(v.begin(), v.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }) &&
        (v.size() == 8 || v[8] == 'T'))
        return std::string(v.substr(0, 4)) + "-" + std::string(v.substr(4, 2)) + "-" + std::string(v.substr(6, 2));
    return std::string(v);
}

const Card::Candidate* preferred(const std::vector<Card::Candidate>& list)
{
    // The strict comparison lets the first of several equally preferred entries win. The pointer
    // leads into the list, so the list must not change while it is in use; it is null for an empty
    // list.
    const Card::Candidate* best = nullptr;
    for (const Card::Candidate& c : list)
        if (!best || c.pref < best->pref)
            best = &c;
    return best;
}

void takeProperty(Card& card, const Property& p, LostItems& lost)
{
    const std::string& n = p.name;
    if (n == "FN") {
        // The first FN counts, even an empty one; finish looks at whether it holds anything.
        if (!card.hasFn) {
            card.fn = unescape(valueText(p));
            card.hasFn = true;
        }
    } else if (n == "N") {
        const std::string v = valueText(p);
        const std::vector<std::string_view> parts = splitUnescaped(v, ';');
        // prefix given additional family suffix
        std::string name;
        // N is stored family first but read aloud in another order: "Berg;Anna;Maria;Dr.;Jr."
        // becomes "Dr. Anna Maria Berg Jr.".
        for (size_t k : {3u, 1u, 2u, 0u, 4u}) {
            const std::string c = component(parts, k, " ");
            if (!c.empty())
                name += (name.empty() ? "" : " ") + c;
        }
        card.nameFromN = name;
    } else if (n == "ORG") {
        const std::string v = valueText(p);
        const std::vector<std::string_view> parts = splitUnescaped(v, ';');
        std::string org = component(parts, 0, ", ");
        // Remembers the first organization and the place its detail is about to take. The place
        // has to be noted before the push_back below, and it stays right because details are only
        // ever appended while the card is read.
        if (card.org.empty() && !org.empty()) {
            card.org = org;
            card.orgDetail = card.details.size();
        }
        if (!org.empty())
            card.details.push_back({DetailKind::Organization, typesOf(p), std::move(org)});
        // The parts after the first are units within the organization. Each becomes a detail right
        // after it, an order that putDetails relies on when it pairs them again.
        for (size_t k = 1; k < parts.size(); ++k)
            if (std::string unit = component(parts, k, ", "); !unit.empty())
                card.details.push_back({DetailKind::Department, std::string(), std::move(unit)});
    } else if (n == "TEL") {
        Card::Candidate c{preference(p), {}, {}, {}, typesOf(p)};
        std::string v = valueText(p);
        const Parameter* type = p.param("VALUE");
        std::string_view t = TrimBlanks(v);
        // A phone number may come as a tel: address even without VALUE=uri, so either sign is
        // enough. "tel:+1-555-0100;ext=12" gives the number +1-555-0100 and the extension 12; the
        // area code stays empty, as nothing in such an address sets it apart.
        if ((type && equalsUpper(type->value, "URI")) || (t.size() >= 4 && equalsUpper(t.substr(0, 4), "TEL:"))) {
            if (t.size() >= 4 && equalsUpper(t.substr(0, 4), "TEL:"))
                t.remove_prefix(4);
            const std::vector<std::string_view> parts = splitUnescaped(t, ';');
            c.b = std::string(parts[0]);
            for (size_t k = 1; k < parts.size(); ++k)
                if (parts[k].size() > 4 && equalsUpper(parts[k].substr(0, 4), "EXT="))
                    c.c = std::string(parts[k].substr(4));
        } else {
            SplitPhone(unescape(t), c.a, c.b, c.c);
        }
        // An empty number is dropped here. Kept, it could be the preferred one and leave the phone
        // columns blank although the card has another number.
        if (!c.a.empty() || !c.b.empty() || !c.c.empty())
            card.phones.push_back(std::move(c));
    } else if (n == "ADR") {
        Card::Candidate c{preference(p), addressOf(p, valueText(p)), {}, {}, typesOf(p)};
        if (!c.a.empty())
            card.addresses.push_back(std::move(c));
    } else if (n == "LABEL") {
        card.labels.push_back(unescape(valueText(p)));
    } else if (n == "NOTE") {
        const std::string note = unescape(valueText(p));
        if (!note.empty())
            card.notes += (card.notes.empty() ? "" : "\n") + note;
    } else if (n == "REV") {
        CDATE d{};
        if (parseTimestamp(valueText(p), d))
            card.rev = d;
    } else if (DetailKind kind{}; !binaryValue(p) && DetailOfProperty(n, kind)) {
        // Reached only for a property that is not binary and for which DetailOfProperty has found
        // a kind; the rest goes to countLost.
        const std::string raw = valueText(p);
        // Lists (nicknames, categories) read as "a, b".
        std::string v = kind == DetailKind::Nickname || kind == DetailKind::Categories
                            ? component(std::vector<std::string_view>{raw}, 0, ", ")
                            : unescape(raw);
        if (kind == DetailKind::Birthday || kind == DetailKind::Anniversary)
            v = readableDate(v);
        if (!TrimBlanks(v).empty())
            card.details.push_back({kind, typesOf(p), std::move(v)});
    } else {
        countLost(lost, n);
    }
}

// The row: the preferred phone and address in their columns, the other phones, addresses
// and details as labelled lines after the notes.
AddressEntry finish(Card& card, LostItems& inNotes)
{
    AddressEntry a;
    // Takes the details out of the card, so finish can be called only once for each card.
    std::vector<Detail> details = std::move(card.details);
    // The name comes from FN, then N, then the organization; a blank FN counts as none. If all
    // three are missing the row has an empty name but is still made.
    if (card.hasFn && !TrimBlanks(card.fn).empty())
        a.name = card.fn;
    else if (!card.nameFromN.empty())
        a.name = card.nameFromN;
    else if (!card.org.empty()) {
        a.name = card.org;  // the organisation's own card
        // The organization has moved into the name column, so its line in the notes would only
        // repeat it. This must come before the phones and addresses are added, while the index
        // still fits the card's own list. Its departments stay.
        details.erase(details.begin() + static_cast<std::ptrdiff_t>(card.orgDetail));
    }
    const Card::Candidate* tel = preferred(card.phones);
    if (tel) {
        a.areaCode = tel->a;
        a.phone = tel->b;
        a.extension = tel->c;
    }
    // Compared by address, not by content: the loop variable has to stay a reference into the same
    // list, or the preferred phone would turn up in the notes as well.
    for (const Card::Candidate& c : card.phones)
        if (&c != tel)
            details.push_back({DetailKind::Phone, c.type, PhoneText(c.a, c.b, c.c)});
    if (const Card::Candidate* adr = preferred(card.addresses)) {
        a.address = adr->a;
        for (const Card::Candidate& c : card.addresses)
            if (&c != adr)
                details.push_back({DetailKind::Address, c.type, c.a});
    } else if (!card.labels.empty()) {
        a.address = card.labels.front();
        // With no ADR there is no preference to go by, so the first label fills the column and the
        // others follow as details.
        for (size_t k = 1; k < card.labels.size(); ++k)
            details.push_back({DetailKind::Address, std::string(), card.labels[k]});
    }
    a.notes = NotesWithDetails(card.notes, details, inNotes);
    a.date = card.rev;
    return a;
}

}  // namespace

std::string FoldLine(std::string_view line)
{
    std::string out;
    size_t pos = 0;
    // The limit is 75 bytes a line without the line end. Continuation lines get 74 because their
    // leading space counts: 200 plain letters are cut into 75, 74 and 51.
    size_t room = 75;
    // The body runs at least once, so an empty line still gives its CR LF.
    do {
        size_t cut = std::min(line.size(), pos + room);
        // Never inside a UTF-8 character: back to the start of the one the cut falls in.
        while (cut < line.size() && cut > pos + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        // Unfolding removes exactly this one space, so a space of the text itself that falls at
        // the cut is kept.
        if (pos > 0)
            out.push_back(' ');
        out.append(line.substr(pos, cut - pos));
        out.append("\r\n");
        pos = cut;
        room = 74;
    } while (pos < line.size());
    return out;
}

std::string PhoneText(std::string_view areaCode, std::string_view number, std::string_view extension)
{
    // Writes the form that SplitPhone takes apart again, such as "(555) 555-0100 ext. 12". Parts
    // that are empty leave out their marks and the space before them; with all three empty the
    // result is empty, which WriteVCards takes as no phone.
    std::string out;
    if (!areaCode.empty())
        out = "(" + std::string(areaCode) + ")";
    if (!number.empty())
        out += (out.empty() ? "" : " ") + std::string(number);
    if (!extension.empty())
        out += (out.empty() ? "ext. " : " ext. ") + std::string(extension);
    return out;
}

void SplitPhone(std::string_view text, std::string& areaCode, std::string& number, std::string& extension)
{
    // t looks into text while the three results are cleared and filled, so text must not be a view
    // of any of them.
    std::string_view t = TrimBlanks(text);
    areaCode.clear();
    number.clear();
    extension.clear();
    // The extension: after "ext." or "ext" (at the start or after a space or comma), or
    // after " x" when only digits follow.
    for (size_t at = t.size(); at-- > 0;) {
        if (at > 0 && t[at - 1] != ' ' && t[at - 1] != ',')
            continue;
        std::string_view rest = t.substr(at);
        size_t skip = 0;
        // skip is the length of the mark: 4 for "ext.", 3 for "ext", 1 for "x". An x at the very
        // start does not count, so "x12" remains a number.
        if (rest.size() > 3 && equalsUpper(rest.substr(0, 3), "EXT"))
            skip = rest.size() > 4 && rest[3] == '.' ? 4 : 3;
        else if (at > 0 && rest.size() > 1 && (rest[0] == 'x' || rest[0] == 'X') &&
                 std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            skip = 1;
        // Plain "ext" needs a space or a digit behind it, which keeps a word such as "extra" from
        // being taken for a mark.
        if (skip == 0 || (skip == 3 && rest[3] != ' ' && !(rest[3] >= '0' && rest[3] <= '9')))
            continue;
        const std::string_view ext = TrimBlanks(rest.substr(skip));
        if (ext.empty())
            continue;
        extension = std::string(ext);
        // Cuts off the extension with its mark and then a comma left before it: "555-0100, ext.
        // 12" leaves "555-0100".
        t = TrimBlanks(t.substr(0, at));
        if (!t.empty() && t.back() == ',')
            t = TrimBlanks(t.substr(0, t.size() - 1));
        break;
    }
    // Only brackets at the very start hold an area code. If the bracket is never closed,
    // everything stays in the number.
    if (!t.empty() && t.front() == '(') {
        const size_t close = t.find(')');
        if (close != std::string_view::npos) {
            areaCode = std::string(TrimBlanks(t.substr(1, close - 1)));
            t = TrimBlanks(t.substr(close + 1));
        }
    }
    number = std::string(t);
}

std::string WriteVCards(const std::vector<AddressEntry>& rows)
{
    std::string out;
    for (const AddressEntry& a : rows) {
        put(out, "BEGIN:VCARD");
        put(out, "VERSION:4.0");
        put(out, "PRODID:-//PM Tessary//PM Tessary//EN");
        // uid is expected without a prefix, since urn:uuid: is put before it here. A row without
        // one gets no UID line.
        if (!a.uid.empty())
            put(out, "UID:urn:uuid:" + a.uid);
        // FN is written even for an empty name, because vCard 4.0 requires it in each card; N is
        // optional and is left out when the name is blank.
        put(out, "FN:" + escapeText(a.name));
        if (!TrimBlanks(a.name).empty())
            put(out, "N:" + structuredName(a.name));
        const std::string phone = PhoneText(a.areaCode, a.phone, a.extension);
        // The text form keeps area code and extension in one value, which SplitPhone reads back
        // into the three columns.
        if (!phone.empty())
            put(out, "TEL;VALUE=text:" + escapeText(phone));
        if (!a.address.empty())
            put(out, "ADR;LABEL=" + quotedParameter(a.address) + ":;;" + escapeText(a.address) + ";;;;");
        std::string notes;
        // SplitDetails returns the labelled lines as details and leaves the remaining text in
        // notes. NOTE therefore gets only that remainder, and the details are not written twice.
        const std::vector<Detail> details = SplitDetails(a.notes, notes);
        putDetails(out, details);
        if (!notes.empty())
            put(out, "NOTE:" + escapeText(notes));
        if (DateSet(a.date)) {
            // Noon in UTC is the same date from eleven hours west to eleven hours east.
            std::string iso = IsoDate(a.date);
            iso.erase(std::remove(iso.begin(), iso.end(), '-'), iso.end());
            put(out, "REV:" + iso + "T120000Z");
        }
        put(out, "END:VCARD");
    }
    return out;
}

bool ReadVCards(std::string_view bytes, Imported<AddressEntry>& out, ReadError& error)
{
    // LineOfZeroByte answers with a line number, or 0 when there is no zero byte, so the number
    // serves as the condition too.
    if (size_t zero = LineOfZeroByte(bytes)) {
        error = {zero, PmText("holds a zero byte: this is not a vCard file")};
        return false;
    }
    UnfoldedLines lines(WithoutBom(bytes));
    // Rows are gathered here and handed over at the very end. A file refused halfway leaves out as
    // it was; there is no partial import.
    Imported<AddressEntry> got;
    Card card;
    bool inCard = false;
    Property p;
    std::string text;
    size_t line = 0;
    while (lines.next(text, line)) {
        if (TrimBlanks(text).empty())
            continue;  // vCard 2.1 ends base64 data with an empty line
        if (!parseLine(text, line, p)) {
            error = {line, PmText(got.rows.empty() && !inCard ? "is not a vCard line: this is not a vCard file"
                                                              : "is not a vCard property (it has no colon)")};
            return false;
        }
        // Quoted-printable values end a line with = where they go on in the next one.
        std::string more;
        size_t moreLine = 0;
        // The order of the tests matters: next() takes a line out of the file, so it may be asked
        // only once the value is known to go on. At the end of the file the last = is kept. The
        // joined line has not been through parseLine, which would refuse it for having no colon.
        while (p.quotedPrintable() && !p.value.empty() && p.value.back() == '=' && lines.next(more, moreLine)) {
            p.value.pop_back();
            p.value += more;
        }
        const bool begin = p.name == "BEGIN", end = p.name == "END";
        const bool vcard = equalsUpper(TrimBlanks(p.value), "VCARD");
        if (!inCard) {
            if (begin && vcard) {
                // Clears everything the card before left behind, and notes the line for messages
                // about a card that is nested, wrongly ended or cut short.
                card = Card{};
                card.line = line;
                inCard = true;
                continue;
            }
            error = {line, PmText(got.rows.empty() ? "does not begin a card (BEGIN:VCARD): this is not a vCard file"
                                                   : "stands outside any card")};
            return false;
        }
        if (begin) {
            error = {line, PmText("begins a card inside the card begun on line %1", {std::to_string(card.line)})};
            return false;
        }
        if (end) {
            if (!vcard) {
                error = {line, PmText("ends something other than the card begun on line %1", {std::to_string(card.line)})};
                return false;
            }
            // Only END makes a row. The card has given up its details after this, and the next
            // BEGIN replaces it.
            got.rows.push_back(finish(card, got.inNotes));
            inCard = false;
            continue;
        }
        takeProperty(card, p, got.lost);
    }
    // A missing END refuses the whole file, including the complete cards before it, and the
    // message names the line where the open card began.
    if (inCard) {
        error = {card.line, PmText("begins a card that does not end: the file is cut short")};
        return false;
    }
    if (got.rows.empty()) {
        error = {1, PmText("holds no card: this is not a vCard file")};
        return false;
    }
    out = std::move(got);
    return true;
}

}  // namespace exchange
