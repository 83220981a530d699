// Export of the document as Markdown and HTML: golden text of a document with every kind,
// escaping checked against a real Markdown reader, code page 437 and UTF-8 text, damaged
// tables, and the command line.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "export/document_export.h"
#include "export/export_command.h"
#include "tests/export/export_fixture.h"
#include "tests/test_support.h"

using namespace exportfixture;

namespace {

// The export of a document's records, read as the command line reads them.
std::string Export(ExportFormat format, const std::vector<Entry>& entries, std::vector<ExportDamage>* damage = nullptr)
{
    const Bytes bytes = Document(entries);
    DocumentReader reader(bytes.data(), bytes.size());
    DocumentHeader header;
    EXPECT_EQ(reader.ReadHeader(header), HEADER_OK);
    std::string out;
    DocumentExport exporter(format, out);
    NodeFields f;
    DocumentRecordPlace place;
    while (reader.Next(f, place) == NODE_RECORD_OK)
        exporter.add(f, f.depth);
    exporter.finish();
    if (damage)
        *damage = exporter.damage();
    return out;
}

const char* const kEveryKindMarkdown = R"(# Home

Welcome \*home\*

## Recipes

### Soups

#### Cold

##### Gazpacho

Tomatoes, 1kg

\# not a heading\
\- not a list\
2\. not a number\
&nbsp;&nbsp;indented \| pipe

###### Notes

Chill it.

###### Deeper

## Friends

| Name | Area Code | Phone Number | Ext. | Address | Notes | Date |
| --- | --- | --- | --- | --- | --- | --- |
| Ann \<Lee> | 030 | 1234\|5 |  | Main St 1<br>Berlin | likes \_tea\_ | 2024-03-05 |
| Bob |  |  |  |  |  |  |

## Chores

| Done Date | Target Date | Entry Date | Done | Task |
| --- | --- | --- | --- | --- |
| 2024-01-05 | 2024-01-04 | 2024-01-02 | ✓ | Wash \[car\] |
|  |  | 2024-02-01 |  | Pay bills & taxes |

## Books

| Title of book | Author | Date |
| --- | --- | --- |
| Dune | Herbert | 1999-12-31 |
)";

std::string HtmlPage(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           title +
           "</title>\n<style>\n"
           "body { font-family: sans-serif; line-height: 1.4; max-width: 60em; margin: 1em auto; padding: 0 1em; }\n"
           ".text { white-space: pre-wrap; margin: 0.5em 0 1em; }\n"
           "table { border-collapse: collapse; margin: 0.5em 0 1em; }\n"
           "th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: left; vertical-align: top; "
           "white-space: pre-wrap; }\n"
           "th { background: #eee; }\n"
           ".damaged { color: #a00; font-style: italic; }\n"
           "</style>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

const std::string kEveryKindHtml = HtmlPage("Home", R"(<h1>Home</h1>
<div class="text">Welcome *home*</div>
<h2>Recipes</h2>
<h3>Soups</h3>
<h4>Cold</h4>
<h5>Gazpacho</h5>
<div class="text">Tomatoes, 1kg

# not a heading
- not a list
2. not a number
  indented | pipe</div>
<h6>Notes</h6>
<div class="text">Chill it.</div>
<h6>Deeper</h6>
<h2>Friends</h2>
<table>
<thead>
<tr><th>Name</th><th>Area Code</th><th>Phone Number</th><th>Ext.</th><th>Address</th><th>Notes</th><th>Date</th></tr>
</thead>
<tbody>
<tr><td>Ann &lt;Lee&gt;</td><td>030</td><td>1234|5</td><td></td><td>Main St 1
Berlin</td><td>likes _tea_</td><td>2024-03-05</td></tr>
<tr><td>Bob</td><td></td><td></td><td></td><td></td><td></td><td></td></tr>
</tbody>
</table>
<h2>Chores</h2>
<table>
<thead>
<tr><th>Done Date</th><th>Target Date</th><th>Entry Date</th><th>Done</th><th>Task</th></tr>
</thead>
<tbody>
<tr><td>2024-01-05</td><td>2024-01-04</td><td>2024-01-02</td><td>✓</td><td>Wash [car]</td></tr>
<tr><td></td><td></td><td>2024-02-01</td><td></td><td>Pay bills &amp; taxes</td></tr>
</tbody>
</table>
<h2>Books</h2>
<table>
<thead>
<tr><th>Title of book</th><th>Author</th><th>Date</th></tr>
</thead>
<tbody>
<tr><td>Dune</td><td>Herbert</td><td>1999-12-31</td></tr>
</tbody>
</table>
)");

}  // namespace

