// Sheets: headings, paragraphs line by line and tables row by row, flowed down the paint
// area above a footer. The same pass counts the sheets and, with a painter, draws them, so
// the count in every footer is the number drawn.
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/pmlang.h"
#include "print/print_layout.h"

namespace pm::print {

namespace {

// A heading's size against the outline font's, by level.
double headingScale(int level)
{
    static constexpr double scales[] = {1.6, 1.35, 1.15};
    // A level outside the table gets the plain font size.
    return level >= 0 && level < 3 ? scales[level] : 1.0;
}

// Keeps a place on the sheet, page_ and y_, and moves it down as items are placed. Without a
// painter the same measuring and breaking runs and only the drawing is left out, so both passes
// reach the same places. One object serves one run.
class Flow {
public:
    Flow(const Document& doc, QPagedPaintDevice* device, QPainter* painter, int totalPages, std::vector<Mark>* marks)
        : doc_(doc), device_(device), painter_(painter), total_(totalPages), marks_(marks)
    {
        dpi_ = device->logicalDpiY();
        const QRect paint = device->pageLayout().paintRectPixels(device->logicalDpiX());
        width_ = paint.width();
        height_ = paint.height();
        footerFont_ = QFont(QFont(), device);
        footerFont_.setPointSizeF(8);
        const QFontMetricsF fm(footerFont_, device);
        footerTop_ = height_ - fm.height();
        // Text ends 8 points above the footer, which leaves room for the footer's rule.
        bottom_ = footerTop_ - pt(8);
        if (bottom_ < height_ / 2)
            bottom_ = height_ / 2;  // a sheet too small for a footer still takes text
    }

    int run()
    {
        for (size_t i = 0; i < doc_.items.size(); ++i) {
            const Item& item = doc_.items[i];
            switch (item.kind) {
            case Item::Heading:
                // The heading gets the item after it, to judge how much room must remain below it.
                heading(item, i + 1 < doc_.items.size() ? &doc_.items[i + 1] : nullptr);
                break;
            case Item::Text:
                text(item);
                break;
            case Item::Table:
                table(item);
                break;
            }
        }
        // newPage closes each sheet before the next begins, so the last one is closed here. An
        // empty document still makes one sheet.
        endPage();
        return page_ + 1;
    }

private:
    // Points to device pixels: 3 points at 1200 dpi are 50.
    double pt(double points) const { return points * dpi_ / 72.0; }

    void endPage()
    {
        if (!painter_)
            return;
        // A sheet can end in the middle of a text or a table, whose pen and font must still be set
        // on the next sheet.
        painter_->save();
        painter_->setFont(footerFont_);
        painter_->setPen(QPen(Qt::darkGray, pt(0.5)));
        painter_->drawLine(QPointF(0, footerTop_ - pt(3)), QPointF(width_, footerTop_ - pt(3)));
        painter_->setPen(Qt::black);
        const QFontMetricsF fm(footerFont_, device_);
        const QString pages = QString::fromStdString(
            PmText("page %1 of %2", {std::to_string(page_ + 1), std::to_string(total_)}));
        // The names are shortened to a third less 6 points, so that the three parts of the footer
        // do not run into each other.
        const double third = width_ / 3;
        const QRectF line(0, footerTop_, width_, fm.height());
        painter_->drawText(line, Qt::AlignLeft | Qt::AlignTop, fm.elidedText(doc_.documentName, Qt::ElideMiddle, third - pt(6)));
        painter_->drawText(line, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(doc_.entryName, Qt::ElideRight, third - pt(6)));
        painter_->drawText(line, Qt::AlignRight | Qt::AlignTop, pages);
        painter_->restore();
    }

    void newPage()
    {
        // The footer belongs to the sheet being left, so it must be drawn before the device moves
        // on and page_ changes.
        endPage();
        ++page_;
        y_ = 0;
        if (painter_)
            device_->newPage();
        // Runs in the counting pass too, because the repeated heading row takes height. It is
        // drawn by drawRowPart, which starts no sheet itself, so this cannot recurse.
        if (tableHead_)
            drawHeadRow();
    }

    // A font on the device with its metrics, made once for a heading, a text or a table.
    struct Face {
        // font must stay declared before metrics: members are made in this order, and metrics is
        // built from the device's version of the font.
        QFont font;
        QFontMetricsF metrics;
        Face(const QFont& f, QPaintDevice* device) : font(f, device), metrics(font, device) {}
    };

