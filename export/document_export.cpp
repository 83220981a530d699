/*
 * Turns outline nodes into one Markdown or HTML text. DocumentExport::add writes a node's name as
 * a heading, then sends its content either through ReadExportTable to table() or, for a page, to
 * text(). Stored bytes first become UTF-8 in ExportText, and only then does markdownInline,
 * markdownLine or htmlEscape deal with the markup of the format. The result is appended to a
 * string the caller owns, and finish() has to be the last call because the closing HTML is written
 * there. WriteExportFile is a separate step that puts a finished text on disk.
 */
#include "export/document_export.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lists/table_kinds.h"
#include "platform/pmtext.h"
#include "storage/byte_io.h"
#include "storage/node.h"

namespace {

// A mark cell that is set (a done task).
constexpr const char* kSetMark = "\xE2\x9C\x93";  // U+2713
// Markdown and HTML have six heading levels; deeper entries stay at the sixth.
constexpr LONG kDeepestHeading = 6;

// ASCII bytes are already valid UTF-8, so ExportText copies such text as it is and calls the
// decoder only when a byte of 0x80 or above is present.
bool isAscii(const uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}

void appendPicture(std::string& out, unsigned char c)
{
    // The pictures stand at U+2400 plus the control code, except DEL, which has U+2421. All of
    // them take three bytes in UTF-8: 0x1B gives 0x241B, written as E2 90 9B.
    const unsigned picture = c == 0x7F ? 0x2421 : 0x2400 + c;
    out += static_cast<char>(0xE0 | (picture >> 12));
    out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (picture & 0x3F));
}

bool isControl(unsigned char c)
{
    // Works on single bytes of UTF-8 text: the bytes of a multi-byte character are all 0x80 or
    // above and so never match. A carriage return does count, and ExportText treats it specially
    // when a line feed follows.
    return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F;
}

bool isAlnum(char c)
{
    // Knows ASCII only. A byte of an accented letter is no alphanumeric here, so markdownInline
    // escapes an underscore beside it, which shows the same.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A heading of the views, whose lines break a narrow column, as one line.
std::string oneLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\t')
            c = ' ';
    return s;
}

// ---- The tables ----

std::string textOf(const char* s)
{
    // A null pointer, as for a cell without text, becomes an empty string; other text is read up
    // to its zero byte.
    return s ? ExportText(reinterpret_cast<const uint8_t*>(s), std::strlen(s)) : std::string();
}

// ---- Markdown ----

struct SpecialTable {
    bool marks[256] = {};
    constexpr explicit SpecialTable(const char* chars)
    {
        // The cast to unsigned char matters: where char is signed, a byte of 0x80 or above would
        // otherwise index before the array.
        for (; *chars; ++chars)
            marks[static_cast<unsigned char>(*chars)] = true;
    }
    constexpr bool operator[](unsigned char c) const { return marks[c]; }
};
// Each character listed here needs its own case in markdownInline; without one the default copies
// it unescaped.
constexpr SpecialTable kMarkdownSpecial("\\`*[]<|~#_&\n");
constexpr SpecialTable kHtmlSpecial("&<>\"'");

// Copies s to out: runs of the characters the table does not mark whole, and each marked
// one through escape(its index).
template <typename Escape>
void escapeMarked(std::string& out, std::string_view s, const SpecialTable& marked, Escape&& escape)
{
    // escape(i) writes the marked character itself, and the loop's ++i then steps over it. For
    // "a<b" the run "a" is copied, escape(1) is called, and the run "b" ends the loop at the size
    // check. Only ASCII is marked, so a multi-byte character is never split.
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t run = i;
        while (i < s.size() && !marked[static_cast<unsigned char>(s[i])])
            ++i;
        out.append(s.data() + run, i - run);
        if (i == s.size())
            break;
        escape(i);
    }
}