TEST(DocumentExport, GoldenTextOfWholeDocuments)
{
    const CDATE none{};
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        ExportFormat format;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"every kind", EveryKind(), ExportFormat::Markdown, kEveryKindMarkdown},
        {"every kind", EveryKind(), ExportFormat::Html, kEveryKindHtml},
        {"a new document: its root alone", {{0, KIND_ROOT, "#0", {}}}, ExportFormat::Markdown, "# #0\n"},
        {"a new document: its root alone", {{0, KIND_ROOT, "#0", {}}}, ExportFormat::Html,
         HtmlPage("#0", "<h1>#0</h1>\n")},
        {"an unnamed root, empty tables (a list never stored shows its default headings)",
         {{0, KIND_ROOT, "", {}}, {1, KIND_ADDRESS_BOOK, "A", {}}, {1, KIND_LIST, "L", {}}},
         ExportFormat::Markdown,
         "#\n\n## A\n\n| Name | Area Code | Phone Number | Ext. | Address | Notes | Date |\n"
         "| --- | --- | --- | --- | --- | --- | --- |\n\n## L\n\n"
         "| Your 1st column title here (Alt+Left Mouse Button) | Your 2nd column title here (Alt+Left Mouse "
         "Button) | Date |\n| --- | --- | --- |\n"},
        {"an unnamed root in HTML", {{0, KIND_ROOT, "", {}}}, ExportFormat::Html, HtmlPage("PM Tessary", "<h1></h1>\n")},
        {"HTML escapes names, text and cells",
         {{0, KIND_ROOT, "<Tom & \"Jerry\">", Text("a < b && c > 'd'\n</div><script>x</script>")},
          {1, KIND_LIST, "'L'", Content().titles("<1>", "&2").item("<td>", "a\"b", none)}},
         ExportFormat::Html,
         HtmlPage("&lt;Tom &amp; &quot;Jerry&quot;&gt;",
                  "<h1>&lt;Tom &amp; &quot;Jerry&quot;&gt;</h1>\n"
                  "<div class=\"text\">a &lt; b &amp;&amp; c &gt; &#39;d&#39;\n&lt;/div&gt;&lt;script&gt;x&lt;/script&gt;"
                  "</div>\n<h2>&#39;L&#39;</h2>\n<table>\n<thead>\n<tr><th>&lt;1&gt;</th><th>&amp;2</th><th>Date</th>"
                  "</tr>\n</thead>\n<tbody>\n<tr><td>&lt;td&gt;</td><td>a&quot;b</td><td></td></tr>\n</tbody>\n"
                  "</table>\n")},
        {"code page 437 and UTF-8 names and texts go out as UTF-8",
         {{0, KIND_ROOT, "Caf\x82", Text("\xC9\xCD\xBB box\n\x9B\x9C\x9D")},
          {1, KIND_PAGE, "Gr\xC3\xBC\xC3\x9F" "e", Text("na\xC3\xAFve \xE2\x80\x9Cquotes\xE2\x80\x9D \x80")},
          {1, KIND_TODO_LIST, "To\x94", Content().task(none, none, none, false, "R\x82sum\x82")}},
         ExportFormat::Markdown,
         "# Café\n\n╔═╗ box\\\n¢£¥\n\n## Grüße\n\nnaïve “quotes” €\n\n## Toö\n\n"
         "| Done Date | Target Date | Entry Date | Done | Task |\n| --- | --- | --- | --- | --- |\n"
         "|  |  |  |  | Résumé |\n"},
        {"control bytes as their pictures; CR LF as a line end",
         {{0, KIND_ROOT, "a\tb\nc", Text("one\r\ntwo\rthree\x01\x7F")}},
         ExportFormat::Markdown, "# a b c\n\none\\\ntwo␍three␁␡\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Export(c.format, c.entries), c.expected) << c.what;
}

