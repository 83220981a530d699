/*
 * Finds the due tasks of the document's to-do lists and shows a desktop notification for each list
 * concerned. RemindersStart hooks up the timer, the activation of notifications and the menu's
 * setting. RemindOfDueTasks tells everything due, and RemindersTick acts when the date has
 * changed. Both go through remindLists, and remind records what was shown in the shared state,
 * where OpenDueList looks up the list of an activated notification. OpenDueList opens the view and
 * posts the message that leads to ShowFirstDueTask. A recorded node may be gone by then, so it is
 * checked before use.
 */
#include "reminders/reminders.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lists/todo_list.h"
#include "outline/outline_window.h"
#include "platform/pmcnr.h"
#include "platform/pmnotify.h"
#include "platform/pmsys.h"
#include "program/messages.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "reminders/due_tasks.h"
#include "reminders/reminder_settings.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/tree_walk.h"

namespace {

// A notification shown, and the list it names as it was then.
struct Shown {
    ULONG notification;
    NodeRecord* list;
    std::string document;
    std::string place;
};

struct State {
    // The date last noted. RemindersTick compares today with it, so whoever tells the due tasks
    // must set it too, or the same day is told twice.
    CDATE day{};
    std::vector<Shown> shown;
};

State& state()
{
    static State s;
    return s;
}

CDATE today()
{
    CDATE date{};
    StampNow(&date, nullptr);
    return date;
}

bool sameDay(const CDATE& a, const CDATE& b)
{
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

bool before(const CDATE& a, const CDATE& b)
{
    // The largest unit that differs decides: 31 December comes before 1 January of the next year
    // by the year alone, though its month and day are greater.
    if (a.year != b.year)
        return a.year < b.year;
    if (a.month != b.month)
        return a.month < b.month;
    return a.day < b.day;
}

std::string documentKey()
{
    const std::string& name = theDocument.documentFileName;
    // A document without a name keeps an empty key; the empty name is not made into an absolute
    // path.
    return name.empty() ? std::string() : PmAbsolutePath(name.c_str());
}

// The list as its view shows it when open (changes not yet stored count), else as stored.
std::vector<DueTask> dueTasksOf(NodeRecord* list, const CDATE& day)
{
    NodeInfo* info = list->info;
    if (!info)
        return {};
    ViewContent view;
    // The view's content is used only when the view answers other than zero; otherwise the stored
    // content below is read.
    if (info->viewWindow && LONGFROMMR(WinSendMsg(info->viewWindow, UM_QUERY_VIEW_CONTENT, MPFROMP(&view), nullptr)))
        return ReadDueTasks(view.bytes.data(), view.bytes.size(), view.entries, day, 0);
    return ReadDueTasks(info->content, info->contentSize, info->entries, day, 0);
}

void remind(NodeRecord* list, const std::string& place, const std::vector<DueTask>& due)
{
    const ULONG id = PmNotify(DueSummary(due.size(), ListPathOf(list)).c_str(), DueBody(due).c_str());
    // An id of 0 is not recorded, so nothing can be looked up under it later.
    if (id)
        state().shown.push_back({id, list, documentKey(), place});
}

// Tells each list that reminds and has due tasks, when wanted(due) says so.
template <typename Wanted>
void remindLists(const CDATE& day, Wanted wanted)
{
    const std::string document = documentKey();
    for (const TodoListPlace& l : TodoListPlaces()) {
        if (!RemindersOn(document, l.place))
            continue;
        const std::vector<DueTask> due = dueTasksOf(l.list, day);
        if (!due.empty() && wanted(due))
            remind(l.list, l.place, due);
    }
}

bool settingOn(NodeRecord* list)
{
    return RemindersOn(documentKey(), ListPlaceOf(list));
}

void turnSetting(NodeRecord* list, bool on)
{
    if (!SetRemindersOn(documentKey(), ListPlaceOf(list), on))
        ShowError(list->info && list->info->viewWindow ? list->info->viewWindow : mainWindow.mainClient,
                  "The reminder setting could not be saved. It holds until PM Tessary ends.");
}

// The list a notification names, when it is still that list of that document.
NodeRecord* liveList(const Shown& s)
{
    // NodeInOutline has to come first: the pointer dates from when the notification was shown, and
    // the tests after it read through the pointer.
    if (!NodeInOutline(s.list) || s.list->kind != KIND_TODO_LIST || !s.list->info)
        return nullptr;
    // Being in the outline is not enough, since the node may have been moved or its address taken
    // by another list. A changed document name or place therefore also makes the notification
    // void.
    if (s.document != documentKey() || s.place != ListPlaceOf(s.list))
        return nullptr;
    return s.list;
}

}  // namespace

std::string ListPlaceOf(NodeRecord* list)
{
    std::string place;
    // Climbs from the list to the root and puts each index in front: the third child of the first
    // top-level entry gives "2", then "0.2".
    for (NodeRecord* n = list; n && n != theDocument.rootNode; n = ParentOf(n)) {
        NodeRecord* parent = ParentOf(n);
        ULONG index = 0;
        for (NodeRecord* c = parent ? FirstChild(parent) : nullptr; c && c != n; c = NextSibling(c))
            ++index;
        place = place.empty() ? std::to_string(index) : std::to_string(index) + "." + place;
    }
    return place;
}

std::string ListPathOf(NodeRecord* list)
{
    std::vector<std::string> names;
    for (NodeRecord* n = list; n && n != theDocument.rootNode; n = ParentOf(n)) {
        const char* name = n->core.pszTree ? n->core.pszTree : "";
        // Inserted at the front because the climb meets the innermost name first.
        names.insert(names.begin(), FirstLineOf(name, std::strlen(name)));
    }
    return JoinListPath(names);
}

// The outline is listed in one query and the places are counted along the way, so the walk
// costs one step a node however many lists share a parent (asking ListPlaceOf for each list
// would count the siblings before every one of them again).
std::vector<TodoListPlace> TodoListPlaces()
{
    std::vector<TodoListPlace> lists;
    if (!theDocument.rootNode || !theDocument.container)
        return lists;
    std::vector<CNRTREEENTRY> tree;
    if (!ListOutline(tree))
        return lists;  // no memory for the list: no reminders this time, nothing else is touched
    try {
        // at[d]: the index among its siblings of the node last seen at depth d.
        std::vector<ULONG> at;
        for (const CNRTREEENTRY& e : tree) {
            const auto d = static_cast<size_t>(std::max<LONG>(e.depth, 0));
            // A node at a depth already seen is one further among its siblings, and the cut drops
            // the counters below it, so that its children start at 0 again. For the depths 0, 1,
            // 1, 2, 1 the vector becomes {0}, {0,0}, {0,1}, {0,1,0}, {0,2}, and the last node's
            // place is "2".
            if (at.size() > d) {
                at.resize(d + 1);
                ++at[d];
            } else {
                at.resize(d + 1, 0);
            }
            auto* n = reinterpret_cast<NodeRecord*>(e.record);
            if (n->kind != KIND_TODO_LIST)
                continue;
            std::string place;
            // Starts at 1 because at[0] counts the root, which is left out of places.
            for (size_t k = 1; k <= d; ++k)
                place += (k > 1 ? "." : "") + std::to_string(at[k]);
            lists.push_back({n, std::move(place)});
        }
    } catch (const std::bad_alloc&) {
        // Part of the lists would pass for the whole outline, so those already found are dropped.
        lists.clear();
    }
    return lists;
}

void RemindersStart()
{
    state() = State{};
    state().day = today();
    PmNotifySetActivate(OpenDueList);
    SetTodoReminderSetting({settingOn, turnSetting});
    WinStartTimer(mainWindow.hab, mainWindow.mainClient, REMINDERS_TIMER_ID, REMINDERS_TICK_MS);
}

void RemindersStop()
{
    WinStopTimer(mainWindow.hab, mainWindow.mainClient, REMINDERS_TIMER_ID);
    PmNotifySetActivate(nullptr);
    SetTodoReminderSetting({});
    state() = State{};
}

void RemindOfDueTasks()
{
    State& s = state();
    s.shown.clear();  // they named the document before
    s.day = today();
    remindLists(s.day, [](const std::vector<DueTask>&) { return true; });
}

void RemindersTick()
{
    State& s = state();
    const CDATE day = today();
    if (sameDay(day, s.day))
        return;
    const CDATE was = s.day;
    // Noted before the lists are told, and also when the clock went back: the earlier date is then
    // the one later ticks compare with.
    s.day = day;
    for (const TodoListPlace& l : TodoListPlaces())
        if (l.list->info && l.list->info->viewControl)
            MarkDueRows(l.list->info->viewControl);
    // A clock put back tells nothing new; after a sleep of days, every date passed counts.
    if (before(was, day))
        remindLists(day, [&was](const std::vector<DueTask>& due) {
            // One task that came due since the noted day is enough, and then all due tasks of the
            // list are told. From the 10th to the 12th, a target of the 11th counts, while a list
            // with nothing newer than the 10th stays quiet.
            for (const DueTask& t : due)
                if (before(was, t.target))
                    return true;
            return false;
        });
}

void OpenDueList(ULONG notification)
{
    NodeRecord* list = nullptr;
    // The search does not stop at a match, so if two entries had the same number the later one
    // would decide.
    for (const Shown& s : state().shown)
        if (s.notification == notification)
            list = liveList(s);
    if (!list)
        return;
    HWND frame = mainWindow.mainFrame;
    // A minimized frame is restored first; raising and activating it comes after.
    SWP placed{};
    if (WinQueryWindowPos(frame, &placed) && (placed.fl & SWP_MINIMIZE))
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    // Each collapsed ancestor is expanded, or the list's row would stay hidden in the tree. The
    // list itself is left as it is.
    for (NodeRecord* p = ParentOf(list); p; p = ParentOf(p))
        if (!(p->core.flRecordAttr & CRA_EXPANDED))
            WinSendMsg(theDocument.container, CM_EXPANDTREE, MPFROMP(&p->core), nullptr);
    WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&list->core),
               MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    theOutline.currentNode = list;
    StatisticsNodeChanged(list);
    if (list->info->viewWindow)
        WinSetWindowPos(list->info->viewWindow, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    else
        WinSendMsg(theOutline.outlineClient, UM_OPEN_VIEW, MPFROMP(list), nullptr);
    // Posted, not sent, so that it is handled after the messages already waiting.
    WinPostMsg(mainWindow.mainClient, UM_SHOW_DUE_TASK, MPFROMP(list), nullptr);
}

void ShowFirstDueTask(PVOID node)
{
    auto* list = static_cast<NodeRecord*>(node);
    // Everything is tested anew because the node arrives in a posted message, and the list may
    // have been deleted or its view closed in between.
    if (!NodeInOutline(list) || list->kind != KIND_TODO_LIST || !list->info || !list->info->viewControl)
        return;
    HWND cnr = list->info->viewControl;
    const CDATE day = today();
    for (auto* r = static_cast<PRECORDCORE>(
             PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))) {
        if (TodoDueOn(*reinterpret_cast<const TodoRecord*>(r), day) != TodoDue::No) {
            WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(r), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
            break;
        }
    }
    WinSetActiveWindow(HWND_DESKTOP, mainWindow.mainFrame);
    WinSetFocus(HWND_DESKTOP, cnr);
}
