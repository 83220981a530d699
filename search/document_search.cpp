/*
 * Walks a snapshot of the outline and turns matches in names, texts and table cells into hits that
 * already carry their display strings. start() takes the snapshot, and step() moves through it
 * node by node until its byte budget is spent, so the caller repeats step() while it returns true.
 * In each node the name is searched first, then the table rows or the text, read from the open
 * view's control when there is one and from the stored content otherwise. Hits are appended to the
 * caller's deque in outline order.
 */
#include "search/document_search.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "lists/address_book.h"
#include "lists/table_kinds.h"
#include "platform/pmcnr.h"
#include "platform/pmlang.h"
#include "platform/pmmle.h"
#include "storage/document_state.h"
#include "storage/tree_walk.h"

namespace {

// How much of a long line is shown around the match, in characters.
constexpr size_t kBeforeChars = 40;
constexpr size_t kAfterChars = 80;
// Size of the buffer the editor exports into, and so the most that one MLM_EXPORT may return.
constexpr size_t kExportPiece = 65536;

// UTF-8 cut to its last (or first) count characters, with an ellipsis where it was cut.
std::string lastChars(const std::string& s, size_t count)
{
    size_t chars = 0;
    for (size_t i = s.size(); i > 0; --i) {
        // Counts lead bytes from the end; a continuation byte (10xxxxxx) starts no character, so
        // the cut can't split one. With count 2, "aéb" reaches the first byte of é at i = 2 and
        // becomes "…éb".
        if ((static_cast<unsigned char>(s[i - 1]) & 0xC0) != 0x80 && ++chars == count)
            return i > 1 ? "…" + s.substr(i - 1) : s;
    }
    return s;
}

std::string firstChars(const std::string& s, size_t count)
{
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // The post-increment puts the cut at the lead byte of character count + 1, so a string of
        // exactly count characters comes back whole: with count 3, "abc" stays and "abcd" becomes
        // "abc…".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == count)
            return s.substr(0, i) + "…";
    }
    return s;
}

// The text an open page's editor holds, in the editor's own bytes (LF line ends).
bool exportEditor(HWND editor, std::string& out)
{
    // Untranslated, a line end stays a single LF, so an offset in the exported text is also an
    // insertion point in the editor. Text hits rely on this when their match is selected later.
    WinSendMsg(editor, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
    LONG length = static_cast<LONG>(LONGFROMMR(WinSendMsg(editor, MLM_QUERYTEXTLENGTH, nullptr, nullptr)));
    if (length <= 0) {
        out.clear();
        return true;
    }
    std::string buffer(kExportPiece, '\0');
    out.clear();
    WinSendMsg(editor, MLM_SETIMPORTEXPORT, MPFROMP(buffer.data()), MPFROMLONG(kExportPiece));
    IPT at = 0;
    for (;;) {
        // The editor writes to both variables: at moves past the exported piece and carries the
        // position to the next round, while want has to be set again each time.
        ULONG want = kExportPiece;
        ULONG got = LONGFROMMR(WinSendMsg(editor, MLM_EXPORT, MPFROMP(&at), MPFROMP(&want)));
        // An empty piece ends the loop even if the announced length was not reached, so it can't
        // run forever; a count larger than the buffer is not appended.
        if (got == 0 || got > kExportPiece)
            break;
        out.append(buffer.data(), got);
        if (out.size() >= static_cast<size_t>(length))
            break;
    }
    // The buffer is local, so the editor has to let go of it before this function returns.
    WinSendMsg(editor, MLM_SETIMPORTEXPORT, nullptr, MPFROMLONG(0));
    return true;
}

}  // namespace

std::string NodePath(NodeRecord* node)
{
    // Collected from the node up to its topmost ancestor, then read backwards so that the path
    // starts at the top.
    std::vector<NodeRecord*> chain;
    for (NodeRecord* n = node; n; n = ParentOf(n))
        chain.push_back(n);
    std::string path;
    for (size_t i = chain.size(); i > 0; --i) {
        const char* name = chain[i - 1]->core.pszTree ? chain[i - 1]->core.pszTree : "";
        if (!path.empty())
            path += " › ";
        path += PmDisplayUtf8(name, std::strlen(name));
    }
    return path;
}

