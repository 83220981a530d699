// What the print service is given: the nodes of a print or a PDF, in outline order as the
// export walks them, turned into headings, paragraphs and tables. The headings take the
// outline's font, a node's text and table its own font; texts and cells read as the export
// reads them, tables through their kind's columns.
#pragma once

#include <string>
#include <vector>

#include "export/document_export.h"
#include "platform/pmprint.h"
#include "storage/node_fields.h"

class PrintDescription {
public:
    PrintDescription(std::string documentName, const FATTRS& outlineFont, SHORT outlinePoints);
    ~PrintDescription();
    PrintDescription(const PrintDescription&) = delete;
    PrintDescription& operator=(const PrintDescription&) = delete;

    // One node; level 0 is the top of the print. The first node names the document (its
    // title) and stands in the footer. false when memory ran out.
    bool add(const NodeFields& node, LONG level);

    // The description (none before the first node).
    HPRTDOC document() const { return doc_; }
    // Tables whose stored rows did not all decode: their rows read are printed, with a note.
    const std::vector<ExportDamage>& damage() const { return damage_; }

private:
    std::string documentName_;
    FATTRS outlineFont_;
    SHORT outlinePoints_;
    HPRTDOC doc_ = nullptr;
    std::vector<ExportDamage> damage_;
};
