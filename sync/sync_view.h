// The table sync in the running program: the address book's and the to-do list's "Sync with
// server..." (a dialog: server, user name, password, the collections found, Unlink) and
// "Sync now" (F5), and the view's title showing the last sync and its result.
//
// The password goes to the desktop's secret store; without one it is asked for once per run
// and kept in memory only. It is never written to the document, the state, a log or a message.
#pragma once

#include <string>

// The link dialog (resources/dialogs.cpp) and its controls.
constexpr unsigned long SYNC_DIALOG_ID = 670;
constexpr unsigned long SYNC_SERVER_ID = 671;
constexpr unsigned long SYNC_USER_ID = 672;
constexpr unsigned long SYNC_PASSWORD_ID = 673;
constexpr unsigned long SYNC_FIND_ID = 674;
constexpr unsigned long SYNC_CHOICE_ID = 675;
constexpr unsigned long SYNC_CHOICE_NAME_ID = 676;
constexpr unsigned long SYNC_STATUS_ID = 677;
constexpr unsigned long SYNC_UNLINK_ID = 678;
constexpr unsigned long SYNC_OK_ID = 997;
constexpr unsigned long SYNC_CANCEL_ID = 998;

// At start-up and at the end: the commands of the table views.
void SyncStart();
void SyncStop();

// An extra trusted CA bundle for the server's certificate, from the environment
// (PMTESSARY_CA_FILE); empty: the system's store alone.
std::string SyncCaFile();