// Builds only the finder. Until start() has run the node list is empty, so done() is true and
// step() returns false at once.
DocumentSearch::DocumentSearch(const char* typed, size_t length, bool caseSensitive, bool wholeWords, bool regex)
    : finder_(typed, length, caseSensitive, wholeWords, regex)
{
}

void DocumentSearch::start()
{
    // List and position are reset together, so start() may be called again; with an empty finder
    // or no container the list stays empty and the search counts as done.
    nodes_.clear();
    next_ = 0;
    if (finder_.empty() || !theDocument.container)
        return;
    // Without memory for the list there is nothing to search: the search finds nothing.
    if (!ListOutline(nodes_))
        nodes_.clear();
}

bool DocumentSearch::step(size_t budget, std::deque<SearchHit>& out)
{
    size_t cost = 0;
    // The budget is checked between nodes only, so one large text can overshoot it. Every node
    // searched costs at least 64, so a long run of nodes with little text still ends the slice.
    while (next_ < nodes_.size() && cost < budget) {
        // next_ moves on before the node is checked, so a node that is gone is passed once and not
        // met again.
        auto* node = reinterpret_cast<NodeRecord*>(nodes_[next_++].record);
        // Deleted since the search began: its memory may be gone.
        if (!NodeInOutline(node))
            continue;
        searchNode(node, out, &cost);
    }
    return next_ < nodes_.size();
}

void DocumentSearch::searchNode(NodeRecord* node, std::deque<SearchHit>& out, size_t* cost)
{
    const char* name = node->core.pszTree ? node->core.pszTree : "";
    const size_t nameLength = std::strlen(name);
    *cost += nameLength + 64;
    PmFound f{};
    // A name gives at most one hit, for its first match, however many it holds.
    if (finder_.findFirst(name, nameLength, &f)) {
        bool utf8 = true;
        // Run only to learn whether the name is UTF-8: the callback keeps nothing and returns
        // false to stop at the first match. All three display parts are then converted the same
        // way.
        finder_.findAll(name, nameLength, [](void*, PmFound) { return false; }, nullptr, &utf8);
        SearchHit hit{node, node->kind, HitPlace::Name, f.begin, f.end, 0, nullptr, NodePath(node), PmText("Name"),
                      PmDisplayUtf8Part(name, 0, f.begin, utf8), PmDisplayUtf8Part(name, f.begin, f.end, utf8),
                      PmDisplayUtf8Part(name, f.end, nameLength, utf8)};
        out.push_back(std::move(hit));
    }
    NodeInfo* info = node->info;
    if (!info)
        return;
    // Tables branch off here because their content holds encoded rows, which must be decoded
    // before their cells can be searched.
    if (TableKindOf(node->kind)) {
        searchTable(node, out, cost);
        return;
    }
    if (info->viewWindow && info->viewControl) {
        std::string text;
        exportEditor(info->viewControl, text);
        *cost += text.size();
        searchText(node, text.data(), text.size(), out);
    } else if (info->content) {
        *cost += info->contentSize;
        searchText(node, reinterpret_cast<const char*>(info->content), info->contentSize, out);
    }
}

