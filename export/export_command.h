// File > Export... (307) of the main window: the outline's selected entry and everything
// under it or the whole document, as the person answers (the whole document without a
// question when the top entry is selected), written as Markdown or as one HTML file that
// the user names.
#pragma once

#include <string>
#include <vector>

#include "export/document_export.h"
#include "platform/pmwin.h"

constexpr USHORT CMD_EXPORT_DOCUMENT = 307;
// The answers of the question which of the two an export with an entry selected is.
constexpr ULONG EXPORT_WHOLE_DOCUMENT = 4101;
constexpr ULONG EXPORT_SELECTED_ENTRY = 4102;

// Asks for the file, stores the open views' changes into their entries as Save does, writes
// through the safe save and tells what went wrong or what was damaged.
void ExportDocumentCommand(HWND owner);

// The format a chosen name asks for (HTML for .html and .htm, PDF for .pdf, any case; else
// Markdown), and the name with ".md" added when it has no extension.
ExportFormat ExportFormatForName(const std::string& path);
std::string WithExportExtension(std::string path);

struct NodeRecord;

// The nodes of an export in outline order with their levels below its top: the node's
// subtree, or (whole) every top-level entry with its subtree.
struct ExportPlaced {
    NodeRecord* node;
    LONG level;
};
std::vector<ExportPlaced> ExportNodes(NodeRecord* top, bool whole);

// A PDF is laid out by the print service, above this folder; the main window registers its
// writer at start-up. It writes path (NO_ERROR or the file layer's error) and notes the
// damaged tables.
using ExportPdfWriter = APIRET (*)(const std::vector<ExportPlaced>& nodes, const char* path,
                                   std::vector<ExportDamage>* damage);
void SetExportPdfWriter(ExportPdfWriter writer);