// The Markdown of tricky texts, read back by a GFM reader, is the text again: no character
// turned into markup, every line where it was.
TEST(DocumentExport, MarkdownReadsBackAsTheText)
{
    const QString cmark = QStandardPaths::findExecutable(QStringLiteral("cmark-gfm"));
    if (cmark.isEmpty())
        GTEST_SKIP() << "cmark-gfm (scripts/deps.sh installs it) reads the Markdown back";
    const std::vector<std::string> texts = {
        "*emphasis* and **strong** and _under_ and __double__ and 2*3*4",
        "`code` and ``two`` and snake_case_word",
        "[link](http://x) and ![image](y.png) and [ref]\n\n[ref]: http://z",
        "<b>raw</b> <!-- comment --> &amp; &#65; &copy &nbsp; AT&T",
        "# heading\n## two\n#hashtag",
        "> quote\n- dash\n+ plus\n* star\n1. one\n12) twelve\n1986. A year",
        "---\n===\n***\n___\n- - -",
        "Setext\n===\nand\n---",
        "a | b | c\n--- | ---\n|x|y|",
        "~~strike~~ and ~one~",
        "back\\slash\\\nends with a backslash\\",
        "    four spaces\n\ttab first\n```\nfence\n~~~",
        "Tab\tinside and trailing",
        "first\n\n\n\nafter blank lines\n   \nafter spaces",
        "<http://auto.link> and \\* escaped already",
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < texts.size(); ++i)
        entries.push_back({0, KIND_PAGE, "T" + std::to_string(i), Text(texts[i])});
    const std::string markdown = Export(ExportFormat::Markdown, entries);

    QProcess reader;
    reader.start(cmark, {QStringLiteral("--unsafe"), QStringLiteral("-e"), QStringLiteral("table"),
                         QStringLiteral("-e"), QStringLiteral("strikethrough")});
    ASSERT_TRUE(reader.waitForStarted(10000));
    reader.write(markdown.data(), static_cast<qint64>(markdown.size()));
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished(10000));
    const std::string html = reader.readAllStandardOutput().toStdString();

    // What the reader should make of each text: paragraphs between blank lines, lines parted
    // by hard breaks, a line's indent as no-break spaces (a tab as four).
    std::string expected;
    for (size_t i = 0; i < texts.size(); ++i) {
        expected += "<h1>T" + std::to_string(i) + "</h1>\n";
        std::vector<std::string> lines;
        std::string line;
        for (char c : texts[i] + "\n") {
            if (c != '\n') {
                line += c;
                continue;
            }
            lines.push_back(line);
            line.clear();
        }
        bool open = false;
        for (const std::string& l : lines) {
            if (l.find_first_not_of(" \t") == std::string::npos) {
                if (open)
                    expected += "</p>\n";
                open = false;
                continue;
            }
            expected += open ? "<br />\n" : "<p>";
            open = true;
            size_t k = 0;
            for (; k < l.size() && (l[k] == ' ' || l[k] == '\t'); ++k)
                for (int n = l[k] == ' ' ? 1 : 4; n > 0; --n)
                    expected += "\xC2\xA0";
            for (; k < l.size(); ++k) {
                switch (l[k]) {
                case '&': expected += "&amp;"; break;
                case '<': expected += "&lt;"; break;
                case '>': expected += "&gt;"; break;
                case '"': expected += "&quot;"; break;
                default: expected += l[k];
                }
            }
        }
        if (open)
            expected += "</p>\n";
    }
    EXPECT_EQ(html, expected) << markdown;
}

