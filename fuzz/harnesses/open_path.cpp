// Opening any file in the running program, its views reopened, then saving it and reading
// the saved file: the program always has a document; a file that is no document is told
// and opens nothing; a damaged one keeps the records before the damage, is told, and
// forgets its name; the outline holds the records read (names, kinds, contents, places),
// and the saved file reads whole with the same records.
#include <cstdio>
#include <vector>

#include "app/app_state.h"
#include "fuzz/harness.h"
#include "fuzz/outline_walk.h"
#include "fuzz/program.h"
#include "storage/document.h"
#include "storage/document_format.h"

namespace {

struct Records {
    HeaderStatus header = HEADER_NOT_DOCUMENT;
    std::vector<pmfuzz::Seen> seen;
    bool damaged = false;
};

Records readRecords(const uint8_t* data, size_t size)
{
    Records r;
    DocumentReader reader(data, size);
    DocumentHeader h;
    r.header = reader.ReadHeader(h);
    if (r.header != HEADER_OK)
        return r;
    for (;;) {
        NodeFields f;
        DocumentRecordPlace p;
        RecordStatus s = reader.Next(f, p);
        if (s != NODE_RECORD_OK) {
            r.damaged = s == NODE_RECORD_DAMAGED;
            break;
        }
        r.seen.push_back(pmfuzz::seenOf(f, f.depth));
    }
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

}  // namespace

PM_FUZZ_HARNESS(open_path)
{
    if (size > (256u << 10))
        return;  // the deep and wide documents have tests of their own
    pmfuzz::Program& program = pmfuzz::Program::get();
    const std::string path = program.writeFile("in.TSY", data, size);
    const Records expected = readRecords(data, size);

    app.documentModified = FALSE;
    program.boxes.clear();
    program.files.assign(1, path);
    program.command(app.mainClient, 302);
    if (!PM_CHECK(app.rootNode != nullptr, "no document after an open"))
        return;
    if (expected.header != HEADER_OK || expected.seen.empty()) {
        PM_CHECK(told(program.boxes, "Not a PM Tessary file."), "no document, and not told so");
        PM_CHECK(app.documentFileName.empty(), "the name of a file that is no document was kept");
        return;
    }
    if (expected.damaged) {
        PM_CHECK(told(program.boxes, "damaged"), "a damaged file opened without a word");
        PM_CHECK(app.documentFileName.empty(), "a damaged file kept its name, so Save would overwrite it");
    } else {
        PM_CHECK(app.documentFileName == path, "a whole file did not keep its name");
    }
    std::vector<pmfuzz::Seen> outline;
    pmfuzz::walkOutline(app.rootNode, 0, outline);
    if (!PM_CHECK(outline == expected.seen, "the outline is not the records read (" + std::to_string(outline.size()) +
                                                " nodes for " + std::to_string(expected.seen.size()) + " records)"))
        return;
    PM_CHECK(app.rootNode->info->entries == expected.seen.size(), "the root does not count the nodes");

    const std::string saved = program.path("out.TSY");
    if (!PM_CHECK(SaveDocument(app.mainClient, saved.c_str()) == 1, "the opened document could not be saved"))
        return;
    const std::vector<uint8_t> bytes = readFile(saved);
    const Records back = readRecords(bytes.data(), bytes.size());
    PM_CHECK(back.header == HEADER_OK && !back.damaged, "the saved file does not read whole");
    PM_CHECK(back.seen == expected.seen, "the saved file holds other records than were opened");
    std::remove(saved.c_str());
}