void DocumentSearch::searchText(NodeRecord* node, const char* data, size_t length, std::deque<SearchHit>& out)
{
    struct Ctx {
        std::vector<PmFound> found;
    } ctx;
    bool utf8 = true;
    // Matches are collected first and shown afterwards, since utf8 is known only when the whole
    // run is over.
    finder_.findAll(
        data, length,
        [](void* c, PmFound f) {
            static_cast<Ctx*>(c)->found.push_back(f);
            return true;
        },
        &ctx, &utf8);
    if (ctx.found.empty())
        return;
    // One hit per line: its first match.
    size_t lineEnd = 0;
    size_t line = 1;
    size_t counted = 0;  // line numbers are counted up to here
    const std::string path = NodePath(node);
    for (const PmFound& f : ctx.found) {
        // lineEnd is where the line of the last hit ends, so a match starting before it belongs to
        // a line that already has its hit.
        if (f.begin < lineEnd)
            continue;
        size_t lineBegin = f.begin;
        while (lineBegin > 0 && data[lineBegin - 1] != '\n')
            --lineBegin;
        // Looked for from the match's end, not its start: after a match over several lines, the
        // rest of its last line is skipped too.
        const void* lf = std::memchr(data + f.end, '\n', length - f.end);
        lineEnd = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : length;
        // Goes on from where the last hit stopped, so the text is counted through once in all;
        // this needs the matches in ascending order.
        for (; counted < lineBegin; ++counted)
            if (data[counted] == '\n')
                ++line;
        // A match across a line end is shown on its first line.
        const char* lfIn = static_cast<const char*>(std::memchr(data + f.begin, '\n', f.end - f.begin));
        const size_t shownEnd = lfIn ? static_cast<size_t>(lfIn - data) : f.end;
        // begin and end keep the whole match even when the shown part stops at a line end, because
        // the view selects by them. In that case the part after the match is empty.
        SearchHit hit{node,
                      node->kind,
                      HitPlace::Text,
                      f.begin,
                      f.end,
                      0,
                      nullptr,
                      path,
                      PmText("Line %1", {std::to_string(line)}),
                      lastChars(PmDisplayUtf8Part(data, lineBegin, f.begin, utf8), kBeforeChars),
                      PmDisplayUtf8Part(data, f.begin, shownEnd, utf8),
                      firstChars(PmDisplayUtf8Part(data, shownEnd, lfIn ? shownEnd : lineEnd, utf8), kAfterChars)};
        out.push_back(std::move(hit));
    }
}

const std::string& DocumentSearch::dateText(const CDATE& date)
{
    uint32_t key = 0;
    // The date's bytes serve as the map key; copying them avoids reading a CDATE through a pointer
    // of another type.
    std::memcpy(&key, &date, sizeof key);
    auto it = dates_.find(key);
    if (it == dates_.end())
        it = dates_.emplace(key, PmDateText(date)).first;
    // References to the map's elements survive later insertions, so the result stays good while
    // other dates are added.
    return it->second;
}

// The headings of the table being searched, as the view has them, and as results name them:
// shown as text, on one line, made at the column's first hit.
struct DocumentSearch::Headings {
    // Borrowed pointers, to the view's titles, the kind's titles or strings read from the content;
    // they must outlive this object.
    const char* stored[TABLE_MAX_COLUMNS] = {};
    std::string shown[TABLE_MAX_COLUMNS];

    const std::string& line(size_t column)
    {
        std::string& line = shown[column];
        // A null heading gives an empty string. Line breaks and tabs become spaces so that
        // "Phone\nNumber" fits on the result's one line.
        if (line.empty() && stored[column]) {
            line = PmDisplayUtf8(stored[column], std::strlen(stored[column]));
            for (char& c : line)
                if (c == '\n' || c == '\t')
                    c = ' ';
        }
        return line;
    }
};

