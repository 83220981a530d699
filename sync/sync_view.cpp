/*
 * Connects the open table views to the sync. SyncStart registers two handlers: viewLoaded ties the
 * agreed rows to the row ids of a view as it opens, and command serves the menu, asking for a link
 * or a password where one is missing before it calls runSync. runSync takes the rows from the
 * view, has SyncTable work on them, puts the result back and shows it in the title. The states and
 * passwords of this run live in two maps that these functions share until SyncStop clears them. A
 * dialog or a sync may outlast the view, so ListStillBound is asked after each before the view is
 * touched again.
 */
#include "sync/sync_view.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "lists/address_book.h"
#include "lists/list_exchange.h"
#include "lists/list_history.h"
#include "lists/table_kinds.h"
#include "lists/todo_list.h"
#include "platform/pmdlg.h"
#include "platform/pmlang.h"
#include "platform/pmsecret.h"
#include "platform/pmsys.h"
#include "program/messages.h"
#include "recovery/recovery_files.h"
#include "reminders/reminders.h"
#include "storage/document_state.h"
#include "sync/sync_engine.h"

namespace {

using tablesync::Kind;
using tablesync::TableState;

// While the server is asked the window cannot paint: what it says shows first, and the
// pointer waits.
struct Busy {
    explicit Busy(HWND window)
    {
        WinUpdateWindow(window);
        PmShowBusy(TRUE);
    }
    ~Busy() { PmShowBusy(FALSE); }
    // A copy would take the waiting pointer away twice.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Passwords given in this run where the desktop has no secret store: by server and user.
std::map<std::pair<std::string, std::string>, std::string>& passwords()
{
    // The key holds the user too, so that two accounts on one server keep separate passwords.
    static std::map<std::pair<std::string, std::string>, std::string> kept;
    return kept;
}

// The states of the tables synced in this run, with the view's row ids.
std::unordered_map<std::string, TableState>& states()
{
    // stateOf hands out pointers into this map. Adding other tables leaves them valid, but erasing
    // an entry does not, so command looks its state up again after askLink.
    static std::unordered_map<std::string, TableState> open;
    return open;
}

Kind kindOf(const ListKind& kind)
{
    // Everything but an address book counts as a task list, so callers must let only these two
    // table kinds through, as command and viewLoaded do.
    return kind.kind == KIND_ADDRESS_BOOK ? Kind::AddressBook : Kind::TaskList;
}

std::string documentPath()
{
    // Empty while the document has no file yet; no state path can be made then, and neither
    // loading nor syncing goes further.
    const std::string& name = theDocument.documentFileName;
    return name.empty() ? std::string() : PmAbsolutePath(name.c_str());
}

std::string statePathOf(NodeRecord* node)
{
    // The result is both the name of the state file and the key in states().
    const std::string doc = documentPath();
    return doc.empty() ? std::string() : tablesync::StatePath(doc, ListPlaceOf(node));
}

// The table's state: the one of this run, else the file's; null when the table is not linked.
TableState* stateOf(HWND view, const std::string& path)
{
    auto it = states().find(path);
    if (it == states().end()) {
        TableState s;
        std::string error;
        if (!tablesync::LoadState(path, &s, &error)) {
            // A table that is not linked gives null without a word; only a state that exists but
            // cannot be used is shown.
            if (!error.empty())
                ShowError(view, error.c_str());
            return nullptr;
        }
        it = states().emplace(path, std::move(s)).first;
    }
    return &it->second;
}

std::string password(const tablesync::Link& link)
{
    // What was typed in this run comes before the secret store. An empty answer means that no
    // password is known, and command then asks for one if the link names a user.
    auto it = passwords().find({link.server, link.user});
    if (it != passwords().end())
        return it->second;
    std::string found;
    if (PmSecretLookup(link.server, link.user, &found) == PM_SECRET_OK)
        return found;
    return std::string();
}

void keepPassword(const tablesync::Link& link, const std::string& pw)
{
    passwords()[{link.server, link.user}] = pw;
    PmSecretStore(link.server, link.user, pw);  // without a store it stays in memory only
}

std::string text(HWND dlg, ULONG id)
{
    HWND w = WinWindowFromID(dlg, id);
    // The buffer has room for the closing zero, which the resize takes off again: "ann" gives n =
    // 3, a buffer of 4 and a string of 3.
    const LONG n = WinQueryWindowTextLength(w);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    WinQueryWindowText(w, n + 1, s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

void setText(HWND dlg, ULONG id, const std::string& s)
{
    WinSetWindowText(WinWindowFromID(dlg, id), s.c_str());
}

// ---- The link dialog ----

struct LinkRequest {
    // Set by the caller before the dialog opens; it decides what is searched for and goes into the
    // chosen link.
    Kind kind;
    tablesync::Link link;  // in: the link there is (collection empty: none); out: the chosen one
    std::string password;
    std::string prompt;    // shown as the dialog opens
    // The spin button counts from 1, so its value 1 stands for found[0]; 0 means there is nothing
    // to choose.
    std::vector<dav::Collection> found;
    // Starts as Cancelled, so a dialog closed without a choice changes nothing.
    enum Answer { Cancelled, Linked, Unlinked } answer = Cancelled;
};

void showChoice(HWND dlg, LinkRequest* r)
{
    LONG index = 0;
    WinSendDlgItemMsg(dlg, SYNC_CHOICE_ID, SPBM_QUERYVALUE, MPFROMP(&index), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    // Checked against the list because the value is 0 when nothing has been found. A collection
    // without a display name is shown by its URL.
    if (index >= 1 && static_cast<size_t>(index) <= r->found.size()) {
        const dav::Collection& c = r->found[static_cast<size_t>(index) - 1];
        setText(dlg, SYNC_CHOICE_NAME_ID, c.displayName.empty() ? c.url : c.displayName);
    } else {
        setText(dlg, SYNC_CHOICE_NAME_ID, "");
    }
}

void setChoices(HWND dlg, LinkRequest* r, size_t chosen)
{
    const LONG n = static_cast<LONG>(r->found.size());
    // The limits run from 1 to n, or from 0 to 0 for an empty list, and chosen has to lie within
    // them. With three collections found the button goes from 1 to 3.
    WinSendDlgItemMsg(dlg, SYNC_CHOICE_ID, SPBM_SETLIMITS, MPFROMLONG(n), MPFROMLONG(n ? 1 : 0));
    WinSendDlgItemMsg(dlg, SYNC_CHOICE_ID, SPBM_SETCURRENTVALUE, MPFROMLONG(static_cast<LONG>(chosen)), nullptr);
    showChoice(dlg, r);
}

dav::Account accountOf(HWND dlg)
{
    // Reads the fields as they stand at the moment of the call, so a password corrected after a
    // search counts when Sync is pressed.
    dav::Account a;
    a.server = text(dlg, SYNC_SERVER_ID);
    a.user = text(dlg, SYNC_USER_ID);
    a.password = text(dlg, SYNC_PASSWORD_ID);
    a.caFile = SyncCaFile();
    return a;
}

void findCollections(HWND dlg, LinkRequest* r)
{
    const dav::Account a = accountOf(dlg);
    if (a.server.empty()) {
        setText(dlg, SYNC_STATUS_ID, PmText("Give the server's address, or your e-mail address there."));
        return;
    }
    const bool addresses = r->kind == Kind::AddressBook;
    // Has to be set before Busy, which paints the window once; after that nothing is drawn until
    // the server has answered.
    setText(dlg, SYNC_STATUS_ID, addresses ? PmText("Looking for address books...") : PmText("Looking for task lists..."));
    std::vector<dav::Collection> found;
    dav::Error e;
    {
        Busy busy(dlg);
        e = dav::Discover(a, r->kind, found);
    }
    // An error leaves the earlier list and choice in place.
    if (e) {
        setText(dlg, SYNC_STATUS_ID, e.message);
        return;
    }
    r->found = std::move(found);
    setChoices(dlg, r, r->found.empty() ? 0 : 1);
    const size_t n = r->found.size();
    if (n == 0)
        setText(dlg, SYNC_STATUS_ID, addresses ? PmText("The server has no address books for this user.")
                                               : PmText("The server has no task lists for this user."));
    else
        setText(dlg, SYNC_STATUS_ID,
                addresses ? PmTextN(n, "%n address book found: choose one and press Sync.", "%n address books found: choose one and press Sync.")
                          : PmTextN(n, "%n task list found: choose one and press Sync.", "%n task lists found: choose one and press Sync."));
}

void chooseLink(HWND dlg, LinkRequest* r)
{
    LONG index = 0;
    WinSendDlgItemMsg(dlg, SYNC_CHOICE_ID, SPBM_QUERYVALUE, MPFROMP(&index), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    // Refuses to close the dialog without a collection, because a state without one would be
    // rejected when it is read back.
    if (index < 1 || static_cast<size_t>(index) > r->found.size()) {
        setText(dlg, SYNC_STATUS_ID, PmText("Find the collections first, then choose one."));
        return;
    }
    const dav::Collection& c = r->found[static_cast<size_t>(index) - 1];
    const dav::Account a = accountOf(dlg);
    // Only the choice is recorded here; askLink stores it after the dialog has closed.
    r->link = {a.server, a.user, c.url, c.displayName, r->kind};
    r->password = a.password;
    r->answer = LinkRequest::Linked;
    WinDismissDlg(dlg, TRUE);
}

MRESULT LinkDialogProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Null until WM_INITDLG has stored the request, which is why WM_CONTROL tests it first.
    auto* r = static_cast<LinkRequest*>(WinQueryWindowPtr(dlg, QWL_USER));
    switch (msg) {
    case WM_INITDLG: {
        r = static_cast<LinkRequest*>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(dlg, QWL_USER, r);
        setText(dlg, SYNC_SERVER_ID, r->link.server);
        setText(dlg, SYNC_USER_ID, r->link.user);
        setText(dlg, SYNC_PASSWORD_ID, r->password);
        // The present link is offered as the only choice, so that a new password can be given and
        // Sync pressed without searching again.
        if (!r->link.collection.empty())
            r->found = {{r->link.collection, r->link.displayName, r->kind}};
        setChoices(dlg, r, r->found.empty() ? 0 : 1);
        setText(dlg, SYNC_STATUS_ID, r->prompt);
        WinEnableWindow(WinWindowFromID(dlg, SYNC_UNLINK_ID), r->link.collection.empty() ? FALSE : TRUE);
        return MRFROMLONG(FALSE);
    }
    case WM_CONTROL:
        if (r && SHORT1FROMMP(mp1) == SYNC_CHOICE_ID && SHORT2FROMMP(mp1) == SPBN_CHANGE)
            showChoice(dlg, r);
        return MRFROMLONG(0);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SYNC_FIND_ID:
            findCollections(dlg, r);
            break;
        case SYNC_OK_ID:
            chooseLink(dlg, r);
            break;
        case SYNC_UNLINK_ID:
            r->answer = LinkRequest::Unlinked;
            WinDismissDlg(dlg, TRUE);
            break;
        case SYNC_CANCEL_ID:
        // Escape arrives as DID_CANCEL and leaves by the same way as the button.
        case DID_CANCEL:
            WinDismissDlg(dlg, FALSE);
            break;
        default:
            break;
        }
        return MRFROMLONG(0);
    default:
        return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}

// ---- The view's title ----

std::string titleOf(NodeRecord* node, const TableState* s)
{
    std::string title = node->core.pszTree ? node->core.pszTree : "";
    // "Contacts - Sync 15:20: 3 rows changed here, 1 on the server." (the day when not today)
    if (s && !s->lastTime.empty()) {
        const std::string now = RecoveryTimeText();
        // The first 11 characters are the date and the space after it. If they match today's,
        // "2027-01-02 15:20" is shown as "15:20"; otherwise the whole time is shown.
        const bool today = s->lastTime.size() > 11 && now.compare(0, 11, s->lastTime, 0, 11) == 0;
        // Only the first sentence goes into the title, with its full stop; a result of one
        // sentence is shown whole.
        const size_t sentence = s->lastResult.find(". ");
        title = PmText("%1 - Sync %2: %3", {title, today ? s->lastTime.substr(11) : s->lastTime,
                                            sentence == std::string::npos ? s->lastResult : s->lastResult.substr(0, sentence + 1)});
    }
    return title;
}

void showTitle(NodeRecord* node, const TableState* s)
{
    // A null state brings back the plain name, as after unlinking.
    if (node->info && node->info->viewWindow)
        WinSetWindowText(node->info->viewWindow, titleOf(node, s).c_str());
}

// The view's rows as they stand, by their ids.
std::vector<tablesync::Row> rowsOf(const ListKind& kind, HWND cnr, std::unordered_map<uint64_t, PRECORDCORE>* records)
{
    std::vector<tablesync::Row> rows;
    // Follows the container's item order, which becomes the order of the rows given to SyncTable.
    // Each row is written out afresh, so edits not yet saved to the document are included.
    for (auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))) {
        std::vector<uint8_t> bytes;
        ByteWriter out(bytes);
        kind.writeRow(r, out);
        const uint64_t id = ListRowId(r);
        if (records)
            (*records)[id] = r;
        rows.push_back({id, std::string(bytes.begin(), bytes.end())});
    }
    return rows;
}

// As a linked table opens, its rows as agreed are known from their bytes, so that from now
// on the view knows each (a row deleted before the first sync is a deletion).
void viewLoaded(HWND, NodeRecord* node)
{
    const ListKind* kind = TableKindOf(node->kind);
    const std::string path = statePathOf(node);
    if (path.empty() || !kind || (kind->kind != KIND_ADDRESS_BOOK && kind->kind != KIND_TODO_LIST))
        return;
    // Ids kept from an earlier view of this table mean nothing in the new one, so the state is
    // read from its file again.
    states().erase(path);
    TableState s;
    std::string error;
    // Errors stay silent while a view opens; the state is then not in the map, so a later command
    // loads it again and shows the error.
    if (!tablesync::LoadState(path, &s, &error))
        return;
    // Several rows may have the same bytes, so each match is taken out once used: two agreed blank
    // rows get the ids of two different rows. An agreed row without a match keeps the id 0.
    std::unordered_multimap<std::string, uint64_t> byBytes;
    for (tablesync::Row& r : rowsOf(*kind, node->info->viewControl, nullptr))
        byBytes.emplace(std::move(r.bytes), r.id);
    for (tablesync::Agreed& a : s.rows)
        if (auto it = byBytes.find(a.row); it != byBytes.end()) {
            a.rowId = it->second;
            byBytes.erase(it);
        }
    showTitle(node, &s);
    states()[path] = std::move(s);
}

// ---- Syncing ----

void runSync(const ListKind& kind, HWND view, NodeRecord* node, const std::string& path, TableState& state,
             const std::string& pw)
{
    HWND cnr = node->info->viewControl;
    dav::Account account{state.link.server, state.link.user, pw, SyncCaFile(), 30};
    std::unique_ptr<dav::CollectionClient> client = dav::OpenCollection(account, state.link.collection, state.link.kind);
    if (!client) {
        ShowError(view, "The server's address cannot be used.");
        return;
    }
    // The view's rows as they stand, unsaved ones too.
    std::unordered_map<uint64_t, PRECORDCORE> records;
    // Also fills records, which leads from the ids in the outcome back to the view's records.
    std::vector<tablesync::Row> rows = rowsOf(kind, cnr, &records);
    // Rows of an earlier view, or freed since, are known by their bytes.
    for (tablesync::Agreed& a : state.rows)
        if (a.rowId && !ListRowIdLive(a.rowId))
            a.rowId = 0;
    // Kept because the rows are moved into SyncTable; comparing with these bytes shows which rows
    // came back changed.
    std::unordered_map<uint64_t, std::string> before;
    for (const tablesync::Row& r : rows)
        before[r.id] = r.bytes;

    tablesync::SyncOptions options;
    options.uidPrefix = RowUidPrefix(node);
    options.keepState = [&path](const TableState& s, std::string* why) { return tablesync::SaveState(path, s, why); };
    tablesync::Outcome out;
    {
        Busy busy(view);
        out = tablesync::SyncTable(*client, state, std::move(rows), options);
    }
    // Asked before node, cnr or the collected records are used again.
    if (!ListStillBound(view, node))
        return;

    if (out.changedHere > 0) {
        // A row unknown to the view gets a null record and its bytes, a changed one its record and
        // new bytes, an unchanged one its record and no bytes; a removed row is simply missing.
        // With rows 7 and 8, where 8 was changed and one was added, the list is 7 without bytes, 8
        // with bytes, and a null record with bytes. The bytes point into out.rows, which must stay
        // as it is until RewriteListRows returns.
        std::vector<ListRowAfter> after;
        after.reserve(out.rows.size());
        for (const tablesync::Row& r : out.rows) {
            auto rec = records.find(r.id);
            const auto* bytes = reinterpret_cast<const BYTE*>(r.bytes.data());
            if (rec == records.end())
                after.push_back({nullptr, bytes, r.bytes.size()});
            else if (before[r.id] != r.bytes)
                after.push_back({rec->second, bytes, r.bytes.size()});
            else
                after.push_back({rec->second, nullptr, 0});
        }
        const std::string name = PmTextN(out.changedHere, "sync of %n row", "sync of %n rows");
        std::vector<PRECORDCORE> placed;
        if (!RewriteListRows(view, after, name.c_str(), &placed)) {
            // The state holds the rows as they were before the sync: the next one gets the
            // server's changes again.
            states().erase(path);
            ShowError(view, "The rows the server changed could not be put in: there is not enough memory.");
            return;
        }
        // The agreed rows still carry the provisional ids SyncTable gave to added rows. placed
        // runs parallel to out.rows, so a provisional id at index 5 is replaced by the id of
        // placed[5], and the next sync can find the row by it.
        std::unordered_map<uint64_t, uint64_t> realIds;
        for (size_t i = 0; i < out.rows.size() && i < placed.size(); ++i)
            if (out.rows[i].id >= tablesync::kNewRowIds)
                realIds[out.rows[i].id] = ListRowId(placed[i]);
        for (tablesync::Agreed& a : state.rows)
            if (auto it = realIds.find(a.rowId); it != realIds.end())
                a.rowId = it->second;
        MarkViewChanged(node->info);
    }
    if (out.error.kind == dav::Error::AuthRefused) {
        // A password refused is not kept: the next sync asks for it.
        passwords().erase({state.link.server, state.link.user});
        PmSecretForget(state.link.server, state.link.user);
    }
    showTitle(node, &state);
    // A plain success shows only in the title; the box is for what needs reading, such as an
    // error, rows kept twice or unreadable resources.
    if (out.error || !out.bothChanged.empty() || out.unreadable)
        WinMessageBox(HWND_DESKTOP, view, out.summary.c_str(), "Sync", 0,
                      MB_OK | (out.error ? MB_WARNING : MB_INFORMATION) | MB_MOVEABLE);
}

// The link: asks for server, user and password and the collection, keeps the choice.
// Answers whether a sync is to follow.
bool askLink(const ListKind& kind, HWND view, NodeRecord* node, const std::string& path, const std::string& prompt)
{
    LinkRequest r;
    r.kind = kindOf(kind);
    TableState* s = stateOf(view, path);
    if (s) {
        r.link = s->link;
        r.password = password(s->link);
    }
    r.prompt = prompt;
    WinDlgBox(HWND_DESKTOP, view, LinkDialogProc, NULLHANDLE, SYNC_DIALOG_ID, &r);
    if (!ListStillBound(view, node))
        return false;
    // Removes the state from memory and from disk; the rows in the table stay as they are.
    if (r.answer == LinkRequest::Unlinked) {
        states().erase(path);
        tablesync::RemoveState(path);
        showTitle(node, nullptr);
        return false;
    }
    if (r.answer != LinkRequest::Linked)
        return false;
    // Kept before the server has seen it; runSync forgets it again if the server refuses it.
    keepPassword(r.link, r.password);
    s = stateOf(view, path);
    if (!s || s->link.collection != r.link.collection) {
        // Another collection: nothing agreed with the old one holds for it.
        TableState fresh;
        fresh.link = r.link;
        states()[path] = std::move(fresh);
    } else {
        // The same collection: the agreed rows and the sync token still hold, and only the server,
        // user or name may be new.
        s->link = r.link;
    }
    std::string why;
    // Written at once, so the link is there even if the sync that follows fails. If it cannot be
    // written, no sync is started.
    if (!tablesync::SaveState(path, states()[path], &why)) {
        ShowError(view, why.c_str());
        return false;
    }
    return true;
}

// Answers whether the command belonged to the sync, not whether a sync took place: a cancelled
// dialog also gives true.
bool command(const ListKind& kind, HWND view, NodeRecord* node, USHORT cmd)
{
    const bool link = cmd == ADDR_CMD_SYNC_LINK || cmd == TODO_CMD_SYNC_LINK;
    const bool now = cmd == ADDR_CMD_SYNC_NOW || cmd == TODO_CMD_SYNC_NOW;
    if (!(link || now) || (kind.kind != KIND_ADDRESS_BOOK && kind.kind != KIND_TODO_LIST))
        return false;
    const std::string path = statePathOf(node);
    if (path.empty()) {
        ShowError(view, "Save the document first: a table's link to a server is kept with the document's file.");
        return true;
    }
    // The link command skips the lookup, since it opens the dialog in any case.
    TableState* s = now ? stateOf(view, path) : nullptr;
    if (link || !s) {
        if (!askLink(kind, view, node, path, link ? "" : PmText("This table is not linked yet: find its collection on the server.")))
            return true;
        s = stateOf(view, path);
        if (!s)
            return true;
    }
    std::string pw = password(s->link);
    // Asks once more only if the link names a user; a password left empty again is passed on as it
    // is.
    if (pw.empty() && !s->link.user.empty()) {
        if (!askLink(kind, view, node, path, PmText("Give the password for %1.", {s->link.user})))
            return true;
        s = stateOf(view, path);
        if (!s)
            return true;
        pw = password(s->link);
    }
    runSync(kind, view, node, path, *s, pw);
    return true;
}

}  // namespace

void SyncStart()
{
    SetTableSyncHandler({command, viewLoaded});
}

void SyncStop()
{
    // The handler goes first, so that no command or opening view can fill the maps again. The
    // state files and the secret store are left alone.
    SetTableSyncHandler({});
    states().clear();
    passwords().clear();
}

std::string SyncCaFile()
{
    // The environment variable is read anew at each call; unset, it gives an empty name.
    const char* file = std::getenv("PMTESSARY_CA_FILE");
    return file ? file : "";
}