// A reader that links bare web addresses ends a link only at a blank: a line that ends in
// one keeps its break and its address whole.
TEST(DocumentExport, LinesEndingInWebAddressesKeepTheirBreaks)
{
    const QString cmark = QStandardPaths::findExecutable(QStringLiteral("cmark-gfm"));
    if (cmark.isEmpty())
        GTEST_SKIP() << "cmark-gfm (scripts/deps.sh installs it) reads the Markdown back";
    const std::string markdown = Export(
        ExportFormat::Markdown,
        {{0, KIND_PAGE, "T", Text("see https://example.org/a\nwww.example.com\nann@example.org\nftp://f.example\nend")}});
    QProcess reader;
    reader.start(cmark, {QStringLiteral("-e"), QStringLiteral("autolink")});
    ASSERT_TRUE(reader.waitForStarted(10000));
    reader.write(markdown.data(), static_cast<qint64>(markdown.size()));
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished(10000));
    const std::string html = reader.readAllStandardOutput().toStdString();
    EXPECT_EQ(html,
              "<h1>T</h1>\n<p>see <a href=\"https://example.org/a\">https://example.org/a</a><br />\n"
              "<a href=\"http://www.example.com\">www.example.com</a><br />\n"
              "<a href=\"mailto:ann@example.org\">ann@example.org</a><br />\n"
              "<a href=\"ftp://f.example\">ftp://f.example</a><br />\nend</p>\n")
        << markdown;
}

TEST(DocumentExport, TextAndDatesAsAPersonReadsThem)
{
    struct Case {
        std::string stored;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"Caf\x82 \xC9\xCD\xBB", "Café ╔═╗"},                        // code page 437
        {"Gr\xC3\xBC\xC3\x9F" "e", "Grüße"},                         // UTF-8 stays
        {"Gr\xC3\xBC\xC3\x9F" "e \x80", "Grüße €"},                  // a stray byte in UTF-8: Windows-1252
        {"\x80\x81\xC3\xBC", "Çü├╝"},  // more strays than UTF-8 characters: code page 437
        {std::string("a\0b", 3), "a␀b"},
        {"a\r\nb\rc\x1B", "a\nb␍c␛"},
        {"tab\tand\nline", "tab\tand\nline"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportText(reinterpret_cast<const uint8_t*>(c.stored.data()), c.stored.size()), c.shown)
            << c.stored;

    EXPECT_EQ(ExportDate(CDATE{}), "");
    EXPECT_EQ(ExportDate(Date(2024, 2, 9)), "2024-02-09");
    EXPECT_EQ(ExportDate(Date(812, 1, 1)), "0812-01-01");
    EXPECT_EQ(ExportDate(Date(2023, 2, 30)), "2023-02-30");  // shown as its numbers, as the view does
}

