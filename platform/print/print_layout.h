// The print service's inside: the described document and its layout on sheets.
#pragma once

#include <QFont>
#include <QString>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPageLayout;

namespace pm::print {

struct Item {
    enum Kind { Heading, Text, Table };
    Kind kind = Text;
    int level = 0;
    QString text;  // a heading's or a paragraph's text
    QFont font;
    int columns = 0;
    std::vector<QString> cells;  // a table's headings, then its rows' cells
    // A table's column widths in device pixels, measured once for both passes over sheets
    // of this width (and again for another paper or device).
    mutable std::vector<double> widths;
    mutable double widthsFor = 0;
    mutable int widthsDpi = 0;
};

// A heading where it landed: sheet (from 0) and its top in device pixels below the paint
// area's top.
struct Mark {
    int level = 0;
    QString title;
    int page = 0;
    double y = 0;
};

struct Document {
    QString title;
    QString documentName;
    QString entryName;
    std::vector<Item> items;
};

// Lays the document out on device's sheets; with a painter (begun on device) it draws them,
// each with its footer naming totalPages, and notes where the headings are. Answers the
// number of sheets.
int LayOut(const Document& doc, QPagedPaintDevice* device, QPainter* painter, int totalPages,
           std::vector<Mark>* marks);

// Both passes: counts the sheets, then draws them. Answers the sheets drawn.
int Render(const Document& doc, QPagedPaintDevice* device, QPainter& painter, std::vector<Mark>* marks);

// The paper and margins a new print gets: the system's default printer's, else the locale's
// paper (Letter where the locale measures in inches, A4 elsewhere) with 15 mm margins.
QPageLayout DefaultPageLayout();

// Adds bookmarks (an outline) for the marks to a PDF that Qt wrote, as an incremental
// update; false (the PDF unchanged) when its structure is not what is expected.
bool AddPdfOutline(QByteArray& pdf, const std::vector<Mark>& marks, const QPageLayout& layout, int dpi);

}  // namespace pm::print
