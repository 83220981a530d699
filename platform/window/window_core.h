// Between the parts of the window system's core: the handle table (handles.cpp), the
// queue (queue.cpp), geometry (geometry.cpp), frames (frames.cpp), focus (focus.cpp), the
// screen (screen.cpp) and creation (create.cpp). Nothing outside window/ includes it.
#pragma once

#include <string>
#include <vector>

#include "window/window_impl.h"

namespace pm {

// ---- The handle table and the class registry ----
struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG cbWindowData = 0;
    WidgetFactory factory = nullptr;
};

// Null when no class of that name is registered.
const WindowClass* findClass(const char* name);
// A new window in a free slot, its handle of the slot's next generation; null when the
// table is full.
Window* newWindow();
// Frees the slot of a window that is gone.
void freeWindow(HWND hwnd);
// The windows owner owns that are not being destroyed already.
std::vector<HWND> windowsOwnedBy(HWND owner);
Window& desktop();
// The restore rectangle is kept as the four 16-bit words x, y, cx, cy.
void setRestore(Window* w, LONG x, LONG y, LONG cx, LONG cy);

// ---- Geometry ----
// Marks a window as placing itself in Qt, so that what Qt reports back is not re-applied.
class GeometryGuard {
public:
    explicit GeometryGuard(Window* w) : hwnd_(w->hwnd) { ++w->applyingGeometry; }
    ~GeometryGuard()
    {
        if (Window* w = window(hwnd_))
            --w->applyingGeometry;
    }
    GeometryGuard(const GeometryGuard&) = delete;
    GeometryGuard& operator=(const GeometryGuard&) = delete;

private:
    HWND hwnd_;
};

// Applies the window's stored rectangle and visibility to its widget.
void applyGeometry(Window* w);
// The height of the area in which w's rectangle is measured (for y-flipping).
LONG parentHeight(const Window* w);
void computeBody(Window* f);
// Places a frame's client in the area below title bar and menu, and its other children.
void formatFrame(Window* f);

// ---- Frames ----
MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void buildFrameWidgets(Window* f, Window* parent, const FRAMECDATA* fcd);
// Where the widgets of parent's children go (null on the desktop).
QWidget* areaForChild(Window* parent);

// ---- Focus and activation ----
void activateFrame(Window* w);

// ---- The screen ----
// Keeps a top-level window inside the screen's available area, shrinking it if needed;
// done for every top-level window as it is shown.
void fitToScreen(QWidget* w);
void installScreenFit();

}  // namespace pm
