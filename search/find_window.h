// The Find window: a modeless dialog owned by the main window with a text field, "Case
// sensitive", "Whole words", "Regular expression" and the list of results, which fills as
// the search runs; "Replace" replaces the selected result and selects the next, "Replace all"
// every match of the results' nodes, as one step of the outline's Undo.
// Typing searches again; the search runs in timer slices so keys are served between them.
// Enter (the Open button) or a double click on a result selects its node in the outline
// and opens its view there with the match selected.
#pragma once

#include "platform/pmwin.h"

constexpr ULONG FIND_DIALOG_ID = 4000;
constexpr ULONG FIND_FIELD_ID = 4001;
constexpr ULONG FIND_CASE_ID = 4002;
constexpr ULONG FIND_WORDS_ID = 4003;
constexpr ULONG FIND_RESULTS_ID = 4004;
constexpr ULONG FIND_STATUS_ID = 4005;
constexpr USHORT FIND_CMD_OPEN = 4010;
constexpr USHORT FIND_CMD_CLOSE = 4011;
constexpr ULONG FIND_REPLACE_ID = 4200;
constexpr ULONG FIND_REGEX_ID = 4201;
constexpr USHORT FIND_CMD_REPLACE = 4210;
constexpr USHORT FIND_CMD_REPLACE_ALL = 4211;

// The main window's command that opens it.
constexpr USHORT CMD_FIND_IN_DOCUMENT = 306;

// Registers the dialog template; once, with the other resources.
void RegisterFindResources();

// Opens the window, or brings it to the front with its field focused. Answers the dialog.
HWND OpenFindWindow();
// The open window, or none.
HWND FindWindow();
// Whether its search has run to the end (for tests and the benchmark).
bool FindSearchDone();
// The results shown: count, and the record of one in item order.
ULONG FindResultCount();
// Ends the window's search and closes it (the document is going).
void CloseFindWindow();
