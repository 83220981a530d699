// Reading the help library. Every fault refuses the whole library with the line it is on.
#include "help/help_library.h"

#include <cstdio>

namespace pm::help {

// Turns the text of a help library into numbered panels and accepts it only when the whole text
// holds together. loadLibrary reads the file and hands its bytes to parseLibrary, which runs one
// Parser over them line by line. The Parser sends dot lines to directive and the rest to textLine,
// and both cut marked text into spans through parseInline. Links are only noted on the way,
// because a panel may point to one that comes later; they are checked and given their missing
// texts after the last line. A fault leaves the caller's library empty, so find has nothing to
// return from it.
const Panel* Library::find(uint16_t id) const
{
    auto it = panels.find(id);
    return it == panels.end() ? nullptr : &it->second;
}

// Joins the spans with nothing between them. Lines of a paragraph still stay apart, because
// textLine stores the space between two lines as text of its own.
std::string plainText(const std::vector<Span>& spans)
{
    std::string s;
    for (const Span& span : spans)
        s += span.text;
    return s;
}

namespace {

// Checks strictly: a stray continuation byte, a cut sequence, an overlong form, a surrogate and a
// value above 0x10FFFF are all refused. For E2 82 AC the first byte gives n = 2 and cp = 2, the
// next two make 130 and then 0x20AC, and i moves on by 3.
bool validUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap. Without this test the loop
        // below would read past the end of a text cut inside a character.
        if (s.size() - i - 1 < n)
            return false;
        for (size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest value that needs n continuation bytes. C0 80 decodes to 0, which is below
        // 0x80, so this longer spelling of a zero byte is refused.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// A panel number: 1 to 65535, decimal digits only, nothing else.
bool parseNumber(std::string_view s, uint16_t* out)
{
    // Five digits reach 99999 at most, so v cannot overflow before the range test. Leading zeros
    // count as digits: 00007 gives 7, but 000007 is too long.
    if (s.empty() || s.size() > 5)
        return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v == 0 || v > 65535)
        return false;
    *out = static_cast<uint16_t>(v);
    return true;
}

// A count for .end: decimal digits, at most 65535.
bool parseCount(std::string_view s, size_t* out)
{
    // Works as parseNumber does, except that 0 is accepted.
    if (s.empty() || s.size() > 5)
        return false;
    size_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<size_t>(c - '0');
    }
    if (v > 65535)
        return false;
    *out = v;
    return true;
}

// Returns a view into the caller's text, not a copy, so the result is valid only as long as that
// text. A carriage return is dropped at the end only.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The state of one pass over one text. The counters and pointers are not reset by run, so each
// text needs a fresh Parser.
struct Parser {
    Library lib;
    std::string error;
    size_t lineNo = 0;
    // Points into lib.panels. Map entries keep their address when others are added, so it stays
    // valid while the library grows.
    Panel* panel = nullptr;
    Block* open = nullptr;  // the paragraph being filled, or null
    std::vector<std::pair<uint16_t, size_t>> links;  // target, line: checked at the end

    // Returns false so that a caller can record the fault and give up in one statement. The line
    // named is the one in lineNo at that moment.
    bool fail(const std::string& why)
    {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    }

    void addText(std::vector<Span>& spans, std::string text, bool bold, uint16_t link)
    {
        if (text.empty())
            return;
        // Plain neighbours of the same weight grow into one span. A link stays alone, or the text
        // after it would become part of the link.
        if (!spans.empty() && spans.back().bold == bold && spans.back().link == 0 && link == 0) {
            spans.back().text += text;
            return;
        }
        spans.push_back(Span{std::move(text), bold, link});
    }

