// Bookmarks for a PDF that Qt wrote. Qt's PDF writer has no outlines, so they are added as
// an incremental update: new outline objects, the catalog again with /Outlines, and a
// cross-reference section that points back to Qt's. Readers take the newest catalog.
#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <cstdio>
#include <vector>

#include "print/print_layout.h"

namespace pm::print {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The whole number after key in text from `from` on; -1 without one.
long long numberAfter(const QByteArray& text, const QByteArray& key, qsizetype from = 0, qsizetype to = -1)
{
    // The key is found as plain bytes, and `to` limits where it may start, not where its number
    // ends.
    qsizetype at = text.indexOf(key, from);
    if (at < 0 || (to >= 0 && at >= to))
        return -1;
    at += key.size();
    while (at < text.size() && isSpace(text[at]))
        ++at;
    // Starting at -1 tells a missing number from a zero; the first digit then replaces the -1.
    long long n = -1;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        n = (n < 0 ? 0 : n * 10) + (text[at] - '0');
    return n;
}

// The dictionary of object `id` (between its outer << and >>), or empty.
QByteArray objectDict(const QByteArray& pdf, long long id)
{
    // The newline in front keeps object 7 from being found inside "17 0 obj".
    const QByteArray head = "\n" + QByteArray::number(id) + " 0 obj";
    qsizetype at = pdf.indexOf(head);
    if (at < 0)
        return {};
    const qsizetype end = pdf.indexOf("endobj", at);
    const qsizetype open = pdf.indexOf("<<", at);
    if (end < 0 || open < 0 || open > end)
        return {};
    // Searched backwards from endobj, so the >> of a nested dictionary is not taken for the outer
    // one.
    const qsizetype close = pdf.lastIndexOf(">>", end);
    if (close < open)
        return {};
    return pdf.mid(open + 2, close - open - 2);
}

// Writes a hexadecimal string of UTF-16 with its byte order mark, so parentheses and backslashes
// in a title need no escaping: "A" becomes <FEFF0041>.
QByteArray pdfText(const QString& text)
{
    QByteArray out = "<FEFF";
    for (QChar c : text) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c.unicode()));
        out += hex;
    }
    return out + ">";
}

// Fixed notation, because PDF numbers have no exponent form.
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

}  // namespace

