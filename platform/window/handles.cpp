// The handle table and the class registry: which windows exist, their classes, their
// words, text and style, and where they stand in the tree of windows.
#include <QWidget>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

#include "window/window_core.h"

namespace pm {

namespace {

// Keeps every window object of the program and answers queries about it by handle. A handle packs
// a slot number and a generation; newWindow issues it, freeWindow ends it, and liveWindow checks
// it before the other functions touch the window, so a stale handle gives null or a failure value.
// One shared State holds the slots, the class registry and the map from Qt objects to handles.
// Callers create the window first, bind its widget with bindWidget, and from then on can go from
// widget to handle with windowFromWidget.
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
// The 12 bits above the index leave generations 1 to 4095 for each slot.
constexpr uint32_t kMaxGeneration = (1u << (32 - kIndexBits)) - 1;

struct Slot {
    uint32_t generation = 0;
    std::unique_ptr<Window> window;
};

struct State {
    std::unordered_map<std::string, WindowClass> classes;
    // Slot 0 is a placeholder that is never handed out, so no issued handle has index 0.
    std::vector<Slot> slotTable{1};
    std::deque<uint32_t> freeSlots;  // oldest first, so a slot comes back as late as possible
    std::unordered_map<const QObject*, HWND> widgetWindows;
    Window desktop;
};

State& state()
{
    static State s;
    return s;
}

HWND makeHandle(uint32_t index, uint32_t generation)
{
    // Slot 5 in its second use gives (2 << 20) | 5 = 0x200005.
    return (generation << kIndexBits) | index;
}

// Resolves a handle, or returns null if it names no window now. The desktop has no slot, so it is
// answered before the handle is taken apart. A handle kept after its window was freed fails on the
// empty slot, and once the slot is reused, on the generation.
Window* liveWindow(HWND hwnd)
{
    State& s = state();
    if (hwnd == HWND_DESKTOP)
        return &s.desktop;
    uint32_t index = hwnd & kIndexMask;
    uint32_t generation = hwnd >> kIndexBits;
    if (index == 0 || index >= s.slotTable.size() || generation == 0)
        return nullptr;
    Slot& slot = s.slotTable[index];
    if (slot.generation != generation || !slot.window)
        return nullptr;
    return slot.window.get();
}


// Maps the restore indices, which count downward, to the array that setRestore fills: QWS_XRESTORE
// gives element 0 and QWS_CYRESTORE gives element 3. Null means the index is not a restore word
// and the caller should try its other meanings.
USHORT* restoreWord(Window* w, LONG index)
{
    static_assert(QWS_YRESTORE == QWS_XRESTORE - 1 && QWS_CYRESTORE == QWS_XRESTORE - 3, "restore words in order");
    if (index > QWS_XRESTORE || index < QWS_CYRESTORE)
        return nullptr;
    return &w->restore[QWS_XRESTORE - index];
}

}  // namespace

Window* window(HWND hwnd)
{
    return liveWindow(hwnd);
}

QWidget* widgetOf(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    return w ? w->widget.data() : nullptr;
}

// Climbs the QObject parents until one is bound to a live window, so an inner part of a composite
// widget resolves to the window around it. A binding whose window is gone is passed over and the
// climb goes on.
HWND windowFromWidget(const QObject* o)
{
    State& s = state();
    while (o) {
        auto it = s.widgetWindows.find(o);
        if (it != s.widgetWindows.end() && liveWindow(it->second))
            return it->second;
        o = o->parent();
    }
    return NULLHANDLE;
}

// The search starts with the window itself, so a frame is its own answer. To reach the next frame
// outward, start again from the parent, as the key dispatch does.
HWND frameOf(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    while (w && w->hwnd != HWND_DESKTOP) {
        if (w->isFrame)
            return w->hwnd;
        w = liveWindow(w->parent);
    }
    return NULLHANDLE;
}

void registerBuiltinClass(const char* name, PFNWP proc, ULONG cbWindowData, WidgetFactory factory)
{
    WindowClass info;
    info.name = name;
    info.proc = proc;
    info.cbWindowData = cbWindowData;
    info.factory = factory;
    // Registering a name again replaces the entry, and a pointer obtained earlier from findClass
    // then sees the new contents.
    state().classes[name] = info;
}

void bindWidget(HWND hwnd, QObject* o)
{
    state().widgetWindows[o] = hwnd;
}

void unbindWidget(QObject* o)
{
    state().widgetWindows.erase(o);
}

const WindowClass* findClass(const char* name)
{
    auto it = state().classes.find(name);
    return it == state().classes.end() ? nullptr : &it->second;
}

// Takes the slot that has been free longest, or appends one. The Window lives on the heap, so its
// address stays good when the slot vector grows; a Slot reference does not.
Window* newWindow()
{
    State& s = state();
    uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.front();
        s.freeSlots.pop_front();
    } else {
        // The next index would no longer fit in the 20 index bits.
        if (s.slotTable.size() > kIndexMask)
            return nullptr;
        index = static_cast<uint32_t>(s.slotTable.size());
        s.slotTable.emplace_back();
    }
    Slot& slot = s.slotTable[index];
    // Raised before the handle is made: a fresh slot starts at generation 1, and a reused slot
    // rejects the handles of its former windows.
    ++slot.generation;
    slot.window = std::make_unique<Window>();
    slot.window->hwnd = makeHandle(index, slot.generation);
    return slot.window.get();
}

