/*
 * Turns a table's sync state into bytes and back, and keeps those bytes in one file per table.
 * StateText writes a first line and then fields that carry their own length, the link first and
 * then a group for each agreed row; ReadStateText takes them apart through Fields and rebuilds the
 * same structure. LoadState and SaveState put file access around these two, and StatePath gives
 * the name both sides must use. A reader gets a whole state or none, since nothing is handed out
 * before the end of the text is reached undamaged.
 */
#include "sync/sync_state.h"

#include <cstdio>

#include "platform/pmdos.h"
#include "platform/pmlang.h"
#include "platform/pmsys.h"

namespace tablesync {
namespace {

constexpr const char* kFirstLine = "PM Tessary sync state 1\n";
constexpr size_t kLimit = size_t{1} << 30;

// A field is "key <length>\n" and its bytes, then a line end: any byte may stand in it.
void put(std::string& out, const char* key, const std::string& value)
{
    // The length counts bytes, so a value with line ends or spaces in it needs no escaping.
    out += key;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
}

// Walks the text without copying: keys and values are views that hold only as long as the text
// does. next answers false both at the end and at damage, so the caller has to ask damaged() after
// its loop.
class Fields {
public:
    explicit Fields(std::string_view text) : text_(text) {}
    // The next field; false at the end or when it is not whole.
    bool next(std::string_view& key, std::string_view& value)
    {
        if (at_ >= text_.size())
            return false;
        const size_t space = text_.find(' ', at_);
        const size_t eol = text_.find('\n', at_);
        if (space == std::string_view::npos || eol == std::string_view::npos || space > eol) {
            damaged_ = true;
            return false;
        }
        key = text_.substr(at_, space - at_);
        size_t length = 0;
        for (size_t i = space + 1; i < eol; ++i) {
            const char c = text_[i];
            // The bound is tested before the multiplication, so a long run of digits is refused
            // before the length can overflow 64 bits.
            if (c < '0' || c > '9' || length > (size_t{1} << 40)) {
                damaged_ = true;
                return false;
            }
            length = length * 10 + static_cast<size_t>(c - '0');
        }
        // The length is compared with what is left, never added to a position first, so a huge one
        // cannot wrap past the check. For "user 3\nann\n" the line ends at 6, the value is bytes 7
        // to 9, the closing line end is at 10 and the next field starts at 11.
        if (eol + 1 == space + 1 || length > text_.size() - (eol + 1) || text_.size() - (eol + 1) - length < 1 ||
            text_[eol + 1 + length] != '\n') {
            damaged_ = true;
            return false;
        }
        value = text_.substr(eol + 1, length);
        at_ = eol + 1 + length + 1;
        return true;
    }
    bool damaged() const { return damaged_; }

private:
    std::string_view text_;
    size_t at_ = 0;
    bool damaged_ = false;
};

uint64_t fnv1a(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A name part that holds no slash and nothing a shell or a listing would trip on.
std::string fileSafe(const std::string& s)
{
    // Works byte by byte, so a character of two bytes becomes two underscores. Names cut or
    // altered to the same text are told apart by the hash in StatePath.
    std::string out;
    for (unsigned char c : s)
        out += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'
                   ? static_cast<char>(c)
                   : '_';
    return out.size() > 100 ? out.substr(0, 100) : out;
}

}  // namespace

std::string StateText(const TableState& s)
{
    std::string out = kFirstLine;
    put(out, "kind", s.link.kind == Kind::AddressBook ? "addressbook" : "tasklist");
    put(out, "server", s.link.server);
    put(out, "user", s.link.user);
    put(out, "collection", s.link.collection);
    put(out, "name", s.link.displayName);
    put(out, "token", s.syncToken);
    put(out, "time", s.lastTime);
    put(out, "result", s.lastResult);
    for (const Agreed& a : s.rows) {
        if (a.href.empty())
            continue;  // dropped during a sync
        put(out, "href", a.href);
        put(out, "etag", a.etag);
        put(out, "row", a.row);
        put(out, "resource", a.resource);
        // Left out when empty; reading then leaves the member empty just the same.
        if (!a.before.empty())
            put(out, "before", a.before);
    }
    return out;
}

bool ReadStateText(std::string_view bytes, TableState& out)
{
    const std::string_view first = kFirstLine;
    if (bytes.substr(0, first.size()) != first)
        return false;
    Fields fields(bytes.substr(first.size()));
    // Filled apart from out, so that a text found damaged halfway leaves the caller's state alone.
    TableState s;
    std::string_view key, value;
    bool kindSeen = false;
    while (fields.next(key, value)) {
        const std::string v(value);
        if (key == "kind") {
            if (v != "addressbook" && v != "tasklist")
                return false;
            s.link.kind = v == "addressbook" ? Kind::AddressBook : Kind::TaskList;
            kindSeen = true;
        } else if (key == "server") {
            s.link.server = v;
        } else if (key == "user") {
            s.link.user = v;
        } else if (key == "collection") {
            s.link.collection = v;
        } else if (key == "name") {
            s.link.displayName = v;
        } else if (key == "token") {
            s.syncToken = v;
        } else if (key == "time") {
            s.lastTime = v;
        } else if (key == "result") {
            s.lastResult = v;
        } else if (key == "href") {
            // Starts a new agreed row; the etag, row, resource and before that follow belong to it
            // until the next href. This is why StateText must write href first: one of these
            // fields ahead of any href is passed over.
            s.rows.push_back({v, {}, {}, {}, {}, 0});
        } else if (!s.rows.empty() && key == "etag") {
            s.rows.back().etag = v;
        } else if (!s.rows.empty() && key == "row") {
            s.rows.back().row = v;
        } else if (!s.rows.empty() && key == "resource") {
            s.rows.back().resource = v;
        } else if (!s.rows.empty() && key == "before") {
            s.rows.back().before = v;
        }
        // Keys a later version adds are passed over.
    }
    // The kind and the collection are required, as no sync can be made without them; other missing
    // fields stay empty.
    if (fields.damaged() || !kindSeen || s.link.collection.empty())
        return false;
    out = std::move(s);
    return true;
}

std::string StatePath(const std::string& documentPath, const std::string& place)
{
    char hash[17];
    // The hash tells documents of the same name in different folders apart, and the line end keeps
    // path and place from running together. The name must come out the same in every run: if the
    // hash or the format changes, existing states are no longer found and their tables count as
    // unlinked.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(documentPath + '\n' + place)));
    return PmStateFolder() + "/sync/" + fileSafe(PmFileNameOf(documentPath)) + "-" + place + "-" + hash + ".state";
}

bool LoadState(const std::string& path, TableState* out, std::string* error)
{
    error->clear();
    std::vector<uint8_t> data;
    const APIRET rc = PmReadSmallFile(path.c_str(), kLimit, &data);
    if (rc != NO_ERROR) {
        // A file that is there but cannot be read is reported, so that it is not taken for a table
        // without a link.
        if (PmQueryFileIdentity(path.c_str()).exists)
            *error = PmText("The sync state could not be read: %1", {DosErrorText(rc)});
        return false;
    }
    if (!ReadStateText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), *out)) {
        *error = PmText("The sync state is damaged.");
        return false;
    }
    return true;
}

bool SaveState(const std::string& path, const TableState& state, std::string* error)
{
    // The folder may not exist before the first table is linked.
    PmMakeFolders(PmFolderOf(path).c_str());
    const std::string text = StateText(state);
    APIRET rc = NO_ERROR;
    PmSafeFile* file = PmSafeCreate(path.c_str(), &rc);
    if (file) {
        constexpr size_t kPiece = 1 << 20;
        for (size_t at = 0; at < text.size() && rc == NO_ERROR; at += kPiece)
            rc = PmSafeWrite(file, text.data() + at, static_cast<ULONG>(std::min(kPiece, text.size() - at)));
        if (rc == NO_ERROR)
            rc = PmSafeCommit(file);
        else
            PmSafeAbort(file);
    }
    // Covers a failure to create, write or commit alike.
    if (rc != NO_ERROR) {
        *error = PmText("The sync state could not be written: %1", {DosErrorText(rc)});
        return false;
    }
    return true;
}

bool RemoveState(const std::string& path)
{
    return PmRemoveFile(path.c_str()) == NO_ERROR;
}

}  // namespace tablesync