    // Inline marks: **bold** and [[N]] / [[N|text]]. An unclosed mark is a fault.
    bool parseInline(std::string_view s, std::vector<Span>& spans)
    {
        bool bold = false;
        std::string text;
        size_t i = 0;
        while (i < s.size()) {
            // The mark toggles, so the text gathered so far must be stored with the old weight
            // before bold changes.
            if (s.compare(i, 2, "**") == 0) {
                addText(spans, std::move(text), bold, 0);
                text.clear();
                bold = !bold;
                i += 2;
            } else if (s.compare(i, 2, "[[") == 0) {
                // The first ]] ends the link and nothing inside is parsed further: [[12|a **b**]]
                // gets the label "a **b**" with its asterisks. Only the first bar divides, so
                // [[12|a|b]] gets the label "a|b".
                size_t close = s.find("]]", i + 2);
                if (close == std::string_view::npos)
                    return fail("a link without its closing ]]");
                std::string_view inner = s.substr(i + 2, close - i - 2);
                size_t bar = inner.find('|');
                std::string_view num = trim(inner.substr(0, bar));
                uint16_t target = 0;
                if (!parseNumber(num, &target))
                    return fail("a link to a bad panel number");
                std::string label;
                if (bar != std::string_view::npos) {
                    label = std::string(trim(inner.substr(bar + 1)));
                    if (label.empty())
                        return fail("a link with an empty text");
                }
                addText(spans, std::move(text), bold, 0);
                text.clear();
                // An empty label takes the target's title once every panel is known.
                spans.push_back(Span{label, bold, target});
                links.emplace_back(target, lineNo);
                i = close + 2;
            } else {
                text += s[i];
                ++i;
            }
        }
        if (bold)
            return fail("bold text without its closing **");
        addText(spans, std::move(text), false, 0);
        return true;
    }

    bool needPanel(const char* what)
    {
        if (!panel)
            return fail(std::string(what) + " before the first .panel");
        return true;
    }

    // The dash must be in the first column; an indented one is ordinary paragraph text.
    bool textLine(std::string_view line)
    {
        if (!needPanel("text"))
            return false;
        if (line.size() >= 2 && line[0] == '-' && line[1] == ' ') {
            Block b;
            b.kind = Block::Kind::Item;
            if (!parseInline(trim(line.substr(2)), b.spans))
                return false;
            panel->blocks.push_back(std::move(b));
            // Adding a block may move the others in memory, so a kept pointer would dangle.
            // Forgetting it also makes the next text line start a new paragraph after the item.
            open = nullptr;
            return true;
        }
        if (!open) {
            panel->blocks.push_back(Block{});
            open = &panel->blocks.back();
        } else {
            // The line break becomes one space, since both lines are trimmed and their words would
            // otherwise run together.
            open->spans.push_back(Span{" ", false, 0});
        }
        // Marks may not run across lines: each line is parsed whole.
        return parseInline(trim(line), open->spans);
    }

    bool directive(std::string_view word, std::string_view arg, bool* ended, size_t* endCount)
    {
        if (word == "rem")
            return true;
        if (word == "panel") {
            uint16_t id = 0;
            if (!parseNumber(arg, &id))
                return fail("a bad panel number");
            // This must come before the lookup below, which would quietly return the existing
            // panel and mix two panels into one.
            if (lib.panels.count(id))
                return fail("panel " + std::to_string(id) + " twice");
            // The title may stand anywhere in a panel, so its absence shows only when the next
            // panel starts. run makes the same test for the last one.
            if (panel && panel->title.empty())
                return fail("panel " + std::to_string(panel->id) + " has no title");
            panel = &lib.panels[id];
            panel->id = id;
            // Otherwise text of the new panel would run on in the last paragraph of the one
            // before.
            open = nullptr;
            return true;
        }
        if (word == "title") {
            if (!needPanel(".title"))
                return false;
            if (!panel->title.empty())
                return fail("a second title");
            // Marks are refused because a link without its own text takes this title as it stands,
            // without parsing it again.
            if (arg.empty() || arg.find("[[") != std::string_view::npos || arg.find("**") != std::string_view::npos)
                return fail("a title must be plain text");
            panel->title = std::string(arg);
            return true;
        }
        if (word == "index") {
            if (!needPanel(".index"))
                return false;
            if (arg.empty())
                return fail("an empty index entry");
            panel->indexTerms.emplace_back(arg);
            return true;
        }
        if (word == "h") {
            if (!needPanel(".h"))
                return false;
            Block b;
            b.kind = Block::Kind::Heading;
            if (!parseInline(arg, b.spans))
                return false;
            panel->blocks.push_back(std::move(b));
            open = nullptr;
            return true;
        }
        if (word == "usinghelp" || word == "keyshelp") {
            if (panel)
                return fail("." + std::string(word) + " after the first panel");
            uint16_t id = 0;
            if (!parseNumber(arg, &id))
                return fail("a bad panel number");
            (word == "usinghelp" ? lib.usingHelp : lib.keysHelp) = id;
            // The panel cannot exist yet, so the number is checked at the end like any link.
            links.emplace_back(id, lineNo);
            return true;
        }
        if (word == "end") {
            if (!parseCount(arg, endCount))
                return fail("a bad panel count");
            *ended = true;
            return true;
        }
        return fail("unknown directive ." + std::string(word));
    }