// A table whose bytes do not decode exports the rows that do, says so under the table and
// tells the caller; nothing is read past the content.
TEST(DocumentExport, DamagedTablesExportWhatDecodes)
{
    const CDATE none{};
    Content twoRows = Content().address({"Ann", "1", "2", "3", "4", "5"}, none).address({"Bob", "", "", "", "", ""}, none);
    Content cut = twoRows;
    cut.bytes.resize(cut.bytes.size() - 3);  // inside the second row's date
    Content extra = Content().item("a", "b", none);
    extra.bytes.insert(extra.bytes.begin(), {'x', 0, 'y', 0});  // the titles
    extra.bytes.push_back(7);
    Content noTitle;
    noTitle.bytes = {'T', 'i', 't'};  // a heading without its zero byte
    noTitle.entries = 2;
    Content moreCounted = Content().task(none, none, none, true, "one");
    moreCounted.entries = 5;

    struct Case {
        const char* what;
        Entry entry;
        size_t rowsRead, rowsStored;
        std::string markdown;
    };
    const std::vector<Case> cases = {
        {"the second row is cut", {1, KIND_ADDRESS_BOOK, "Cut", cut}, 1, 2,
         "| Ann | 1 | 2 | 3 | 4 | 5 |  |\n\n*This table is damaged: 1 of its 2 rows could be read; they are shown "
         "above.*\n"},
        {"a byte after the last row", {1, KIND_LIST, "Extra", extra}, 1, 1,
         "| a | b |  |\n\n*This table is damaged: its stored rows do not end where they should; the rows that could "
         "be read are shown above.*\n"},
        {"a heading without its end", {1, KIND_LIST, "NoTitle", noTitle}, 0, 2,
         "| --- | --- | --- |\n\n*This table is damaged: 0 of its 2 rows could be read; they are shown above.*\n"},
        {"more rows counted than stored", {1, KIND_TODO_LIST, "More", moreCounted}, 1, 5,
         "|  |  |  | ✓ | one |\n\n*This table is damaged: 1 of its 5 rows could be read; they are shown above.*\n"},
    };
    for (const Case& c : cases) {
        std::vector<ExportDamage> damage;
        const std::string md = Export(ExportFormat::Markdown, {{0, KIND_ROOT, "R", {}}, c.entry}, &damage);
        ASSERT_EQ(damage.size(), 1u) << c.what;
        EXPECT_EQ(damage[0].name, c.entry.name) << c.what;
        EXPECT_EQ(damage[0].rowsRead, c.rowsRead) << c.what;
        EXPECT_EQ(damage[0].rowsStored, c.rowsStored) << c.what;
        EXPECT_TRUE(md.size() >= c.markdown.size() && md.compare(md.size() - c.markdown.size(), c.markdown.size(),
                                                                  c.markdown) == 0)
            << c.what << "\n" << md;
        const std::string html = Export(ExportFormat::Html, {{0, KIND_ROOT, "R", {}}, c.entry});
        EXPECT_NE(html.find("</table>\n<p class=\"damaged\">This table is damaged: "), std::string::npos) << c.what;
    }
    EXPECT_EQ(Export(ExportFormat::Markdown, {{0, KIND_ROOT, "R", {}}, {1, KIND_ADDRESS_BOOK, "Whole", twoRows}})
                  .find("damaged"),
              std::string::npos);
}

TEST(DocumentExport, FormatFromTheChosenName)
{
    struct Case {
        std::string typed;
        std::string path;
        ExportFormat format;
    };
    const std::vector<Case> cases = {
        {"notes", "notes.md", ExportFormat::Markdown},
        {"notes.", "notes.md", ExportFormat::Markdown},
        {"/a.b/notes", "/a.b/notes.md", ExportFormat::Markdown},
        {"notes.markdown", "notes.markdown", ExportFormat::Markdown},
        {"notes.txt", "notes.txt", ExportFormat::Markdown},
        {"site.html", "site.html", ExportFormat::Html},
        {"SITE.HTM", "SITE.HTM", ExportFormat::Html},
    };
    for (const Case& c : cases) {
        const std::string path = WithExportExtension(c.typed);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(ExportFormatForName(path), c.format) << c.typed;
    }
}

// ---- The command line ----

