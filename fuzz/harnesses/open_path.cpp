// Opening any file in the running program, its views reopened, then saving it and reading
// the saved file: the program always has a document; a file that is no document is told
// and leaves the document in hand as it was; a damaged one keeps the records before the damage, is told, and
// forgets its name; the outline is the tree the records read build (names, kinds, contents,
// places), and the saved file reads whole as the same tree.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "document/document.h"
#include "fuzz/harness.h"
#include "fuzz/outline_walk.h"
#include "fuzz/program.h"
#include "program/program_windows.h"
#include "storage/document_format.h"
#include "storage/document_state.h"

namespace {

struct Records {
    HeaderStatus header = HEADER_NOT_DOCUMENT;
    std::vector<pmfuzz::Seen> seen;  // in the order of the tree the records build, walked
    bool damaged = false;
};

// The tree the places build (each record last under its parent, or last at the top level), walked.
void walkPlaces(const std::vector<std::vector<size_t>>& children, const std::vector<pmfuzz::Seen>& records,
                const std::vector<size_t>& level, std::vector<pmfuzz::Seen>& out)
{
    for (size_t i : level) {
        out.push_back(records[i]);
        walkPlaces(children, records, children[i], out);
    }
}

Records readRecords(const uint8_t* data, size_t size)
{
    Records r;
    DocumentReader reader(data, size);
    DocumentHeader h;
    r.header = reader.ReadHeader(h);
    if (r.header != HEADER_OK)
        return r;
    std::vector<pmfuzz::Seen> records;
    std::vector<std::vector<size_t>> children;
    std::vector<size_t> top;
    for (;;) {
        NodeFields f;
        DocumentRecordPlace p;
        RecordStatus s = reader.Next(f, p);
        if (s != NODE_RECORD_OK) {
            r.damaged = s == NODE_RECORD_DAMAGED;
            break;
        }
        records.push_back(pmfuzz::seenOf(f, f.depth));
        children.emplace_back();
        (p.topLevel ? top : children[p.parent]).push_back(p.index);
    }
    walkPlaces(children, records, top, r.seen);
    return r;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            out.insert(out.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return out;
}

bool told(const std::vector<pmfuzz::Program::Box>& boxes, const std::string& part)
{
    for (const auto& b : boxes)
        if (b.text.find(part) != std::string::npos)
            return true;
    return false;
}

std::string describe(const pmfuzz::Seen& s)
{
    return "depth " + std::to_string(s.depth) + " kind " + std::to_string(s.kind) + " name " + pmfuzz::printable(s.name) +
           " content " + pmfuzz::printable(s.content.data(), s.content.size(), 40);
}

std::string firstDifference(const std::vector<pmfuzz::Seen>& got, const std::vector<pmfuzz::Seen>& want)
{
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (!(got[i] == want[i]))
            return "node " + std::to_string(i) + " is " + describe(got[i]) + ", the record " + describe(want[i]);
    return std::to_string(got.size()) + " nodes for " + std::to_string(want.size()) + " records";
}

// Every reopened view is at least partly inside the main window's client, whatever
// placement the file stored.
void viewsInSight(NodeRecord* node)
{
    SWP client{};
    WinQueryWindowPos(mainWindow.mainClient, &client);
    for (; node; node = NextSibling(node)) {
        if (node->info && node->info->viewWindow) {
            SWP v{};
            WinQueryWindowPos(node->info->viewWindow, &v);
            PM_CHECK(v.cx > 0 && v.cy > 0 && v.x < client.cx && v.y < client.cy && int64_t{v.x} + v.cx > 0 &&
                         int64_t{v.y} + v.cy > 0,
                     "a reopened view lies outside the main window: " + std::to_string(v.x) + "," +
                         std::to_string(v.y) + " " + std::to_string(v.cx) + "x" + std::to_string(v.cy));
        }
        viewsInSight(FirstChild(node));
    }
}

}  // namespace

PM_FUZZ_HARNESS(open_path)
{
    if (size > (256u << 10))
        return;  // the deep and wide documents have tests of their own
    pmfuzz::Program& program = pmfuzz::Program::get();
    const std::string path = program.writeFile("in.TSY", data, size);
    const Records expected = readRecords(data, size);

    theDocument.documentModified = FALSE;
    program.boxes.clear();
    program.files.assign(1, path);
    NodeRecord* const before = theDocument.rootNode;
    const std::string nameBefore = theDocument.documentFileName;
    program.command(mainWindow.mainClient, 302);
    if (!PM_CHECK(theDocument.rootNode != nullptr, "no document after an open"))
        return;
    if (expected.header != HEADER_OK || expected.seen.empty()) {
        // Refused before the document in hand is closed: it stays as it was.
        PM_CHECK(told(program.boxes, "Not a PM Tessary file."), "no document, and not told so");
        PM_CHECK(theDocument.rootNode == before && theDocument.documentFileName == nameBefore,
                 "a file that is no document replaced the document in hand");
        return;
    }
    if (expected.damaged) {
        PM_CHECK(told(program.boxes, "damaged"), "a damaged file opened without a word");
        PM_CHECK(theDocument.documentFileName.empty(), "a damaged file kept its name, so Save would overwrite it");
    } else {
        PM_CHECK(theDocument.documentFileName == path, "a whole file did not keep its name");
    }
    std::vector<pmfuzz::Seen> outline;
    pmfuzz::walkOutline(theDocument.rootNode, 0, outline);
    if (!PM_CHECK(outline == expected.seen, "the outline is not the records read: " + firstDifference(outline, expected.seen)))
        return;
    PM_CHECK(theDocument.rootNode->info->entries == expected.seen.size(), "the root does not count the nodes");
    viewsInSight(theDocument.rootNode);

    const std::string saved = program.path("out.TSY");
    if (!PM_CHECK(SaveDocument(mainWindow.mainClient, saved.c_str()) == 1, "the opened document could not be saved"))
        return;
    const std::vector<uint8_t> bytes = readFile(saved);
    const Records back = readRecords(bytes.data(), bytes.size());
    PM_CHECK(back.header == HEADER_OK && !back.damaged, "the saved file does not read whole");
    PM_CHECK(back.seen == expected.seen,
             "the saved file holds other records than were opened: " + firstDifference(back.seen, expected.seen));
    std::remove(saved.c_str());
}