// The handle must still be live, since nothing is checked here: a second call for the same window
// would queue its slot twice.
void freeWindow(HWND hwnd)
{
    State& s = state();
    uint32_t index = hwnd & kIndexMask;
    s.slotTable[index].window.reset();
    // A slot whose generation would wrap is retired: an old handle must never name a new window.
    if (s.slotTable[index].generation < kMaxGeneration)
        s.freeSlots.push_back(index);
}

// Returns a copy of the handles in slot order, which is not stacking order, so the caller may
// destroy windows while going through it. Windows already being destroyed are left out.
std::vector<HWND> windowsOwnedBy(HWND owner)
{
    State& s = state();
    std::vector<HWND> owned;
    for (size_t i = 1; i < s.slotTable.size(); ++i) {
        Window* o = s.slotTable[i].window.get();
        if (o && o->owner == owner && !o->destroying)
            owned.push_back(o->hwnd);
    }
    return owned;
}

Window& desktop()
{
    return state().desktop;
}

// The restore rectangle is kept as the four 16-bit words x, y, cx, cy.
void setRestore(Window* w, LONG x, LONG y, LONG cx, LONG cy)
{
    // A negative coordinate wraps in the unsigned word: -10 is stored as 65526, and a reader has
    // to cast it back to a signed 16-bit value.
    w->restore[0] = static_cast<USHORT>(x);
    w->restore[1] = static_cast<USHORT>(y);
    w->restore[2] = static_cast<USHORT>(cx);
    w->restore[3] = static_cast<USHORT>(cy);
}

void destroyAllWindows()
{
    State& s = state();
    // Goes by index and reads the size on each pass, because the slot vector may be reallocated if
    // a window is created while another is destroyed.
    for (size_t i = 1; i < s.slotTable.size(); ++i) {
        Window* w = s.slotTable[i].window.get();
        if (w && w->parent == HWND_DESKTOP)
            WinDestroyWindow(w->hwnd);
    }
}

}  // namespace pm

using namespace pm;

HAB WinQueryAnchorBlock(HWND)
{
    return 1;
}

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG, ULONG cbWindowData)
{
    if (!pszClassName || !pfnWndProc)
        return FALSE;
    // A class registered by the program has no widget factory; only built-in classes can supply
    // one.
    registerBuiltinClass(pszClassName, pfnWndProc, cbWindowData, nullptr);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd)
{
    return liveWindow(hwnd) != nullptr && hwnd != HWND_DESKTOP ? TRUE : (hwnd == HWND_DESKTOP);
}

HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return NULLHANDLE;
    switch (cmd) {
    case QW_PARENT:
        return w->parent;
    case QW_OWNER:
        return w->owner;
    case QW_FRAMEOWNER:
        return w->owner;
    case QW_TOP:
        // Children are kept from top to bottom. With children A, B, C, QW_TOP gives A, QW_NEXT of
        // A gives B, and QW_PREV of A gives NULLHANDLE.
        return w->children.empty() ? NULLHANDLE : w->children.front();
    case QW_BOTTOM:
        return w->children.empty() ? NULLHANDLE : w->children.back();
    case QW_NEXT:
    case QW_PREV: {
        Window* p = liveWindow(w->parent);
        if (!p)
            return NULLHANDLE;
        auto it = std::find(p->children.begin(), p->children.end(), hwnd);
        if (it == p->children.end())
            return NULLHANDLE;
        if (cmd == QW_NEXT)
            return (it + 1) == p->children.end() ? NULLHANDLE : *(it + 1);
        return it == p->children.begin() ? NULLHANDLE : *(it - 1);
    }
    }
    return NULLHANDLE;
}