// Characters that would start emphasis, code, links, raw HTML, strike-through or a table
// cell anywhere in a line. heading: also the '#'s that could close it; cell: a line
// break becomes <br>, the one line break a table cell can hold.
void markdownInline(std::string& out, std::string_view s, bool heading, bool cell)
{
    // In a heading, only a run of '#' at its end would be taken for a closing sequence.
    size_t closing = s.size();
    // closing becomes the index where the final run of '#' starts, trailing blanks ignored. For
    // "C# ##" end is 5 and closing 3, so the '#' at 1 stays plain and those at 3 and 4 get a
    // backslash.
    if (heading) {
        size_t end = s.find_last_not_of(" \t");
        end = end == std::string_view::npos ? 0 : end + 1;
        closing = end;
        while (closing > 0 && s[closing - 1] == '#')
            --closing;
    }
    escapeMarked(out, s, kMarkdownSpecial, [&](size_t i) {
        const char c = s[i];
        switch (c) {
        case '\\':
        case '`':
        case '*':
        case '[':
        case ']':
        case '<':
        case '|':
        case '~':
            out += '\\';
            out += c;
            break;
        case '#':
            if (heading && i >= closing)
                out += '\\';
            out += c;
            break;
        case '_':
            // Inside a word it never makes emphasis.
            if (!(i > 0 && i + 1 < s.size() && isAlnum(s[i - 1]) && isAlnum(s[i + 1])))
                out += '\\';
            out += c;
            break;
        case '&':
            // Only where it could begin a character reference.
            if (i + 1 < s.size() && (isAlnum(s[i + 1]) || s[i + 1] == '#'))
                out += '\\';
            out += c;
            break;
        // A line feed would end a table row or a heading. Page text arrives here already split
        // into lines by markdownText.
        case '\n':
            out += cell ? "<br>" : " ";
            break;
        default:
            out += c;
        }
    });
}

bool blankLine(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// One line of a paragraph: its indent kept (spaces and tabs at a line's start would make
// code or vanish), and what would begin a heading, quote, list or heading underline escaped.
void markdownLine(std::string& out, std::string_view line)
{
    // The entities go straight to out, because markdownInline would escape their '&' and they
    // would show as text. A tab counts as four spaces wherever it stands.
    size_t i = 0;
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i)
        out += line[i] == ' ' ? "&nbsp;" : "&nbsp;&nbsp;&nbsp;&nbsp;";
    std::string_view rest = line.substr(i);
    // Only characters that markdownInline leaves alone need care here; '*' as a list mark is
    // escaped there. strchr would also match a zero byte, but ExportText has replaced those before
    // the text arrives.
    if (!rest.empty() && std::strchr("#>-+=", rest[0])) {
        out += '\\';
        out += rest[0];
        rest.remove_prefix(1);
    } else {
        // Digits followed by '.' or ')' would start a numbered list, so "12. May" becomes "12\.
        // May", while "12 May" stays as it is. In "3.5" the backslash is added too, but a reader
        // shows only the point.
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        if (digits > 0 && digits < rest.size() && (rest[digits] == '.' || rest[digits] == ')')) {
            out.append(rest.substr(0, digits));
            out += '\\';
            out += rest[digits];
            rest.remove_prefix(digits + 1);
        }
    }
    markdownInline(out, rest, false, false);
}

// Whether a GFM reader that links bare web addresses would take the line's last word for
// one: it runs such a link up to the next blank, so a backslash after it would be part of
// the address.
bool endsInWebAddress(std::string_view line)
{
    // A line that ends in a blank gives an empty word and so false: the blank already ends the
    // link. Setting bit 0x20 makes the comparison with 'w' ignore case, and the size test comes
    // first so that index 3 exists.
    const size_t blank = line.find_last_of(" \t");
    const std::string_view word = blank == std::string_view::npos ? line : line.substr(blank + 1);
    if (word.find("://") != std::string_view::npos)
        return true;
    return word.size() > 4 && (word[0] | 0x20) == 'w' && (word[1] | 0x20) == 'w' && (word[2] | 0x20) == 'w' &&
           word[3] == '.';
}

// Lines in a row are one paragraph, each ending with a hard break (two spaces after a web
// address, a backslash elsewhere); blank lines part them.
void markdownText(std::string& out, const std::string& text)
{
    std::vector<std::string_view> lines;
    std::string_view all(text);
    // The condition is <= so that what follows the last line feed counts as a line even when
    // empty: "a\n" gives "a" and "". The views point into text, which must outlive them.
    for (size_t begin = 0; begin <= all.size();) {
        size_t end = all.find('\n', begin);
        if (end == std::string_view::npos)
            end = all.size();
        lines.push_back(all.substr(begin, end - begin));
        begin = end + 1;
    }
    size_t i = 0;
    while (i < lines.size()) {
        if (blankLine(lines[i])) {
            ++i;
            continue;
        }
        // Lines i up to end form one paragraph. The line feed before it makes the blank line that
        // parts it from the heading or paragraph above. "a\nb\n\nc" gives "a" with a hard break,
        // "b", a blank line and "c"; the last line of a paragraph gets no break mark, since a
        // backslash there would be shown.
        size_t end = i;
        while (end < lines.size() && !blankLine(lines[end]))
            ++end;
        out += '\n';
        for (size_t j = i; j < end; ++j) {
            markdownLine(out, lines[j]);
            out += j + 1 == end ? "\n" : endsInWebAddress(lines[j]) ? "  \n" : "\\\n";
        }
        i = end;
    }
}