    bool run(std::string_view text)
    {
        if (text.size() > kMaxLibraryBytes)
            return fail("the library is too large");
        if (text.find('\0') != std::string_view::npos)
            return fail("a zero byte");
        if (!validUtf8(text))
            return fail("the text is not UTF-8");
        bool ended = false;
        size_t endCount = 0;
        size_t pos = 0;
        bool first = true;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            pos = nl == std::string_view::npos ? text.size() : nl + 1;
            ++lineNo;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (first) {
                first = false;
                // Trimming lets blanks around the words pass, but the single space between them
                // must match exactly.
                if (trim(line) != "PMHELP 1")
                    return fail("not a help library (the first line must be \"PMHELP 1\")");
                continue;
            }
            if (ended) {
                if (!trim(line).empty())
                    return fail("text after .end");
                continue;
            }
            if (trim(line).empty()) {
                open = nullptr;
                continue;
            }
            // A second dot marks text: "..rem x" loses one dot below and is shown as ".rem x",
            // while ".rem x" is a remark.
            if (line[0] == '.' && !(line.size() >= 2 && line[1] == '.')) {
                std::string_view rest = line.substr(1);
                size_t sp = rest.find_first_of(" \t");
                std::string_view word = rest.substr(0, sp);
                std::string_view arg = sp == std::string_view::npos ? std::string_view() : trim(rest.substr(sp));
                if (!directive(word, arg, &ended, &endCount))
                    return false;
                continue;
            }
            if (!textLine(line[0] == '.' ? line.substr(1) : line))
                return false;
        }
        if (first)
            return fail("the library is empty");
        if (!ended)
            return fail("the library ends without .end (it may be cut short)");
        if (panel && panel->title.empty())
            return fail("panel " + std::to_string(panel->id) + " has no title");
        // Repeated numbers were refused earlier, so the size of the map equals the number of
        // .panel lines.
        if (endCount != lib.panels.size())
            return fail(".end counts " + std::to_string(endCount) + " panels, the library has " +
                        std::to_string(lib.panels.size()));
        // Every target must be proved to exist before the titles are filled in below, because the
        // lookup there would add an empty panel for an unknown number.
        for (auto [target, line] : links) {
            if (!lib.panels.count(target)) {
                // Reading has ended, so lineNo is set back to the line that holds the link; the
                // message would otherwise name the last line.
                lineNo = line;
                return fail("a link to panel " + std::to_string(target) + ", which does not exist");
            }
        }
        // Links without their own text show the target's title.
        for (auto& [id, p] : lib.panels)
            for (Block& b : p.blocks)
                for (Span& s : b.spans)
                    if (s.link && s.text.empty())
                        s.text = lib.panels[s.link].title;
        return true;
    }
};

}  // namespace

// Either pointer may be null when the caller wants only the verdict. Both are written on success
// too, so an old error text does not remain.
bool parseLibrary(std::string_view text, Library* out, std::string* error)
{
    Parser p;
    bool ok = p.run(text);
    if (out)
        *out = ok ? std::move(p.lib) : Library{};
    if (error)
        *error = ok ? std::string() : p.error;
    return ok;
}

// A file that fails while being read counts as CannotOpen, after which WinCreateHelpInstance tries
// its next place. Damaged ends that search.
LoadResult loadLibrary(const std::string& path, Library* out, std::string* error)
{
    if (out)
        *out = Library{};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error)
            *error = "cannot open " + path;
        return LoadResult::CannotOpen;
    }
    std::string data;
    char buf[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Tested before the append, so data never grows beyond the limit; a file of exactly that
        // size is still accepted.
        if (data.size() + n > kMaxLibraryBytes) {
            tooLarge = true;
            break;
        }
        data.append(buf, n);
    }
    // fread returns 0 both at the end and on an error, and the stream can tell which only until it
    // is closed.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        if (error)
            *error = "cannot read " + path;
        return LoadResult::CannotOpen;
    }
    if (tooLarge) {
        if (error)
            *error = path + ": the library is too large";
        return LoadResult::Damaged;
    }
    std::string why;
    if (!parseLibrary(data, out, &why)) {
        if (error)
            *error = path + ": " + why;
        return LoadResult::Damaged;
    }
    return LoadResult::Ok;
}

}  // namespace pm::help
