// The print service on Qt Print Support: the described document, the print dialog, the
// preview and the PDF.
#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/pmfont.h"
#include "platform/pmlang.h"
#include "platform/pmprint.h"
#include "platform/pmtest.h"
#include "print/print_layout.h"
#include "window/window_impl.h"

// Builds a document from C-style calls and turns it into print, a preview or a PDF.
// PrtCreateDocument comes first, since it also makes sure Qt has an application object; the PrtAdd
// calls then append items in reading order, and a row goes to the table added last. Printing,
// preview and export all draw through Render, which works on whichever device it is given. A file
// chosen in the print dialog and PrtWritePdf both go through writePdf, which builds the whole PDF
// in memory before it creates a file. The caller keeps the document until PrtDestroyDocument.
struct PrtDocument : pm::print::Document {};

namespace {

using pm::print::Item;

// The command line writes PDFs before (and without) the window system: a toolkit of its own
// that draws nowhere, kept to the end of the process as the window system's is.
void ensureToolkit()
{
    // With an application already running, neither the message handler nor the environment is
    // touched.
    if (QCoreApplication::instance())
        return;
    // The command line tells its own errors; the toolkit's remarks about the session (no
    // runtime folder, no display) are no concern of a PDF.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    // Qt picks its platform plugin while the application object is constructed, so this must be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and goes on using argv, so both must live as long
    // as it does; locals would dangle.
    static int argc = 1;
    static char name[] = "pmtessary";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

QString utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Without attributes only the size counts: a positive one goes to fontFromFace with no face,
// otherwise Qt's default font is used. With attributes, each selection bit adds its style on top
// of the face and size, so bold and italic can combine.
QFont fontOf(const PRTFONT* font)
{
    if (!font || !font->attrs)
        return font && font->points > 0 ? pm::fontFromFace(nullptr, font->points) : QFont();
    QFont f = pm::fontFromFace(font->attrs->szFacename, font->points);
    if (font->attrs->fsSelection & FATTR_SEL_BOLD)
        f.setBold(true);
    if (font->attrs->fsSelection & FATTR_SEL_ITALIC)
        f.setItalic(true);
    if (font->attrs->fsSelection & FATTR_SEL_UNDERSCORE)
        f.setUnderline(true);
    if (font->attrs->fsSelection & FATTR_SEL_STRIKEOUT)
        f.setStrikeOut(true);
    return f;
}

// Turns a failed allocation into FALSE, so that it does not leave the C-style functions as an
// exception. Other exceptions pass through, and what f changed before the throw stays changed, so
// a caller that needs a rollback does it itself.
template <typename F>
BOOL guarded(F&& f)
{
    try {
        f();
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

// Copies the name as UTF-8, cut to fit and zero-terminated: with cb 8, a 12-byte name leaves 7
// bytes and the zero. The early return for cb 0 also keeps cb - 1 from wrapping round to a huge
// length.
void copyName(const QString& name, char* out, ULONG cb)
{
    if (!out || cb == 0)
        return;
    const QByteArray bytes = name.toUtf8();
    const size_t n = std::min<size_t>(static_cast<size_t>(bytes.size()), cb - 1);
    std::memcpy(out, bytes.constData(), n);
    out[n] = 0;
}

QWidget* parentOf(HWND owner)
{
    QWidget* w = pm::widgetOf(owner);
    return w ? w->window() : nullptr;
}

// Paints the document on a printer the dialog set up.
LONG printOn(const PrtDocument& doc, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return PRT_NO_PRINTER;
    pm::print::Render(doc, &printer, painter, nullptr);
    // The job is ended before the printer's state is read, so that an error raised while finishing
    // it also counts as a failure.
    const bool ended = painter.end();
    return ended && printer.printerState() != QPrinter::Error ? PRT_DONE : PRT_FAILED;
}

// Call this after any switch to PDF output, because the output format decides whether the page
// layout is replaced, and before a dialog, so that the user's choices are not overwritten.
void preparePrinter(const PrtDocument& doc, QPrinter& printer)
{
    printer.setDocName(doc.title);
    printer.setCreator(QStringLiteral("PM Tessary"));
    // A printer of the system keeps its own paper and margins; without one, the locale's.
    if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty())
        printer.setPageLayout(pm::print::DefaultPageLayout());
}

// The document as a PDF on this paper, with its bookmarks, through the safe save.
APIRET writePdf(const PrtDocument& doc, const char* path, const QPageLayout& layout, ULONG* pages)
{
    QByteArray pdf;
    try {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        std::vector<pm::print::Mark> marks;
        int sheets = 0;
        int dpi = 0;
        {
            // The inner block finishes the painter and the writer before the buffer is closed,
            // because the outline is appended to a complete PDF.
            QPdfWriter writer(&buffer);
            writer.setTitle(doc.title);
            writer.setCreator(QStringLiteral("PM Tessary"));
            writer.setPageLayout(layout);
            writer.setResolution(600);
            // The marks are in device pixels, so the outline needs the resolution the writer
            // really uses.
            dpi = writer.resolution();
            QPainter painter;
            if (!painter.begin(&writer))
                return ERROR_NOT_ENOUGH_MEMORY;
            sheets = pm::print::Render(doc, &writer, painter, &marks);
            painter.end();
        }
        buffer.close();
        // The answer is not needed: on false the PDF is unchanged and is saved without bookmarks.
        pm::print::AddPdfOutline(pdf, marks, layout, dpi);
        // The count is known once the sheets are drawn, so it is filled in even when saving fails
        // below.
        if (pages)
            *pages = static_cast<ULONG>(sheets);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    APIRET rc = NO_ERROR;
    PmSafeFile* file = PmSafeCreate(path, &rc);
    if (!file)
        return rc == NO_ERROR ? ERROR_OPEN_FAILED : rc;
    constexpr qsizetype kPiece = 1 << 20;
    // Pieces of 1 MiB keep each length within ULONG. A PDF of 2,500,000 bytes goes out as
    // 1,048,576, 1,048,576 and 402,848; the first error ends the loop.
    for (qsizetype at = 0; at < pdf.size() && rc == NO_ERROR; at += kPiece)
        rc = PmSafeWrite(file, pdf.constData() + at, static_cast<ULONG>(std::min(kPiece, pdf.size() - at)));
    // A failed write ends in an abort instead of a commit, and the caller gets the write's own
    // error.
    if (rc != NO_ERROR) {
        PmSafeAbort(file);
        return rc;
    }
    return PmSafeCommit(file);
}

}  // namespace

// The toolkit comes before the document because the fonts of later items need a Qt application.
// Null strings become empty ones.
HPRTDOC PrtCreateDocument(const char* title, const char* documentName, const char* entryName)
{
    ensureToolkit();
    auto* doc = new (std::nothrow) PrtDocument;
    if (!doc)
        return nullptr;
    doc->title = utf8(title);
    doc->documentName = utf8(documentName);
    doc->entryName = utf8(entryName);
    return doc;
}

void PrtDestroyDocument(HPRTDOC doc)
{
    delete doc;
}

// A negative level is stored as 0; there is no upper limit here.
BOOL PrtAddHeading(HPRTDOC doc, LONG level, const char* text, const PRTFONT* font)
{
    if (!doc)
        return FALSE;
    return guarded([&] {
        Item item;
        item.kind = Item::Heading;
        item.level = level < 0 ? 0 : static_cast<int>(level);
        item.text = utf8(text);
        item.font = fontOf(font);
        doc->items.push_back(std::move(item));
    });
}

// The length is explicit, so the text needs no closing zero. Null is accepted only with length 0
// and adds an empty paragraph.
BOOL PrtAddText(HPRTDOC doc, const char* text, size_t length, const PRTFONT* font)
{
    if (!doc || (!text && length))
        return FALSE;
    return guarded([&] {
        Item item;
        item.kind = Item::Text;
        item.text = QString::fromUtf8(text, static_cast<qsizetype>(length));
        item.font = fontOf(font);
        doc->items.push_back(std::move(item));
    });
}

// Takes 1 to 64 columns, and headings must hold that many pointers; a null one gives an empty
// heading. The headings become the first cells and rows follow in the same vector: with 3 columns
// the headings are cells 0 to 2 and the first row is cells 3 to 5.
BOOL PrtAddTable(HPRTDOC doc, ULONG columns, const char* const* headings, const PRTFONT* font)
{
    if (!doc || columns == 0 || columns > 64 || !headings)
        return FALSE;
    return guarded([&] {
        Item item;
        item.kind = Item::Table;
        item.columns = static_cast<int>(columns);
        item.font = fontOf(font);
        for (ULONG c = 0; c < columns; ++c)
            item.cells.push_back(utf8(headings[c]));
        doc->items.push_back(std::move(item));
    });
}

// Works only while a table is the last item; after a heading or a paragraph is added, the table
// can get no more rows. The cells array must hold one pointer for each column.
BOOL PrtAddRow(HPRTDOC doc, const char* const* cells)
{
    if (!doc || !cells || doc->items.empty() || doc->items.back().kind != Item::Table)
        return FALSE;
    Item& table = doc->items.back();
    const size_t before = table.cells.size();
    const BOOL ok = guarded([&] {
        for (int c = 0; c < table.columns; ++c)
            table.cells.push_back(utf8(cells[c]));
    });
    // Drops a half-added row, so that the cell count stays a multiple of the columns. If the
    // second cell of a row fails in a 3-column table with 6 cells, the 7 there go back to 6.
    if (!ok)
        table.cells.resize(before);
    return ok;
}

LONG PrtPrintDialog(HWND owner, HPRTDOC doc, char* printerName, ULONG cbPrinter, APIRET* fileError)
{
    if (fileError)
        *fileError = NO_ERROR;
    if (!doc)
        return PRT_FAILED;
    QPrinter printer(QPrinter::HighResolution);
    if (pmtest::hasResponder()) {
        pmtest::PrintAnswer answer;
        pmtest::ModalEvent event;
        event.kind = pmtest::ModalEvent::Kind::PrintDialog;
        event.owner = owner;
        event.title = "Print";
        event.record = &answer;
        if (pmtest::respond(event) != DID_OK)
            return PRT_CANCELLED;
        // The format is switched before preparePrinter runs, so that the PDF gets the default page
        // layout.
        if (!answer.outputFile.empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromUtf8(answer.outputFile));
        }
        preparePrinter(*doc, printer);
    } else {
        preparePrinter(*doc, printer);
        QPrintDialog dialog(&printer, parentOf(owner));
        dialog.setWindowTitle(QString::fromStdString(PmText("Print")));
        if (dialog.exec() != QDialog::Accepted)
            return PRT_CANCELLED;
    }
    const QString file = printer.outputFileName();
    // The name is handed back before anything is printed, so the caller has it for a failure
    // message too.
    copyName(file.isEmpty() ? printer.printerName() : file, printerName, cbPrinter);
    // Into a file: the same PDF as an export, written whole or not at all, with the reason.
    if (!file.isEmpty()) {
        const APIRET rc = writePdf(*doc, file.toLocal8Bit().constData(), printer.pageLayout(), nullptr);
        if (fileError)
            *fileError = rc;
        return rc == NO_ERROR ? PRT_DONE : PRT_FILE_FAILED;
    }
    return printOn(*doc, printer);
}

LONG PrtPreview(HWND owner, HPRTDOC doc, char* printerName, ULONG cbPrinter)
{
    if (!doc)
        return PRT_FAILED;
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(*doc, printer);
    if (pmtest::hasResponder()) {
        pmtest::PrintAnswer answer;
        // Without a painter LayOut only counts the sheets, which gives the responder a page total
        // with nothing drawn.
        answer.pages = static_cast<ULONG>(pm::print::LayOut(*doc, &printer, nullptr, 0, nullptr));
        pmtest::ModalEvent event;
        event.kind = pmtest::ModalEvent::Kind::PrintPreview;
        event.owner = owner;
        event.title = "Print preview";
        event.record = &answer;
        pmtest::respond(event);
        return PRT_CANCELLED;
    }
    QPrintPreviewDialog dialog(&printer, parentOf(owner));
    dialog.setWindowTitle(QString::fromStdString(PmText("Print preview - %1", {doc->title.toStdString()})));
    LONG printed = PRT_CANCELLED;
    // The dialog can ask for painting more than once, for example after a change of paper, so each
    // request renders the whole document afresh on the printer it passes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        QPainter painter;
        if (!painter.begin(target)) {
            printed = PRT_NO_PRINTER;
            return;
        }
        pm::print::Render(*doc, target, painter, nullptr);
        painter.end();
    });
    dialog.resize(900, 1000);
    if (dialog.exec() == QDialog::Accepted) {
        // Print from the preview: the dialog drew on the printer the user chose.
        copyName(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName(), printerName,
                 cbPrinter);
        // Still PRT_CANCELLED means that no painting failed to begin, so the printer's state
        // decides the result.
        if (printed == PRT_CANCELLED)
            printed = printer.printerState() == QPrinter::Error ? PRT_FAILED : PRT_DONE;
    }
    return printed;
}

APIRET PrtWritePdf(HPRTDOC doc, const char* path, ULONG* pages)
{
    if (!doc || !path)
        return ERROR_INVALID_PARAMETER;
    return writePdf(*doc, path, pm::print::DefaultPageLayout(), pages);
}
