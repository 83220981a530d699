/*
 * Builds a print document one node at a time: a heading, then the node's text or table. The first
 * add creates doc_, later ones append to it, and the destructor releases it. Tables that could not
 * be read in full are also recorded in damage_ for the caller.
 */
#include "print/print_document.h"

#include <cstring>

#include "platform/pmfont.h"

PrintDescription::PrintDescription(std::string documentName, const FATTRS& outlineFont, SHORT outlinePoints)
    : documentName_(std::move(documentName)), outlineFont_(outlineFont), outlinePoints_(outlinePoints)
{
}

PrintDescription::~PrintDescription()
{
    PrtDestroyDocument(doc_);
}

bool PrintDescription::add(const NodeFields& node, LONG level)
{
    const char* nameBytes = reinterpret_cast<const char*>(node.name);
    // The name ends at its first zero byte or at nameLength, whichever comes first: "Plan" in a
    // 20-byte field gives 4.
    const size_t nameLength = nameBytes ? strnlen(nameBytes, node.nameLength) : 0;
    std::string name = ExportText(node.name, nameLength);
    for (char& c : name)
        if (c == '\n' || c == '\t')
            c = ' ';
    if (!doc_) {
        doc_ = PrtCreateDocument(name.c_str(), documentName_.c_str(), name.c_str());
        if (!doc_)
            return false;
    }
    const PRTFONT headingFont{&outlineFont_, outlinePoints_};
    if (!PrtAddHeading(doc_, level, name.c_str(), &headingFont))
        return false;
    const PRTFONT font{&node.font, node.pointSize};
    // Pointer and size are made to agree: a zero size or a null pointer gives null and 0.
    const uint8_t* content = node.contentSize ? node.content : nullptr;
    const size_t size = content ? node.contentSize : 0;
    if (!IsTableKind(node.kind)) {
        const std::string text = ExportText(content, size);
        // Text of nothing but blanks adds no paragraph and still counts as success.
        return text.find_first_not_of(" \t\n") == std::string::npos || PrtAddText(doc_, text.data(), text.size(), &font);
    }
    const ExportTableRows rows = ReadExportTable(node.kind, content, size, size ? node.entries : 0);
    const size_t columns = rows.headings.size();
    std::vector<const char*> cells(columns);
    for (size_t c = 0; c < columns; ++c)
        cells[c] = rows.headings[c].c_str();
    if (!PrtAddTable(doc_, static_cast<ULONG>(columns), cells.data(), &font))
        return false;
    for (size_t r = 0; r < rows.rows; ++r) {
        // Cells lie row after row: with 3 columns, row 2, column 1 (from 0) is index 7.
        for (size_t c = 0; c < columns; ++c)
            cells[c] = rows.cells[r * columns + c].c_str();
        if (!PrtAddRow(doc_, cells.data()))
            return false;
    }
    if (!rows.complete) {
        ExportDamage d{name, rows.rows, size ? node.entries : 0};
        // The note must be made before d is moved into damage_. It follows the rows that could be
        // read.
        const std::string note = ExportDamageNote(d);
        FATTRS italic = node.font;
        italic.fsSelection |= FATTR_SEL_ITALIC;
        const PRTFONT noteFont{&italic, node.pointSize};
        damage_.push_back(std::move(d));
        return PrtAddText(doc_, note.data(), note.size(), &noteFont);
    }
    return true;
}