// The additions are gathered apart and appended at the end, so on false pdf is as it was. Without
// marks there is nothing to do, and that counts as success.
bool AddPdfOutline(QByteArray& pdf, const std::vector<Mark>& marks, const QPageLayout& layout, int dpi)
{
    if (marks.empty() || dpi <= 0)
        return true;
    // Searched from the back, because the last section is the one in force.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (startxref < 0 || trailer < 0 || trailer > startxref)
        return false;
    const long long prev = numberAfter(pdf, "startxref", startxref);
    // /Size is one more than the highest object number, so it is also the first free number for a
    // new object.
    const long long size = numberAfter(pdf, "/Size", trailer, startxref);
    const long long root = numberAfter(pdf, "/Root", trailer, startxref);
    const long long info = numberAfter(pdf, "/Info", trailer, startxref);
    if (prev < 0 || size <= 0 || root <= 0)
        return false;
    const QByteArray catalog = objectDict(pdf, root);
    const long long pagesId = numberAfter(catalog, "/Pages");
    if (catalog.isEmpty() || pagesId <= 0 || catalog.contains("/Outlines"))
        return false;
    const QByteArray pagesDict = objectDict(pdf, pagesId);
    const qsizetype kids = pagesDict.indexOf("/Kids");
    const qsizetype open = pagesDict.indexOf('[', kids);
    const qsizetype close = pagesDict.indexOf(']', open);
    if (kids < 0 || open < 0 || close < 0)
        return false;
    // The kids as "id generation R", in the order of the sheets.
    std::vector<long long> pages;
    const QList<QByteArray> words = pagesDict.mid(open + 1, close - open - 1).simplified().split(' ');
    // Each reference is three words, as in "12 0 R". The list keeps the order of /Kids, so a
    // mark's page number indexes it.
    for (qsizetype i = 0; i + 2 < words.size(); i += 3) {
        bool ok = false;
        const long long id = words[i].toLongLong(&ok);
        if (!ok || id <= 0 || words[i + 2] != "R")
            return false;
        pages.push_back(id);
    }
    if (pages.empty() || words.size() % 3 != 0)
        return false;

    // The tree: each mark under the nearest mark before it of a smaller level.
    const size_t n = marks.size();
    std::vector<long long> parent(n, -1), first(n, -1), last(n, -1), prevSib(n, -1), nextSib(n, -1);
    std::vector<int> count(n, 0);
    long long rootFirst = -1, rootLast = -1;
    std::vector<size_t> stack;
    for (size_t i = 0; i < n; ++i) {
        // Levels 0, 1, 1, 0 give a root, two children under it and a second root: an equal level
        // ends the entry before it, so the two become siblings.
        while (!stack.empty() && marks[stack.back()].level >= marks[i].level)
            stack.pop_back();
        const long long p = stack.empty() ? -1 : static_cast<long long>(stack.back());
        parent[i] = p;
        // These refer to the slots of the parent or, at the top, of the outline root, so one piece
        // of code links both cases.
        long long& lastOf = p < 0 ? rootLast : last[static_cast<size_t>(p)];
        long long& firstOf = p < 0 ? rootFirst : first[static_cast<size_t>(p)];
        if (lastOf >= 0) {
            nextSib[static_cast<size_t>(lastOf)] = static_cast<long long>(i);
            prevSib[i] = lastOf;
        } else {
            firstOf = static_cast<long long>(i);
        }
        lastOf = static_cast<long long>(i);
        // The stack holds just the ancestors of mark i, and each of them counts it. Levels 0, 1, 2
        // give counts 2, 1, 0; a positive /Count shows the entry open.
        for (size_t a : stack)
            ++count[a];
        stack.push_back(i);
    }

    // With /Size 20 the outline root becomes object 20 and mark 0 object 21; id turns a mark's
    // index into that reference.
    const long long outlines = size;
    auto id = [&](long long index) { return QByteArray::number(outlines + 1 + index) + " 0 R"; };
    const QRectF full = layout.fullRectPoints();
    const QRectF paint = layout.paintRectPoints();
    const double scale = 72.0 / dpi;

    QByteArray update = "\n";
    std::vector<qsizetype> offsets;
    // The number of an object follows from how many were written before it, so the root must come
    // first and the marks in index order, or the references from id would point elsewhere.
    auto object = [&](const QByteArray& body) {
        // Offsets count from the start of the finished file, hence the size of pdf plus what
        // update holds so far.
        offsets.push_back(pdf.size() + update.size());
        update += QByteArray::number(outlines + static_cast<long long>(offsets.size()) - 1) + " 0 obj\n<<\n" + body +
                  ">>\nendobj\n";
    };
    object("/Type /Outlines\n/First " + id(rootFirst) + "\n/Last " + id(rootLast) + "\n/Count " +
           QByteArray::number(static_cast<long long>(n)) + "\n");
    for (size_t i = 0; i < n; ++i) {
        const Mark& m = marks[i];
        // A page number beyond the list falls back to the last sheet.
        const long long page = pages[static_cast<size_t>(std::min<long long>(m.page, pages.size() - 1))];
        // PDF measures upwards from the bottom edge, marks downwards from the paint area. With a
        // height of 842, a paint top of 42.5 and y 1200 at 1200 dpi, top is 842 - (42.5 + 72) =
        // 727.5.
        const double top = full.height() - (paint.top() + m.y * scale);
        QByteArray body = "/Title " + pdfText(m.title) + "\n/Parent " +
                          (parent[i] < 0 ? QByteArray::number(outlines) + " 0 R" : id(parent[i])) + "\n";
        if (prevSib[i] >= 0)
            body += "/Prev " + id(prevSib[i]) + "\n";
        if (nextSib[i] >= 0)
            body += "/Next " + id(nextSib[i]) + "\n";
        if (first[i] >= 0)
            body += "/First " + id(first[i]) + "\n/Last " + id(last[i]) + "\n/Count " + QByteArray::number(count[i]) +
                    "\n";
        body += "/Dest [" + QByteArray::number(page) + " 0 R /XYZ " + number(paint.left()) + " " + number(top) +
                " null]\n";
        object(body);
    }
    // The catalog keeps its number and its old entries, so references to it still hold; the new
    // cross-reference entry makes this copy the one in force.
    const qsizetype catalogOffset = pdf.size() + update.size();
    update += QByteArray::number(root) + " 0 obj\n<<" + catalog + "\n/Outlines " + QByteArray::number(outlines) +
              " 0 R\n/PageMode /UseOutlines\n>>\nendobj\n";

    const qsizetype xref = pdf.size() + update.size();
    // A cross-reference entry must be exactly 20 bytes, which the space before the newline
    // completes.
    auto entry = [](qsizetype offset) {
        char line[24];
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offset));
        return QByteArray(line);
    };
    // Two sections, since the numbers are not adjacent: the catalog alone, then the run of new
    // objects.
    update += "xref\n" + QByteArray::number(root) + " 1\n" + entry(catalogOffset);
    update += QByteArray::number(outlines) + " " + QByteArray::number(static_cast<long long>(offsets.size())) + "\n";
    for (qsizetype offset : offsets)
        update += entry(offset);
    update += "trailer\n<<\n/Size " + QByteArray::number(outlines + static_cast<long long>(offsets.size())) +
              "\n/Root " + QByteArray::number(root) + " 0 R\n";
    if (info > 0)
        update += "/Info " + QByteArray::number(info) + " 0 R\n";
    // /Prev leads to Qt's own table, where readers find the objects that are not repeated here.
    update += "/Prev " + QByteArray::number(prev) + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    pdf += update;
    return true;
}

}  // namespace pm::print
