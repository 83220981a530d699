// The print service: a document described piece by piece (headings by level, paragraphs,
// tables with a heading row), laid out on sheets with a footer and sent to a printer, shown
// in a preview, or written as a PDF. Texts are UTF-8; fonts are font attributes with a size
// in points, as the views keep them.
#pragma once

#include <cstddef>

#include "platform/pmdos.h"
#include "platform/pmwin.h"

struct PrtDocument;
using HPRTDOC = PrtDocument*;

// title: the top entry's name (the PDF's title, the job's name); documentName and entryName
// stand in every sheet's footer beside "page N of M". Null without memory.
HPRTDOC PrtCreateDocument(const char* title, const char* documentName, const char* entryName);
void PrtDestroyDocument(HPRTDOC doc);

// A font: the face and style of font (null: the default font) in points (0: its default).
struct PRTFONT {
    const FATTRS* attrs;
    SHORT points;
};

// level 0 is the top entry's heading, each level below one deeper. Headings are bookmarks.
BOOL PrtAddHeading(HPRTDOC doc, LONG level, const char* text, const PRTFONT* font);
// Lines stay as they are, their spaces and tabs too; a line longer than the sheet wraps.
BOOL PrtAddText(HPRTDOC doc, const char* text, size_t length, const PRTFONT* font);
// A table of columns columns under these headings, its rows added after it. Its heading row
// is repeated on every sheet it runs over; a row is never parted by a sheet's end unless it
// is taller than a whole sheet.
BOOL PrtAddTable(HPRTDOC doc, ULONG columns, const char* const* headings, const PRTFONT* font);
// A row of the last table: one cell per column, line breaks kept.
BOOL PrtAddRow(HPRTDOC doc, const char* const* cells);

// What a print or preview came to.
constexpr LONG PRT_DONE = 0;
constexpr LONG PRT_CANCELLED = 1;   // the dialog was cancelled; nothing was printed
constexpr LONG PRT_NO_PRINTER = 2;  // no printer could be opened
constexpr LONG PRT_FAILED = 3;      // the printer took the job up and failed
constexpr LONG PRT_FILE_FAILED = 4; // printed to a file that could not be written

// The system's print dialog (its printers, pages, copies), then the print. printer gets the
// printer's name (or the file the dialog printed to) for a message, up to cbPrinter bytes.
// Printed to a file, the file is a PDF as PrtWritePdf writes it; fileError gets the file
// layer's error when it could not be written.
LONG PrtPrintDialog(HWND owner, HPRTDOC doc, char* printer, ULONG cbPrinter, APIRET* fileError);
// The preview window, modal, with its own Print and page set-up.
LONG PrtPreview(HWND owner, HPRTDOC doc, char* printer, ULONG cbPrinter);

// The document as a PDF (title, selectable text, bookmarks for the headings) written through
// the safe save: an existing file stays whole when anything fails. Needs no display: without
// a window system it starts one of its own that draws nowhere. NO_ERROR, the file layer's
// error, or ERROR_NOT_ENOUGH_MEMORY. pages, when given, gets the number of sheets.
APIRET PrtWritePdf(HPRTDOC doc, const char* path, ULONG* pages = nullptr);