    // A line of text as QTextLayout breaks it, or one line that needs no breaking.
    struct Lines {
        std::unique_ptr<QTextLayout> layout;  // none: one line drawn as it is
        QString plain;
        double plainHeight = 0;
        double plainAscent = 0;
        int count() const { return layout ? layout->lineCount() : 1; }
        double top(int i) const { return layout ? layout->lineAt(i).y() : 0; }
        double height(int i) const { return layout ? layout->lineAt(i).height() : plainHeight; }
        double total() const
        {
            return count() == 0 ? 0 : top(count() - 1) + height(count() - 1);
        }
    };

    // The width is in device pixels. Afterwards lines holds either plain text or a finished
    // layout, never both in use, and the layout tells which.
    void breakLines(Lines& lines, const QString& text, const Face& face, double width) const
    {
        lines.layout.reset();
        const QFontMetricsF& fm = face.metrics;
        // The common case of a short line avoids a text layout. Tabs and line breaks need one even
        // when the text is narrow.
        if (!text.contains(u'\t') && !text.contains(u'\n') && fm.horizontalAdvance(text) <= width) {
            lines.plain = text;
            lines.plainHeight = fm.lineSpacing();
            lines.plainAscent = fm.ascent();
            return;
        }
        QString shown = text;
        // QTextLayout breaks a line at this separator, not at '\n'. The exchange is made in a
        // copy, so the item's text stays.
        shown.replace(u'\n', QChar::LineSeparator);
        lines.layout = std::make_unique<QTextLayout>(shown, face.font, device_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Tabs keep the default stops, which Qt scales from the screen to the device: the
        // stops the page view shows.
        lines.layout->setTextOption(option);
        lines.layout->setCacheEnabled(true);
        double h = 0;
        lines.layout->beginLayout();
        // The width must be set before the height is read, since it decides what the line takes
        // in. createLine gives an invalid line once the text is used up.
        for (QTextLine line = lines.layout->createLine(); line.isValid(); line = lines.layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, h));
            h += line.height();
        }
        lines.layout->endLayout();
    }

    void drawLine(const Lines& lines, int i, const Face& face, QPointF at) const
    {
        if (!painter_)
            return;
        if (!lines.layout) {
            painter_->setFont(face.font);
            // drawText places the baseline, so the ascent is added to make `at` the top of the
            // line, as it is for a layout.
            painter_->drawText(at + QPointF(0, lines.plainAscent), lines.plain);
            return;
        }
        const QTextLine line = lines.layout->lineAt(i);
        // QTextLine adds its own position within the layout when it draws; taking y off puts this
        // line at `at`, on whichever sheet it falls.
        line.draw(painter_, at - QPointF(0, line.y()));
    }

    void heading(const Item& item, const Item* next)
    {
        QFont font(item.font, device_);
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * headingScale(item.level));
        const Face face(font, device_);
        Lines lines;
        breakLines(lines, item.text, face, width_);
        // No gap at the top of a sheet, where it would only push the heading down.
        const double before = y_ > 0 ? face.metrics.lineSpacing() * 0.6 : 0;
        // A heading stays with the first lines of what follows it.
        double after = 0;
        if (next)
            after = QFontMetricsF(QFont(next->font, device_), device_).lineSpacing() * (next->kind == Item::Table ? 3 : 2);
        // The test on y_ keeps a heading that can't fit with its followers from leaving an empty
        // sheet before it.
        if (y_ > 0 && y_ + before + lines.total() + after > bottom_)
            newPage();
        else
            y_ += before;
        // Recorded after the break is settled, so that page_ and y_ are where the heading is
        // drawn. The counting pass records nothing, or each mark would come twice.
        if (marks_ && painter_)
            marks_->push_back({item.level, item.text, page_, y_});
        flowLines(lines, face);
        y_ += pt(3);
    }

    void flowLines(const Lines& lines, const Face& face)
    {
        for (int i = 0; i < lines.count(); ++i) {
            const double h = lines.height(i);
            // A line taller than the sheet is placed at the top all the same; without the first
            // test it would leave an empty sheet behind.
            if (y_ > 0 && y_ + h > bottom_)
                newPage();
            drawLine(lines, i, face, QPointF(0, y_));
            y_ += h;
        }
    }

    void text(const Item& item)
    {
        const Face face(item.font, device_);
        if (painter_)
            painter_->setPen(Qt::black);
        // Line by line: a long text is never laid out whole.
        const QString& all = item.text;
        // The <= gives an empty text one empty line, and "a\n" two lines, the second empty.
        for (qsizetype begin = 0; begin <= all.size();) {
            qsizetype end = all.indexOf(u'\n', begin);
            if (end < 0)
                end = all.size();
            Lines lines;
            breakLines(lines, all.mid(begin, end - begin), face, width_);
            flowLines(lines, face);
            begin = end + 1;
        }
        y_ += pt(4);
    }