namespace {

CommandLineAnswer Answer(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"pmtessary"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return AnswerCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::string Text(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(ExportCommandLine, WritesToStandardOutputOrTheNamedFile)
{
    testsupport::TempDir dir;
    const std::string doc = dir.file("every.tsy");
    const Bytes bytes = Document(EveryKind());
    testsupport::writeFile(doc, std::vector<unsigned char>(bytes.begin(), bytes.end()));

    CommandLineAnswer a = Answer({"--export", "markdown", doc});
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_FALSE(a.startProgram);
    EXPECT_EQ(a.out, kEveryKindMarkdown);
    EXPECT_EQ(a.err, "");

    // -o before or after the file; an existing file is replaced whole.
    const std::string out = dir.file("every.html");
    testsupport::writeFile(out, std::vector<unsigned char>(100000, 'x'));
    a = Answer({"--export", "html", "-o", out, doc});
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "");
    EXPECT_EQ(Text(testsupport::readFile(out)), kEveryKindHtml);
    a = Answer({"--export", "markdown", "-o", dir.file("every.md"), "--", doc});
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(Text(testsupport::readFile(dir.file("every.md"))), kEveryKindMarkdown);
    // Values joined by "=", and the long name of -o.
    a = Answer({"--export=html", doc, "--output=" + dir.file("joined.html")});
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(Text(testsupport::readFile(dir.file("joined.html"))), kEveryKindHtml);
    // "-o -" is standard output, not a file named "-".
    a = Answer({"--export", "markdown", "-o", "-", doc});
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, kEveryKindMarkdown);
    EXPECT_EQ(a.err, "");
    EXPECT_NE(::access("-", F_OK), 0);

    // The program itself prints it.
    QProcess p;
    p.start(QStringLiteral(PM_BINARY), {"--export", "markdown", QString::fromStdString(doc)});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), kEveryKindMarkdown);
    EXPECT_EQ(p.readAllStandardError().toStdString(), "");
}

