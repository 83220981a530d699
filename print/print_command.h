// Print... and Print preview... of the main window (the outline's selected entry with its
// subtree, the whole document when the top entry is selected) and of the views' File menus
// (the view's entry as the view shows it), and the PDF that File > Export... writes.
#pragma once

#include <string>
#include <vector>

#include "export/export_command.h"
#include "platform/pmwin.h"

constexpr USHORT CMD_PRINT = 320;
constexpr USHORT CMD_PRINT_PREVIEW = 321;

// The main window's commands.
void PrintOutlineCommand(HWND owner, bool preview);

// Registers the views' Print and the export's PDF writer; called once at start-up.
void RegisterPrinting();

// The nodes as a PDF at path (the export's writer; views are stored by the export first).
APIRET WriteNodesPdf(const std::vector<ExportPlaced>& nodes, const char* path, std::vector<ExportDamage>* damage);

// The document's name in a footer: its file's name, or the top entry's name before it has one.
std::string PrintDocumentName();
