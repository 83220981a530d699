// Reminders of the open document's due tasks: one desktop notification per to-do list that
// has tasks due or overdue, when the document opens and when a day begins while it is open
// (midnight, or the first tick after the machine wakes); the to-do views' marks follow the
// day. Activating a notification brings the program forward and opens the list with its
// first due task selected. Lists the person turned off (the to-do Edit menu's "Remind me of
// due tasks") are left out.
#pragma once

#include <string>
#include <vector>

#include "platform/pmwin.h"

// The main client's timer that looks at the day.
constexpr ULONG REMINDERS_TIMER_ID = 17;
constexpr ULONG REMINDERS_TICK_MS = 15000;
// Posted to the main client after a notification's list was asked to open (its load was
// posted before, so it has run): mp1 the list's node; the main window calls ShowFirstDueTask.
constexpr ULONG UM_SHOW_DUE_TASK = WM_USER + 41;

// At start-up and at the end: the timer, the notifications' activation, the menu's setting.
void RemindersStart();
void RemindersStop();

// A document was opened: its lists' due tasks are told, and the day noted.
void RemindOfDueTasks();
// The timer: when the date differs from the one noted, the views are marked anew and the
// lists with tasks whose target date came since are told.
void RemindersTick();
// The notification numbered so was activated (the platform's activation calls this).
void OpenDueList(ULONG notification);
void ShowFirstDueTask(PVOID node);

// A list's place in the outline, its index among its siblings from the top down ("0.2.1"),
// and its path of names ("Home / To do"); the root, which is the document, is in neither.
struct NodeRecord;
std::string ListPlaceOf(NodeRecord* list);
std::string ListPathOf(NodeRecord* list);

// Every to-do list of the outline in outline order, with its place as ListPlaceOf names it;
// empty when memory for the listing ran out.
struct TodoListPlace {
    NodeRecord* list;
    std::string place;
};
std::vector<TodoListPlace> TodoListPlaces();
