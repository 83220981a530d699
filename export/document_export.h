// The document, or a subtree of it, written out for other programs: Markdown or one
// self-contained HTML file. Nodes come in outline order as the storage carries them (the
// document reader's records, or the outline's nodes as NodeFieldsOf gives them), so the
// command line and the main window write the same bytes for the same content.
//
// Headings come from the outline, a page's text goes under its heading, a table becomes a
// table; every text is UTF-8 whatever its stored bytes. Nothing here needs the window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pmdos.h"
#include "platform/pmtypes.h"
#include "storage/node_fields.h"

// Pdf is not written here: the print service lays it out (print/).
enum class ExportFormat { Markdown, Html, Pdf };

// "markdown", "html" or "pdf" (as the command line takes them); false for anything else.
bool ParseExportFormat(std::string_view name, ExportFormat* format);

// A table whose stored rows did not all decode: what was written is what could be read.
struct ExportDamage {
    std::string name;  // the node's name, UTF-8
    size_t rowsRead = 0;
    size_t rowsStored = 0;  // the row count the node holds
};

// The table's headings (one line each) and its rows' cells as UTF-8, decoded from a table
// node's content the way its view decodes it. complete is false when the rows stop before
// the node's row count or bytes are left after them.
struct ExportTableRows {
    std::vector<std::string> headings;
    std::vector<std::string> cells;  // row after row, headings.size() cells each
    size_t rows = 0;
    bool complete = true;
};
bool IsTableKind(ULONG kind);
// The line under a damaged table: how many rows could be read.
std::string ExportDamageNote(const ExportDamage& damage);
ExportTableRows ReadExportTable(ULONG kind, const uint8_t* content, size_t size, ULONG entries);

class DocumentExport {
public:
    DocumentExport(ExportFormat format, std::string& out);

    // One node, in outline order. level 0 is the top of what is exported (a first-level
    // heading); the content is read only within contentSize bytes.
    void add(const NodeFields& node, LONG level);
    // Ends the output (the HTML's closing tags). Nothing may be added after it.
    void finish();

    size_t nodes() const { return nodes_; }
    const std::vector<ExportDamage>& damage() const { return damage_; }

private:
    void heading(const std::string& name, LONG level);
    void text(const uint8_t* data, size_t length);
    void table(const ExportTableRows& rows);
    void damageNote(const ExportDamage& damage);
    void htmlHead(const std::string& title);

    ExportFormat format_;
    std::string& out_;
    size_t nodes_ = 0;
    bool finished_ = false;
    std::vector<ExportDamage> damage_;
};

// Stored bytes as a person reads them, in UTF-8: decoded by the windows' rule (UTF-8, else
// code page 437), a CR LF pair as a line feed, and every other control character but tab and
// line feed as its visible picture, so that no byte of the text can act on the output.
std::string ExportText(const uint8_t* data, size_t length);

// The date in ISO 8601 (YYYY-MM-DD); "" for a date that is not set.
std::string ExportDate(const CDATE& date);


// Writes the text to path through the safe save: a file of that name stays whole until the
// new one is complete. NO_ERROR or the file layer's error.
APIRET WriteExportFile(const char* path, std::string_view text);

// Whether both names reach the same existing file (a link, another spelling).
bool SameExistingFile(const char* a, const char* b);