TEST(ExportCommandLine, WrongCommandLinesAndBadFiles)
{
    testsupport::TempDir dir;
    const std::string doc = dir.file("doc.tsy");
    const Bytes good = Document({{0, KIND_ROOT, "Root", {}}, {1, KIND_PAGE, "Kept", Text("kept text")},
                                 {1, KIND_PAGE, "Lost", Text("lost text")}});
    testsupport::writeFile(doc, std::vector<unsigned char>(good.begin(), good.end()));
    Bytes cutBytes = good;
    cutBytes.resize(cutBytes.size() - 20);
    const std::string cut = dir.file("cut.tsy");
    testsupport::writeFile(cut, std::vector<unsigned char>(cutBytes.begin(), cutBytes.end()));
    const std::string other = dir.file("notes.txt");
    testsupport::writeFile(other, {'h', 'e', 'l', 'l', 'o', '\n'});
    const std::string header = dir.file("header.tsy");
    testsupport::writeFile(header, std::vector<unsigned char>(good.begin(), good.begin() + DOCUMENT_HEADER_SIZE));
    Content damagedRows = Content().item("a", "b", CDATE{});
    damagedRows.bytes.insert(damagedRows.bytes.begin(), {'x', 0, 'y', 0});
    damagedRows.entries = 3;
    const Bytes tableBytes = Document({{0, KIND_ROOT, "Root", {}}, {1, KIND_LIST, "Books", damagedRows}});
    const std::string table = dir.file("table.tsy");
    testsupport::writeFile(table, std::vector<unsigned char>(tableBytes.begin(), tableBytes.end()));
    const std::string link = dir.file("link.tsy");
    ASSERT_EQ(::symlink(doc.c_str(), link.c_str()), 0);
    const std::string out = dir.file("out.md");

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errStart;
        bool outputWritten;  // out.md, or what standard output holds
        std::string outHas;
    };
    const std::vector<Case> cases = {
        {{"--export"}, 2, "pmtessary: --export needs a format (markdown, html or pdf) and a file name\nUsage:", false,
         ""},
        {{"--export", "txt", doc}, 2, "pmtessary: unknown export format 'txt' (markdown, html or pdf)\n", false, ""},
        {{"--export", "pdf", doc}, 2, "pmtessary: --export pdf needs -o and the name of the PDF to write\n", false, ""},
        {{"--export", "html"}, 2, "pmtessary: --export needs a file name\n", false, ""},
        {{"--export", "html", doc, "-o"}, 2, "pmtessary: -o needs a file name\n", false, ""},
        {{"--export", "html", doc, "-o", out, "-o", out}, 2, "pmtessary: -o is given twice\n", false, ""},
        {{"--export", "html", doc, cut}, 2, "pmtessary: --export takes one file\n", false, ""},
        {{"--export", "--list", doc}, 2,
         "pmtessary: --export needs a format (markdown, html or pdf), not the option '--list'\n", false, ""},
        {{"--export", "html", doc, "-o", "--check"}, 2,
         "pmtessary: -o needs a file name, not the option '--check' (./--check names a file of that name)\n", false,
         ""},
        {{"--export", "html", doc, "-o", dir.path()}, 2,
         "pmtessary: " + dir.path() + " is a folder; -o needs the name of the file to write\n", false, ""},
        {{"--export", "html", "--all", doc}, 2, "pmtessary: unknown option '--all'\n", false, ""},
        {{doc, "--export", "html"}, 2, "pmtessary: --export comes first, before the file names\n", false, ""},
        {{"--export", "html", doc, "-o", doc}, 2,
         "pmtessary: " + doc + " is the document itself; the export needs another name\n", false, ""},
        {{"--export", "html", link, "-o", doc}, 2,
         "pmtessary: " + doc + " is the document itself; the export needs another name\n", false, ""},
        {{"--export", "markdown", dir.file("missing.tsy"), "-o", out}, 1,
         "pmtessary: " + dir.file("missing.tsy") + ": cannot open: no such file\n", false, ""},
        {{"--export", "markdown", dir.path(), "-o", out}, 1,
         "pmtessary: " + dir.path() + ": cannot read: it is a folder\n", false, ""},
        {{"--export", "markdown", other, "-o", out}, 1,
         "pmtessary: " + other + ": not a PM Tessary document (it does not begin with \"PMTSY\"); nothing was "
         "exported\n", false, ""},
        {{"--export", "markdown", header, "-o", out}, 1,
         "pmtessary: " + header + ": damaged at byte offset 139: no record follows the header", false, ""},
        {{"--export", "markdown", doc, "-o", dir.file("no/such/folder.md")}, 1,
         "pmtessary: " + dir.file("no/such/folder.md") + ": cannot write: no such folder\n", false, ""},
        {{"--export", "markdown", cut, "-o", out}, 1, "pmtessary: " + cut + ": damaged at record 3", true,
         "# Root\n\n## Kept\n\nkept text\n"},
        {{"--export", "markdown", cut}, 1, "pmtessary: " + cut + ": damaged at record 3", true, "## Kept\n"},
        {{"--export", "markdown", table, "-o", out}, 1,
         "pmtessary: " + table + ": the table \"Books\" is damaged: 1 of its 3 rows exported\n", true, "| a | b |  |\n"},
    };
    for (const Case& c : cases) {
        std::remove(out.c_str());
        const CommandLineAnswer a = Answer(c.args);
        std::string line;
        for (const std::string& s : c.args)
            line += s + " ";
        EXPECT_FALSE(a.startProgram) << line;
        EXPECT_EQ(a.exitCode, c.exitCode) << line;
        EXPECT_EQ(a.err.substr(0, c.errStart.size()), c.errStart) << line << "\n" << a.err;
        const bool toFile = std::find(c.args.begin(), c.args.end(), "-o") != c.args.end();
        const std::string written = toFile ? Text(testsupport::readFile(out)) : a.out;
        EXPECT_EQ(!written.empty(), c.outputWritten) << line;
        EXPECT_NE(written.find(c.outHas), std::string::npos) << line << "\n" << written;
        if (toFile)
            EXPECT_EQ(a.out, "") << line;
    }
    // The document it was asked to write over is whole.
    EXPECT_EQ(testsupport::readFile(doc), std::vector<unsigned char>(good.begin(), good.end()));
}
