// The export on any node content: the first byte chooses the kind (a page, or one of the
// three tables) and the format, the next two the row count, the rest is the content, held in
// a block of exactly its size. The output is UTF-8 with no control character but tab and line
// feed; a table has its heading row and one row (one line in Markdown) per row read, never
// more rows than counted, and is told damaged unless every counted row was read.
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/document_export.h"
#include "fuzz/harness.h"
#include "storage/node.h"

namespace {

bool validUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

size_t count(const std::string& s, const std::string& part)
{
    size_t n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size()))
        ++n;
    return n;
}

}  // namespace

PM_FUZZ_HARNESS(document_export)
{
    pmfuzz::Input in(data, size);
    const uint8_t choice = in.byte();
    const ULONG kinds[] = {KIND_PAGE, KIND_ADDRESS_BOOK, KIND_TODO_LIST, KIND_LIST};
    const ULONG kind = kinds[choice % 4];
    const ExportFormat format = (choice / 4) % 2 ? ExportFormat::Html : ExportFormat::Markdown;
    const ULONG entries = in.number(65536);
    const std::string rest = in.rest();
    // Exactly the content's bytes on the heap, so that a read past them is caught.
    auto* content = static_cast<uint8_t*>(std::malloc(rest.size() ? rest.size() : 1));
    if (!content)
        return;
    std::memcpy(content, rest.data(), rest.size());

    NodeFields f;
    f.kind = kind;
    static const uint8_t name[] = "n";
    f.name = name;
    f.nameLength = sizeof name;
    f.contentSize = static_cast<ULONG>(rest.size());
    f.content = rest.empty() ? nullptr : content;
    f.entries = entries;
    std::string out;
    DocumentExport exporter(format, out);
    exporter.add(f, 0);
    exporter.finish();

    PM_CHECK(validUtf8(out), "the export is not UTF-8: " + pmfuzz::printable(out));
    bool controls = false;
    for (unsigned char c : out)
        controls = controls || (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F;
    PM_CHECK(!controls, "a control character went out: " + pmfuzz::printable(out));

    if (!IsTableKind(kind)) {
        PM_CHECK(exporter.damage().empty(), "a text was told damaged");
        std::free(content);
        return;
    }
    const ExportTableRows rows = ReadExportTable(kind, f.content, f.contentSize, rest.empty() ? 0 : entries);
    PM_CHECK(rows.rows <= entries, "more rows than counted");
    PM_CHECK(rows.cells.size() == rows.rows * rows.headings.size(), "a row without all its cells");
    PM_CHECK(exporter.damage().empty() == rows.complete, "damage told other than found");
    if (rows.complete && !rest.empty())
        PM_CHECK(rows.rows == entries, "a whole table with rows missing");
    if (format == ExportFormat::Markdown) {
        size_t tableLines = 0;
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos)
                end = out.size();
            if (out.compare(start, 1, "|") == 0)
                ++tableLines;
            start = end + 1;
        }
        PM_CHECK(tableLines == rows.rows + 2, "a Markdown table of other lines than its rows: " + pmfuzz::printable(out));
    } else {
        PM_CHECK(count(out, "<tr>") == rows.rows + 1, "an HTML table of other rows than read");
        PM_CHECK(count(out, "<td>") == rows.cells.size(), "an HTML table of other cells than read");
    }
    std::free(content);
}
