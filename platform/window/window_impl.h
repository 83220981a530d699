// Inside of the window system, for the platform's own controls and dialogs only. The
// application never includes this: it sees handles and messages.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/pmwin.h"

class QMdiArea;

namespace pm {

// Creates the Qt widget of a built-in class's window, as a child of parentArea (the area of
// the parent that holds children; null for a window on the desktop). Runs before WM_CREATE.
using WidgetFactory = QWidget* (*)(HWND hwnd, QWidget* parentArea, const CREATESTRUCT& cs);

struct Window {
    HWND hwnd = NULLHANDLE;
    std::string className;
    PFNWP proc = nullptr;
    HWND parent = NULLHANDLE;
    HWND owner = NULLHANDLE;
    ULONG id = 0;
    ULONG style = 0;
    std::string text;
    std::vector<uintptr_t> words;  // QWL_USER and other words, one pointer-sized slot per 4 bytes
    USHORT restore[4] = {0, 0, 0, 0};  // x, y, cx, cy of the restore rectangle
    LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent, lower-left origin
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool destroying = false;
    int applyingGeometry = 0;  // our own Qt geometry calls are not read back
    std::vector<HWND> children;  // top of the z-order first
    QPointer<QWidget> widget;     // the window's own widget
    QPointer<QWidget> outer;      // what is placed in the parent (sub-window or the widget)
    QPointer<QWidget> childArea;  // where children's widgets go (null: the widget)
    QPointer<QMdiArea> mdi;       // for child frames, created on first use
    // Frames
    bool isFrame = false;
    ULONG frameFlags = 0;
    HWND client = NULLHANDLE;
    LONG bodyX = 0, bodyY = 0, bodyCx = 0, bodyCy = 0;  // the area below title bar and menu
    HWND menu = NULLHANDLE;
    HACCEL accel = NULLHANDLE;
    bool closeDisabled = false;
    std::string fontNameSize;  // PP_FONTNAMESIZE, "" when not set
};

// Null when the handle is dead or was never valid.
Window* window(HWND hwnd);
QWidget* widgetOf(HWND hwnd);
// The window whose widget is w or the nearest ancestor of w that belongs to a window.
HWND windowFromWidget(const QObject* w);
// The frame that contains hwnd (hwnd itself when it is a frame), or none.
HWND frameOf(HWND hwnd);

void registerBuiltinClass(const char* name, PFNWP proc, ULONG cbWindowData, WidgetFactory factory);

// Sends WM_CONTROL (id, code) with mp2 to the owner of a control.
MRESULT notifyOwner(HWND control, USHORT code, MPARAM mp2);

// While set, the pointer position that WinQueryPointerPos reports: where a gesture made
// from the keyboard points (a pop-up menu asked for with the menu key). Null: the pointer.
void setGesturePoint(const QPoint* global);

// Runs a nested loop until *done is true, serving posted messages and Qt events.
void runModalLoop(const bool* done);
// Dispatches the posted messages in order, leaving WM_QUIT in the queue.
void dispatchPosted();

// Widgets that edit text take the editing keys themselves (see the key dispatch).
void markTextEditor(QWidget* w);
bool isTextEditor(const QWidget* w);

// Fonts: the Qt font for "points.face", legacy face names mapped to real families.
QFont fontFromNameSize(const char* nameSize);
QFont fontFromFace(const char* face, int points);
// A face name without the style words it carries ("Helv Bold": "Helv", bold).
QString splitFaceStyle(QString face, bool* bold, bool* italic);
void applyFont(Window* w);

// The pointer position in Qt's global coordinates (a test may have set it).
QPoint pointerPosition();

HWND trackedFocus();
void setTrackedFocus(HWND hwnd);
void bindWidget(HWND hwnd, QObject* o);
void unbindWidget(QObject* o);
bool hasPostedQuit();
// Whether a window procedure is running now (a widget may be in use on the stack).
bool inProcedure();
size_t postedCount();
void discardQueue();
void destroyAllWindows();

// Pieces of the window system in their own files.
void installInputFilter();
// While a test injects a key, the widget it is sent to (null afterwards).
void setInjectedKeyTarget(QObject* target);
// Registers the classes of the platform's controls (container, entry fields, buttons...);
// defined with the controls (controls/builtin_classes.cpp).
void registerBuiltinControls();

// Modal parts that run Qt dialogs report through the test responder first.
ULONG askResponder(int kind, HWND hwnd, HWND owner, const std::string& title, const std::string& text,
                   ULONG style, void* record, bool* answered);

}  // namespace pm