// Looks at direct children only, from the top down, so the topmost wins if two share an id.
HWND WinWindowFromID(HWND hwndParent, ULONG id)
{
    Window* p = liveWindow(hwndParent);
    if (!p)
        return NULLHANDLE;
    for (HWND c : p->children) {
        Window* w = liveWindow(c);
        if (w && w->id == id)
            return c;
    }
    return NULLHANDLE;
}

namespace {

// Turns a byte offset into a window word. Offsets advance by 4 although each element is wide
// enough for a pointer: 8 gives words[2], while 6, a negative offset or one past the end gives
// null.
uintptr_t* wordSlot(Window* w, LONG index)
{
    if (index < 0 || (index % 4) != 0)
        return nullptr;
    size_t slot = static_cast<size_t>(index / 4);
    if (slot >= w->words.size())
        return nullptr;
    return &w->words[slot];
}

}  // namespace

ULONG WinQueryWindowULong(HWND hwnd, LONG index)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return 0;
    // The style is a field of its own, not one of the window words, so its index is handled before
    // wordSlot.
    if (index == QWL_STYLE)
        return w->style;
    uintptr_t* slot = wordSlot(w, index);
    return slot ? static_cast<ULONG>(*slot) : 0;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    if (index == QWL_STYLE) {
        // Only the stored style changes here; WinEnableWindow is what also switches the Qt widget.
        w->style = ul;
        return TRUE;
    }
    uintptr_t* slot = wordSlot(w, index);
    if (!slot)
        return FALSE;
    *slot = ul;
    return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return 0;
    if (index == QWS_ID)
        return static_cast<USHORT>(w->id);
    if (USHORT* word = restoreWord(w, index))
        return *word;
    uintptr_t* slot = wordSlot(w, index);
    return slot ? static_cast<USHORT>(*slot) : 0;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    if (index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    // Restore words are tried before the window words because wordSlot refuses negative offsets.
    if (USHORT* word = restoreWord(w, index)) {
        *word = us;
        return TRUE;
    }
    uintptr_t* slot = wordSlot(w, index);
    if (!slot)
        return FALSE;
    *slot = us;
    return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return nullptr;
    uintptr_t* slot = wordSlot(w, index);
    return slot ? reinterpret_cast<PVOID>(*slot) : nullptr;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    uintptr_t* slot = wordSlot(w, index);
    if (!slot)
        return FALSE;
    *slot = reinterpret_cast<uintptr_t>(p);
    return TRUE;
}

// Returns the replaced procedure so that the new one can pass on what it does not handle. Null
// means that nothing was changed, or that there was no procedure before.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    Window* w = liveWindow(hwnd);
    if (!w || !pfnwp)
        return nullptr;
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    w->text = pszText ? pszText : "";
    // The parameters point into the window's own text, so they are good only during the send. The
    // window is not touched afterwards, as a handler may have destroyed it.
    WNDPARAMS wp{WPM_TEXT, static_cast<ULONG>(w->text.size()), w->text.data()};
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer)
{
    Window* w = liveWindow(hwnd);
    if (!w || !pchBuffer || cchBufferMax <= 0) {
        // Even on failure a usable buffer receives an empty string.
        if (pchBuffer && cchBufferMax > 0)
            pchBuffer[0] = 0;
        return 0;
    }
    // The size includes the terminating zero: for "Window" and a buffer of 5, four bytes are
    // copied and 4 is returned.
    size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
    std::memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = 0;
    return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    return w ? static_cast<LONG>(w->text.size()) : 0;
}

ULONG WinQueryWindowStyle(HWND hwnd)
{
    Window* w = liveWindow(hwnd);
    return w ? w->style : 0;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable)
{
    Window* w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    if (fEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // The style bit and the outer widget are changed together, so that WinIsWindowEnabled agrees
    // with what Qt lets the user do.
    if (w->outer)
        w->outer->setEnabled(fEnable != 0);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd)
{
    // Tests this window's own bit only; a disabled parent does not count.
    Window* w = liveWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}