// ---- HTML ----

void htmlEscape(std::string& out, std::string_view s)
{
    // Line feeds pass through unchanged; the pre-wrap rules in kHtmlStyle make them visible.
    escapeMarked(out, s, kHtmlSpecial, [&](size_t i) {
        const char c = s[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    });
}

// The pre-wrap on .text and on the cells is needed for content, not only looks: without it a
// browser would join lines and collapse runs of spaces.
constexpr const char* kHtmlStyle =
    "body { font-family: sans-serif; line-height: 1.4; max-width: 60em; margin: 1em auto; padding: 0 1em; }\n"
    ".text { white-space: pre-wrap; margin: 0.5em 0 1em; }\n"
    "table { border-collapse: collapse; margin: 0.5em 0 1em; }\n"
    "th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: left; vertical-align: top; "
    "white-space: pre-wrap; }\n"
    "th { background: #eee; }\n"
    ".damaged { color: #a00; font-style: italic; }\n";

}  // namespace

// Names are compared exactly, in lower case. For an unknown name *format is left untouched.
bool ParseExportFormat(std::string_view name, ExportFormat* format)
{
    if (name == "markdown" || name == "md") {
        *format = ExportFormat::Markdown;
        return true;
    }
    if (name == "html") {
        *format = ExportFormat::Html;
        return true;
    }
    if (name == "pdf") {
        *format = ExportFormat::Pdf;
        return true;
    }
    return false;
}