// Gives at most one hit per cell. The cells are read from row, while live is only stored in the
// hit: it is null for a closed node, whose row is a scratch record that the next row overwrites.
void DocumentSearch::searchRow(NodeRecord* node, const ListKind& kind, Headings& headings, const RECORDCORE* row,
                               ULONG index, PRECORDCORE live, std::deque<SearchHit>& out, size_t* cost)
{
    for (size_t c = 0; c < kind.columns.size(); ++c) {
        const TableColumn& column = kind.columns[c];
        const bool date = column.cell == TableColumn::Date;
        std::string dateText;
        const char* text = nullptr;
        size_t length = 0;
        if (date) {
            // An all-zero date is an empty cell and has no text to match.
            const CDATE d = CellDate(column, row);
            if (d.day == 0 && d.month == 0 && d.year == 0)
                continue;
            dateText = this->dateText(d);
            text = dateText.data();
            length = dateText.size();
        } else if (column.cell == TableColumn::Text) {
            text = CellText(column, row);
            if (!text)
                continue;
            length = std::strlen(text);
        } else {
            continue;  // a sign, not text
        }
        *cost += length + 8;
        PmFound f{};
        if (!finder_.findFirst(text, length, &f))
            continue;
        // Dates are shown text already; cells are bytes to be shown.
        bool utf8 = true;
        if (!date)
            finder_.findAll(text, length, [](void*, PmFound) { return false; }, nullptr, &utf8);
        // index counts from 0 and is kept that way for finding the row again; the label adds one,
        // so index 2 reads "row 3".
        SearchHit hit{node,
                      node->kind,
                      HitPlace::Cell,
                      f.begin,
                      f.end,
                      index,
                      live,
                      NodePath(node),
                      PmText("%1, row %2", {headings.line(c), std::to_string(index + 1)}),
                      lastChars(PmDisplayUtf8Part(text, 0, f.begin, utf8), kBeforeChars),
                      PmDisplayUtf8Part(text, f.begin, f.end, utf8),
                      firstChars(PmDisplayUtf8Part(text, f.end, length, utf8), kAfterChars)};
        hit.column = c;
        // The date's text is already in display form, so its parts are cut straight from it and
        // replace the converted ones above.
        if (date) {
            hit.before = lastChars(dateText.substr(0, f.begin), kBeforeChars);
            hit.match = dateText.substr(f.begin, f.end - f.begin);
            hit.after = dateText.substr(f.end);
        }
        out.push_back(std::move(hit));
    }
}

void DocumentSearch::searchTable(NodeRecord* node, std::deque<SearchHit>& out, size_t* cost)
{
    NodeInfo* info = node->info;
    const ListKind& kind = *TableKindOf(node->kind);
    if (info->viewWindow && info->viewControl) {
        // The headings as the view shows them, edits included.
        HWND cnr = info->viewControl;
        Headings headings;
        auto* field = static_cast<PFIELDINFO>(
            PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, nullptr, MPFROMSHORT(CMA_FIRST))));
        // The view's columns are paired with the kind's by position, and the loop ends with
        // whichever runs out first.
        for (size_t c = 0; c < kind.columns.size() && field; ++c) {
            headings.stored[c] = static_cast<const char*>(field->pTitleData);
            field = static_cast<PFIELDINFO>(
                PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, MPFROMP(field), MPFROMSHORT(CMA_NEXT))));
        }
        ULONG index = 0;
        // Item order makes index the same row number that the Find window counts to when it looks
        // for the row again.
        auto* row = static_cast<PRECORDCORE>(
            PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
        for (; row; ++index) {
            searchRow(node, kind, headings, row, index, row, out, cost);
            row = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(row), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
        }
        return;
    }
    if (!info->content || info->contentSize == 0)
        return;
    ByteReader in(info->content, info->contentSize);
    // The list's headings come before the rows.
    char* stored[TABLE_MAX_COLUMNS] = {};
    // Also moves the reader past the headings; if that fails, the start of the rows is unknown and
    // none are read.
    const RowRead titles = TakeStoredTitles(kind.columns, in, stored);
    const size_t bytes = sizeof(RECORDCORE) + kind.recordExtra;
    auto* scratch = titles == RowRead::Ok ? static_cast<PRECORDCORE>(std::calloc(1, bytes)) : nullptr;
    if (scratch) {
        Headings headings;
        // Only columns with a stored title take their heading from the content; the others use the
        // kind's own.
        for (size_t c = 0; c < kind.columns.size(); ++c)
            headings.stored[c] = kind.columns[c].storedTitle ? stored[c] : kind.columns[c].title;
        // The rows as far as they are whole, as the view would show them.
        for (ULONG index = 0; index < info->entries; ++index) {
            // Cleared before each row, so nothing is left of the previous one, whose strings
            // freeRow has released.
            std::memset(scratch, 0, bytes);
            if (kind.decodeRow(in, scratch) != RowRead::Ok)
                break;
            searchRow(node, kind, headings, scratch, index, nullptr, out, cost);
            kind.freeRow(scratch);
        }
        std::free(scratch);
    }
    // Runs whether or not the rows were read, and only after headings, which points into these
    // strings, is out of use. Free ignores the entries that stayed null.
    for (char* title : stored)
        std::free(title);
}