    // ---- Tables ----

    void measureColumns(const Item& item, const Face& cell, const Face& head) const
    {
        // The widths are kept in the item with the resolution and width they were made for, so the
        // drawing pass takes over those of the counting pass without measuring again.
        if (!item.widths.empty() && item.widthsDpi == dpi_ && item.widthsFor == width_)
            return;
        const int n = item.columns;
        const double pad = 2 * pad_();
        std::vector<double> natural(static_cast<size_t>(n), pad);
        for (size_t i = 0; i < item.cells.size(); ++i) {
            const size_t c = i % static_cast<size_t>(n);
            // The first n cells are the heading row, which is measured in its own, bold face.
            const QFontMetricsF& m = i < static_cast<size_t>(n) ? head.metrics : cell.metrics;
            const QString& text = item.cells[i];
            for (qsizetype begin = 0; begin <= text.size();) {
                qsizetype end = text.indexOf(u'\n', begin);
                if (end < 0)
                    end = text.size();
                // The widest line of the cell counts, not the whole text. The spare pixel lets
                // that line pass the width test in breakLines once the padding is taken off again.
                natural[c] = std::max(natural[c], m.horizontalAdvance(text.mid(begin, end - begin)) + pad + 1);
                begin = end + 1;
            }
        }
        // Narrow columns keep their width; the others share what is left alike.
        std::vector<double> widths(static_cast<size_t>(n), 0);
        std::vector<bool> fixed(static_cast<size_t>(n), false);
        double left = width_;
        int open = n;
        // With 600 pixels and natural widths 100, 150 and 500, the first share is 200 and fixes
        // two columns. The last then has 350 for itself, which is too little for 500, so nothing
        // changes and the loop ends.
        for (bool changed = true; changed && open > 0;) {
            changed = false;
            const double share = left / open;
            for (int c = 0; c < n; ++c)
                if (!fixed[c] && natural[c] <= share) {
                    fixed[c] = true;
                    widths[c] = natural[c];
                    left -= natural[c];
                    --open;
                    changed = true;
                }
        }
        // The floor leaves room for 12 points of text even when the fixed columns used up the
        // sheet; the table may then be wider than the paint area.
        for (int c = 0; c < n; ++c)
            if (!fixed[c])
                widths[c] = std::max(left / open, pad + pt(12));
        item.widths = std::move(widths);
        item.widthsDpi = dpi_;
        item.widthsFor = width_;
    }

    double pad_() const { return pt(3); }

    struct Row {
        std::vector<Lines> cells;
        double height = 0;
    };

    // `first` is the index of the row's first cell. Needs item.widths, so measureColumns must have
    // run for this item.
    void layRow(Row& row, const Item& item, size_t first, const Face& face)
    {
        row.cells.resize(static_cast<size_t>(item.columns));
        row.height = 0;
        for (int c = 0; c < item.columns; ++c) {
            Lines& lines = row.cells[static_cast<size_t>(c)];
            breakLines(lines, item.cells[first + static_cast<size_t>(c)], face, item.widths[c] - 2 * pad_());
            row.height = std::max(row.height, lines.total());
        }
        // The tallest cell sets the height, with padding above and below.
        row.height += 2 * pad_();
    }

    // Draws the lines of the row that lie from `from` (in the row) within `room`; answers
    // where the first line not drawn begins (the row's height when all are drawn).
    double drawRowPart(const Row& row, const Item& item, const Face& face, double from, double room, bool head)
    {
        double next = row.height;
        double shown = 0;
        const double pad = pad_();
        for (int c = 0; c < item.columns; ++c) {
            const Lines& lines = row.cells[static_cast<size_t>(c)];
            for (int i = 0; i < lines.count(); ++i) {
                const double top = pad + lines.top(i), bottom = top + lines.height(i);
                // Lines that begin before `from` were drawn on an earlier sheet.
                if (top < from)
                    continue;
                if (bottom - from > room) {
                    // The earliest line left over in any cell becomes the cut for the whole row.
                    next = std::min(next, top);
                    break;
                }
                shown = std::max(shown, bottom - from);
            }
        }
        // Without this a line that never fits would return the same `from` again, and the loop in
        // table would not end.
        if (next <= from)
            next = row.height;  // a line taller than the sheet: drawn as it is, cut by the sheet
        const double part = next >= row.height ? row.height - from : std::max(shown + pad, 1.0);
        if (painter_) {
            double x = 0;
            for (int c = 0; c < item.columns; ++c) {
                const double w = item.widths[c];
                const QRectF cell(x, y_, w, part);
                if (head)
                    painter_->fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
                painter_->setPen(QPen(Qt::gray, pt(0.5)));
                painter_->drawRect(cell);
                painter_->setPen(Qt::black);
                const Lines& lines = row.cells[static_cast<size_t>(c)];
                for (int i = 0; i < lines.count(); ++i) {
                    const double top = pad + lines.top(i);
                    // A line at or past the cut waits for the next sheet even where it would fit
                    // here, so that no line is drawn twice.
                    if (top < from || top >= next)
                        continue;
                    drawLine(lines, i, face, QPointF(x + pad, y_ + top - from));
                }
                x += w;
            }
        }
        // Moves on without a painter too, or the counting pass would find fewer sheets.
        y_ += part;
        return next;
    }