std::string ExportText(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return std::string();
    const char* bytes = reinterpret_cast<const char*>(data);
    std::string shown = isAscii(data, length) ? std::string(bytes, length) : PmDisplayUtf8(bytes, length);
    // Finds the first control character, so that text without one is returned as decoded and other
    // text is copied unchanged up to there.
    size_t first = 0;
    while (first < shown.size() && !isControl(static_cast<unsigned char>(shown[first])))
        ++first;
    if (first == shown.size())
        return shown;
    std::string out(shown, 0, first);
    out.reserve(shown.size() + 16);
    for (size_t i = first; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        // Only the CR of a CR LF pair is dropped, and the next round copies the LF. A lone CR
        // falls through and becomes its picture: "a\r\nb\r" ends as "a", a line feed, "b" and
        // U+240D.
        if (c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n')
            continue;
        if (isControl(c))
            appendPicture(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string ExportDate(const CDATE& date)
{
    // Only a date with all three fields zero counts as not set; one with just some of them zero is
    // printed with those zeros.
    if (date.day == 0 && date.month == 0 && date.year == 0)
        return std::string();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", unsigned{date.year}, unsigned{date.month},
                  unsigned{date.day});
    return buffer;
}

bool IsTableKind(ULONG kind)
{
    return TableKindOf(kind) != nullptr;
}

ExportTableRows ReadExportTable(ULONG kind, const uint8_t* content, size_t size, ULONG entries)
{
    ExportTableRows table;
    if (!content)
        size = 0;
    // A kind without a table of its own is read as KIND_LIST, so list always refers to an entry.
    // add() asks IsTableKind first and does not depend on this.
    const ListKind& list = TableKindOf(kind) ? *TableKindOf(kind) : *TableKindOf(KIND_LIST);
    const std::span<const TableColumn> columns = list.columns;
    ByteReader in(content, size);
    // Headings the user writes (the list's) come before the rows; a list never stored shows
    // the defaults, and a heading that cannot be read leaves the rows after it unread too.
    char* stored[TABLE_MAX_COLUMNS] = {};
    // Titles must be taken before any row, since both come from the same reader in sequence. The
    // strings put into stored belong to this function and are freed in the loop below.
    const RowRead titles = TakeStoredTitles(columns, in, stored);
    table.headings.reserve(columns.size());
    // All headings are filled in before titles is tested, so a table whose titles cannot be read
    // still gets its full heading row, and no stored string is left unfreed.
    for (size_t c = 0; c < columns.size(); ++c) {
        const TableColumn& column = columns[c];
        if (column.storedTitle)
            table.headings.push_back(oneLine(textOf(stored[c] ? stored[c] : column.title)));
        else
            table.headings.push_back(oneLine(column.spelledTitle ? column.spelledTitle : column.title));
        std::free(stored[c]);
    }
    if (titles != RowRead::Ok) {
        table.complete = false;
        return table;
    }

    // One record serves for all rows, with recordExtra bytes for the kind's own fields after the
    // common part.
    const size_t bytes = sizeof(RECORDCORE) + list.recordExtra;
    auto* scratch = static_cast<PRECORDCORE>(std::calloc(1, bytes));
    if (!scratch) {
        // Without the record no row can be decoded, so the table passes as complete only if it had
        // none.
        table.complete = entries == 0;
        return table;
    }
    for (ULONG index = 0; index < entries; ++index) {
        // Clearing the record keeps a row from seeing values or freed pointers of the row before
        // it.
        std::memset(scratch, 0, bytes);
        if (list.decodeRow(in, scratch) != RowRead::Ok) {
            table.complete = false;
            break;
        }
        // Cells are added only after the whole row decoded, one for each column, so cells always
        // holds rows times columns texts. table() relies on this when it computes r * columns + c.
        for (const TableColumn& column : columns) {
            switch (column.cell) {
            case TableColumn::Text:
                table.cells.push_back(textOf(CellText(column, scratch)));
                break;
            case TableColumn::Date:
                table.cells.push_back(ExportDate(CellDate(column, scratch)));
                break;
            case TableColumn::Mark:
                table.cells.push_back(CellMarked(column, scratch) ? kSetMark : "");
                break;
            }
        }
        // The cells hold their own copies by now, so the row's data can be released before the
        // next one is decoded.
        list.freeRow(scratch);
        ++table.rows;
    }
    std::free(scratch);
    // As the view reads it: bytes after the last row are damage too.
    if (table.complete && in.remaining() != 0)
        table.complete = false;
    return table;
}

// ---- The writer ----

DocumentExport::DocumentExport(ExportFormat format, std::string& out) : format_(format), out_(out) {}

void DocumentExport::htmlHead(const std::string& title)
{
    out_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    // The title is the first node's name; an empty name, or an export without nodes, gets the
    // program's name.
    htmlEscape(out_, title.empty() ? std::string_view("PM Tessary") : std::string_view(title));
    out_ += "</title>\n<style>\n";
    out_ += kHtmlStyle;
    out_ += "</style>\n</head>\n<body>\n";
}

void DocumentExport::heading(const std::string& name, LONG level)
{
    // Level 0 gives 1, level 5 gives 6 and level 9 stays at 6; a negative level gives 1. The HTML
    // branch depends on this range, as it writes h as a single digit.
    const LONG h = level < 0 ? 1 : level + 1 > kDeepestHeading ? kDeepestHeading : level + 1;
    if (format_ == ExportFormat::Markdown) {
        // add() has already counted this node, so the first heading has nodes_ at 1 and the output
        // does not start with a blank line.
        if (nodes_ > 1)
            out_ += '\n';
        out_.append(static_cast<size_t>(h), '#');
        if (!name.empty()) {
            out_ += ' ';
            markdownInline(out_, name, true, false);
        }
        out_ += '\n';
        return;
    }
    out_ += "<h";
    out_ += static_cast<char>('0' + h);
    out_ += '>';
    htmlEscape(out_, name);
    out_ += "</h";
    out_ += static_cast<char>('0' + h);
    out_ += ">\n";
}

void DocumentExport::text(const uint8_t* data, size_t length)
{
    const std::string shown = ExportText(data, length);
    if (format_ == ExportFormat::Markdown) {
        markdownText(out_, shown);
        return;
    }
    // Blank text would leave an empty block on the page. Markdown needs no such test, because
    // markdownText skips blank lines itself.
    if (shown.find_first_not_of(" \t\n") == std::string::npos)
        return;
    // No line feed may follow the opening tag's '>' as elsewhere: under pre-wrap, white space
    // inside the div belongs to the text.
    out_ += "<div class=\"text\">";
    htmlEscape(out_, shown);
    out_ += "</div>\n";
}

void DocumentExport::table(const ExportTableRows& rows)
{
    const size_t columns = rows.headings.size();
    if (format_ == ExportFormat::Markdown) {
        // The first line feed makes the blank line that parts the table from the heading. Headings
        // and cells are escaped with cell set, so no line break or '|' in them can break a row
        // apart.
        out_ += "\n|";
        for (const std::string& h : rows.headings) {
            out_ += ' ';
            markdownInline(out_, h, false, true);
            out_ += " |";
        }
        out_ += "\n|";
        for (size_t c = 0; c < columns; ++c)
            out_ += " --- |";
        out_ += '\n';
        for (size_t r = 0; r < rows.rows; ++r) {
            out_ += '|';
            for (size_t c = 0; c < columns; ++c) {
                out_ += ' ';
                markdownInline(out_, rows.cells[r * columns + c], false, true);
                out_ += " |";
            }
            out_ += '\n';
        }
        return;
    }
    out_ += "<table>\n<thead>\n<tr>";
    for (const std::string& h : rows.headings) {
        out_ += "<th>";
        htmlEscape(out_, h);
        out_ += "</th>";
    }
    out_ += "</tr>\n</thead>\n<tbody>\n";
    for (size_t r = 0; r < rows.rows; ++r) {
        out_ += "<tr>";
        for (size_t c = 0; c < columns; ++c) {
            out_ += "<td>";
            htmlEscape(out_, rows.cells[r * columns + c]);
            out_ += "</td>";
        }
        out_ += "</tr>\n";
    }
    out_ += "</tbody>\n</table>\n";
}

std::string ExportDamageNote(const ExportDamage& d)
{
    char note[160];
    // With 3 of 5 rows read the counts are given. When the counts are equal, as when all 5 decoded
    // but bytes were left over, the numbers would explain nothing and the other sentence is used.
    if (d.rowsRead < d.rowsStored)
        std::snprintf(note, sizeof note, "This table is damaged: %zu of its %zu rows could be read; they are shown above.",
                      d.rowsRead, d.rowsStored);
    else
        std::snprintf(note, sizeof note,
                      "This table is damaged: its stored rows do not end where they should; the rows that could be "
                      "read are shown above.");
    return note;
}

void DocumentExport::damageNote(const ExportDamage& d)
{
    const std::string note = ExportDamageNote(d);
    if (format_ == ExportFormat::Markdown) {
        // The note goes out unescaped because it holds only fixed words and numbers; any document
        // text added to it would need markdownInline.
        out_ += "\n*";
        out_ += note;
        out_ += "*\n";
        return;
    }
    out_ += "<p class=\"damaged\">";
    htmlEscape(out_, note);
    out_ += "</p>\n";
}

void DocumentExport::add(const NodeFields& node, LONG level)
{
    if (finished_)
        return;
    // The name up to its first zero byte, within the length the record gives.
    const char* nameBytes = reinterpret_cast<const char*>(node.name);
    const size_t nameLength = nameBytes ? strnlen(nameBytes, node.nameLength) : 0;
    const std::string name = oneLine(ExportText(node.name, nameLength));
    // Counted before anything is written: the HTML head and the blank line before a Markdown
    // heading both depend on nodes_ including this node.
    ++nodes_;
    if (nodes_ == 1 && format_ == ExportFormat::Html)
        htmlHead(name);
    heading(name, level);
    // Pointer and size are brought into agreement: if either is missing, content is null and size
    // 0. The row count below is then passed as 0 too, so a table with nothing stored is read as an
    // empty one.
    const uint8_t* content = node.contentSize ? node.content : nullptr;
    const size_t size = content ? node.contentSize : 0;
    if (IsTableKind(node.kind)) {
        const ExportTableRows rows = ReadExportTable(node.kind, content, size, size ? node.entries : 0);
        table(rows);
        if (!rows.complete) {
            ExportDamage d{name, rows.rows, size ? node.entries : 0};
            // The note has to be written before d is moved into damage_.
            damageNote(d);
            damage_.push_back(std::move(d));
        }
        return;
    }
    text(content, size);
}

void DocumentExport::finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (format_ == ExportFormat::Html) {
        // An export without nodes never reached htmlHead through add(), so the head is written
        // here to make the closing tags match.
        if (nodes_ == 0)
            htmlHead(std::string());
        out_ += "</body>\n</html>\n";
    }
}

APIRET WriteExportFile(const char* path, std::string_view text)
{
    APIRET rc = NO_ERROR;
    PmSafeFile* file = PmSafeCreate(path, &rc);
    // If no file came back but no error was set either, an error is made up, so that the caller
    // cannot take it for success.
    if (!file)
        return rc == NO_ERROR ? ERROR_OPEN_FAILED : rc;
    constexpr size_t kPiece = 1 << 20;
    // Writing in pieces of 1 MiB keeps each length within ULONG, however long the text is. 2.5 MiB
    // goes out as two full pieces and a half one; an empty text skips the loop and is still
    // committed.
    for (size_t at = 0; at < text.size() && rc == NO_ERROR; at += kPiece) {
        const size_t n = text.size() - at < kPiece ? text.size() - at : kPiece;
        rc = PmSafeWrite(file, text.data() + at, static_cast<ULONG>(n));
    }
    if (rc != NO_ERROR) {
        PmSafeAbort(file);
        return rc;
    }
    return PmSafeCommit(file);
}

bool SameExistingFile(const char* a, const char* b)
{
    struct stat sa {}, sb {};
    // stat follows links, and device and inode together identify a file whatever its name. If
    // either file does not exist the answer is false, so a new name never matches.
    return a && b && ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
