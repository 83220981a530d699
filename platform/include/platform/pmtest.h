// Test hooks: answering modal parts without timers, injecting input as a person gives it,
// and running the queue. Never used by the program itself.
#pragma once

#include <functional>
#include <string>

#include "platform/pmwin.h"

namespace pmtest {

struct ModalEvent {
    enum class Kind { MessageBox, Dialog, FileDialog, FontDialog, PrintDialog, PrintPreview };
    Kind kind;
    HWND hwnd = NULLHANDLE;   // the dialog (Dialog), else none
    HWND owner = NULLHANDLE;
    std::string title;
    std::string text;         // message box text
    ULONG style = 0;          // message box style
    void* record = nullptr;   // FILEDLG* or FONTDLG* for the standard dialogs; PrintAnswer*
};

// The print dialog: DID_OK with outputFile set prints into that PDF file (DID_OK without
// one prints to the system's default printer), DID_CANCEL cancels. The preview: pages holds
// the number of sheets it would show; its answer is ignored.
struct PrintAnswer {
    std::string outputFile;
    ULONG pages = 0;
};

// Called when a modal part comes up. A message box takes the answer (MBID_*); a standard
// dialog takes DID_OK or DID_CANCEL after the responder filled the record; a dialog run by
// WinDlgBox is answered by the responder's own messages (it must dismiss the dialog).
using Responder = std::function<ULONG(ModalEvent&)>;
void setResponder(Responder responder);
void clearResponder();
bool hasResponder();
ULONG respond(ModalEvent& event);

// Dispatch the posted messages (not WM_QUIT) and Qt's pending events until both are idle.
void processEvents();

// Keys: key is a character (AF_CHAR) or a VK_* code (AF_VIRTUALKEY); fs adds AF_SHIFT,
// AF_CONTROL, AF_ALT. Delivered to the window with the input focus, as the keyboard would.
void pressKey(USHORT fs, USHORT key);
void typeText(const char* utf8);
// An input method's event to the window with the input focus: the text it is composing
// (shown, not yet the field's) and the text it commits; either may be empty.
void inputMethod(const char* preeditUtf8, const char* commitUtf8);

// Mouse: a click at (x, y) in hwnd's coordinates (lower-left origin), button 1 or 2.
enum : ULONG { KC_NONE = 0, KC_SHIFT = 1, KC_CTRL = 2, KC_ALT = 4 };
void click(HWND hwnd, LONG x, LONG y, int button = 1, ULONG keys = KC_NONE, bool doubleClick = false);

// A drag with button 1, keys held throughout (KC_CTRL asks for a copy): pressed at (x, y)
// in from's coordinates and moved past the drag distance there; the drag the program then
// starts goes to (toX, toY) in to's coordinates, where the window under that point hears
// of it as it would and it is let go (with cancel: given up, as Escape does). Answers what
// the drop did (DO_*; DO_NONE when no drag started or nothing took it).
USHORT drag(HWND from, LONG x, LONG y, HWND to, LONG toX, LONG toY, ULONG keys = KC_NONE, bool cancel = false);

// The pointer position that WinQueryPointerPos reports, in desktop coordinates.
void setPointerPos(LONG x, LONG y);

// The item of the pop-up menu that is open now, chosen as a click would; false if none.
bool choosePopupItem(USHORT id);

// Alarms sounded since the last reset.
int alarmCount();
void resetAlarms();

}  // namespace pmtest