    void drawHeadRow()
    {
        const Item& item = *tableHead_;
        drawRowPart(headRow_, item, *headFace_, 0, bottom_ - y_, true);
    }

    void table(const Item& item)
    {
        if (item.columns <= 0)
            return;
        const Face face(item.font, device_);
        QFont bold = item.font;
        bold.setBold(true);
        headFace_.emplace(bold, device_);
        measureColumns(item, face, *headFace_);
        layRow(headRow_, item, 0, *headFace_);
        const size_t n = static_cast<size_t>(item.columns);
        // The heading row is not counted: 20 cells in 4 columns give 4 rows. The cells must hold
        // at least the heading row.
        const size_t rows = item.cells.size() / n - 1;
        Row row;
        // The heading row and the first row start together.
        if (rows > 0)
            layRow(row, item, n, face);
        if (y_ > 0 && y_ + headRow_.height + (rows > 0 ? row.height : 0) > bottom_)
            newPage();
        // Set only after the possible newPage above, which would otherwise draw the heading row as
        // well and so show it twice.
        tableHead_ = &item;
        drawHeadRow();
        for (size_t r = 0; r < rows; ++r) {
            // The first row was already laid for the test of whether it fits with the heading row.
            if (r > 0)
                layRow(row, item, (r + 1) * n, face);
            // A row that does not fit goes to the next sheet whole; only one taller than a
            // sheet is parted, between its lines.
            if (y_ + row.height > bottom_ && y_ > headRow_.height + pt(1))
                newPage();
            // Each turn draws one part of the row. newPage puts the heading row at the top again,
            // so the next part has the room below it.
            for (double from = 0; from < row.height;) {
                from = drawRowPart(row, item, face, from, bottom_ - y_, false);
                if (from < row.height)
                    newPage();
            }
        }
        // From here on a new sheet must not begin with this table's heading row.
        tableHead_ = nullptr;
        y_ += pt(8);
    }

    const Document& doc_;
    QPagedPaintDevice* device_;
    // Null in the counting pass.
    QPainter* painter_;
    int total_;
    std::vector<Mark>* marks_;
    int dpi_ = 72;
    // Device pixels, measured from the top left of the paint area.
    double width_ = 0, height_ = 0, footerTop_ = 0, bottom_ = 0;
    QFont footerFont_;
    int page_ = 0;
    // The next free place on the sheet; zero means that nothing is on it yet, which the tests for
    // a new sheet rely on.
    double y_ = 0;
    const Item* tableHead_ = nullptr;  // the table whose heading row starts each sheet
    // Laid once for each table and drawn again on each of its sheets.
    Row headRow_;
    std::optional<Face> headFace_;
};

}  // namespace

int LayOut(const Document& doc, QPagedPaintDevice* device, QPainter* painter, int totalPages, std::vector<Mark>* marks)
{
    return Flow(doc, device, painter, totalPages, marks).run();
}

int Render(const Document& doc, QPagedPaintDevice* device, QPainter& painter, std::vector<Mark>* marks)
{
    // The first pass only counts; its total is what the second writes into the footers.
    const int total = LayOut(doc, device, nullptr, 0, nullptr);
    // The painter must already be active on the device, since the first sheet is drawn without a
    // call to newPage.
    return LayOut(doc, device, &painter, total, marks);
}

QPageLayout DefaultPageLayout()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    QPageSize size;
    if (!printer.isNull())
        size = printer.defaultPageSize();
    // A default QPageSize is not valid, so this covers both a system without a default printer and
    // a printer that names no usable size.
    if (!size.isValid())
        size = QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                            : QPageSize::A4);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

}  // namespace pm::print
