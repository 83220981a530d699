// Menus (menu bars, pop-ups and system menus) built from menu resources, and the
// program's resource tables: menus, accelerator tables and icons.
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QProxyStyle>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include "text/text_codec.h"
#include "text/translation.h"
#include "window/frame_widgets.h"
#include "window/menus.h"
#include "window/window_impl.h"

namespace pm {

namespace {

// Turns menu templates into live Qt menus and holds the program's menu, accelerator and icon
// tables. Loading a menu copies its template into a tree of items, stored under the handle of a
// new menu window; buildInto later makes Qt actions from that tree for a menu bar, a pop-up or a
// system menu. From then on the tree is the master copy: messages to menuProc change it first and
// then the matching action. A chosen item is posted as a command to whichever window owns the menu
// at that moment. Resources have to be added before they are loaded by id.
struct MenuItem {
    USHORT id = 0;
    std::string text;
    USHORT style = MIS_TEXT;
    USHORT attr = 0;
    std::vector<MenuItem> items;
    QPointer<QAction> action;
};

// The state of one menu window. Qt parents or deleteLater dispose of the widgets, so they are held
// by QPointer, which turns null when they go; the items outlive them.
struct MenuData {
    std::vector<MenuItem> items;
    QPointer<QMenuBar> bar;
    QPointer<QMenu> popup;
    QPointer<QMenu> systemMenu;
};

// Entries are made in createMenuWindow and erased in releaseWindowExtras. References to an entry
// survive the insertion of others, but not its own erasure.
std::unordered_map<HWND, MenuData>& menus()
{
    static std::unordered_map<HWND, MenuData> all;
    return all;
}

// Built on first use, like the other tables here, so resources can be added even from static
// initialisers.
std::map<ULONG, std::vector<MENUITEMDEF>>& menuResources()
{
    static std::map<ULONG, std::vector<MENUITEMDEF>> r;
    return r;
}

std::map<ULONG, std::vector<ACCEL>>& accelResources()
{
    static std::map<ULONG, std::vector<ACCEL>> r;
    return r;
}

std::map<ULONG, const char* const*>& iconResources()
{
    static std::map<ULONG, const char* const*> r;
    return r;
}

// Handles are counted up and not reused, so the handle of a destroyed table finds nothing rather
// than another table.
struct AccelTables {
    std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    HACCEL next = 0;
};

AccelTables& accelTables()
{
    static AccelTables t;
    return t;
}

// An HPTR is a position in this list plus one, which leaves 0 free to mean no pointer.
std::vector<QIcon>& pointers()
{
    static std::vector<QIcon> p;
    return p;
}

std::vector<MenuItem> fromTemplate(const std::vector<MENUITEMDEF>& defs)
{
    std::vector<MenuItem> out;
    for (const MENUITEMDEF& d : defs) {
        MenuItem m;
        m.id = d.id;
        m.text = pm::translatedText(d.text);
        m.style = d.style;
        m.attr = d.attr;
        m.items = fromTemplate(d.items);
        // An item with children is a submenu even if its template does not say so; buildInto looks
        // only at the style bit.
        if (!m.items.empty())
            m.style |= MIS_SUBMENU;
        out.push_back(std::move(m));
    }
    return out;
}

// Searches depth first and returns the first match: an item, then its whole submenu, then its next
// sibling. Separators are skipped so that their id cannot be mistaken for a command's.
MenuItem* findItem(std::vector<MenuItem>& items, USHORT id)
{
    for (MenuItem& m : items) {
        if (m.id == id && !(m.style & MIS_SEPARATOR))
            return &m;
        if (MenuItem* sub = findItem(m.items, id))
            return sub;
    }
    return nullptr;
}

// "~" marks the mnemonic and "~~" is a tilde (a name shown in an item may hold one); a
// literal "&" must not become one in Qt.
QString qtMenuText(const std::string& text)
{
    // For example, "~Cut & R~~D" becomes "&Cut && R~D".
    QString s = decodeBytes(text.data(), text.size());
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == '&') {
            out += "&&";
        } else if (c == '~' && i + 1 < s.size() && s[i + 1] == '~') {
            out += '~';
            // Steps over the second tilde, which would otherwise be read as a mnemonic mark.
            ++i;
        } else if (c == '~') {
            out += '&';
        } else {
            out += c;
        }
    }
    return out;
}

// Copies an item's attributes to its action; before buildInto has run there is none, and the
// attributes wait in the tree. An action becomes checkable only when first checked, so ordinary
// commands do not look like check boxes.
void applyItemState(MenuItem& m)
{
    if (!m.action)
        return;
    m.action->setEnabled(!(m.attr & MIA_DISABLED));
    if (m.attr & MIA_CHECKED) {
        m.action->setCheckable(true);
        m.action->setChecked(true);
    } else if (m.action->isCheckable()) {
        m.action->setChecked(false);
    }
}

// Asked for each time a menu opens or an item is chosen, because attachMenuBar and WinPopupMenu
// set the owner after the menu is created.
HWND menuOwner(HWND hwndMenu)
{
    Window* w = window(hwndMenu);
    return w ? w->owner : NULLHANDLE;
}

// Adds actions for the items to a menu bar or menu, calling itself for submenus. Each item
// remembers the action made last, so later attribute and text changes go to the newest menu. The
// last argument decides between WM_SYSCOMMAND and WM_COMMAND for the whole tree.
void buildInto(HWND hwndMenu, QWidget* parent, std::vector<MenuItem>& items, bool systemCommands)
{
    for (MenuItem& m : items) {
        if (m.style & MIS_SEPARATOR) {
            // A menu bar gets no separator; the item is simply left out there.
            if (auto* menu = qobject_cast<QMenu*>(parent))
                menu->addSeparator();
            continue;
        }
        USHORT id = m.id;
        if (m.style & MIS_SUBMENU) {
            QMenu* sub = new QMenu(qtMenuText(m.text), parent);
            if (auto* bar = qobject_cast<QMenuBar*>(parent))
                bar->addMenu(sub);
            else if (auto* menu = qobject_cast<QMenu*>(parent))
                menu->addMenu(sub);
            // A submenu's state is shown by the action that opens it, so that one is kept for
            // applyItemState.
            m.action = sub->menuAction();
            sub->setProperty("pmMenuId", id);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [hwndMenu, id]() {
                // The owner sets the items' states now; what it set is what the menu shows.
                HWND owner = menuOwner(hwndMenu);
                if (owner)
                    WinSendMsg(owner, WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(hwndMenu));
            });
            buildInto(hwndMenu, sub, m.items, systemCommands);
        } else {
            QAction* a = new QAction(qtMenuText(m.text), parent);
            parent->addAction(a);
            m.action = a;
            // An item without text is hidden until MM_SETITEMTEXT gives it some.
            a->setVisible(!m.text.empty());
            a->setProperty("pmMenuId", id);
            // Captures the handle and id, not the item, since the connection outlives this call.
            // The command is posted, not sent, so the owner's handler does not run inside Qt's
            // signal, where it might destroy this very menu.
            QObject::connect(a, &QAction::triggered, a, [hwndMenu, id, systemCommands]() {
                HWND owner = menuOwner(hwndMenu);
                if (!owner)
                    return;
                if (systemCommands)
                    WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
                else
                    WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
            });
        }
        applyItemState(m);
    }
}

// Carries the state of the system menu's SC_CLOSE item over to its frame. The key dispatch reads
// closeDisabled to choose which frame Alt+F4 closes, and the outer widget gets a property and a
// repaint. Menus with another id are ignored, and without a close item the frame counts as
// closable.
void systemMenuChanged(HWND hwndMenu)
{
    Window* menuWin = window(hwndMenu);
    if (!menuWin || menuWin->id != FID_SYSMENU)
        return;
    Window* frame = window(menuWin->parent);
    if (!frame)
        return;
    MenuItem* close = findItem(menus()[hwndMenu].items, SC_CLOSE);
    frame->closeDisabled = close && (close->attr & MIA_DISABLED);
    if (frame->outer) {
        frame->outer->setProperty("pmNoClose", frame->closeDisabled);
        frame->outer->update();
    }
}

MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Messages that arrive while the window is still being created find no entry, because
    // createMenuWindow stores the items only afterwards.
    auto it = menus().find(hwnd);
    if (it == menus().end())
        return nullptr;
    MenuData& data = it->second;
    switch (msg) {
    case MM_SETITEMATTR: {
        MenuItem* m = findItem(data.items, SHORT1FROMMP(mp1));
        if (!m)
            return MRFROMLONG(FALSE);
        USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
        // Only bits in the mask change. With attributes 5, mask 3 and value 2, (5 & ~3) | 2 gives
        // 6: bit 4 is kept and the low two bits are replaced.
        m->attr = static_cast<USHORT>((m->attr & ~mask) | (value & mask));
        applyItemState(*m);
        systemMenuChanged(hwnd);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR: {
        MenuItem* m = findItem(data.items, SHORT1FROMMP(mp1));
        return MRFROMLONG(m ? (m->attr & SHORT1FROMMP(mp2)) : 0);
    }
    case MM_SETITEMTEXT: {
        MenuItem* m = findItem(data.items, SHORT1FROMMP(mp1));
        if (!m)
            return MRFROMLONG(FALSE);
        // A text the program sets as it runs is looked up as a resource's is; one that names
        // something (an Undo step) has no entry and stays as it is.
        m->text = mp2 ? pm::translatedText(static_cast<const char*>(mp2)) : "";
        if (m->action) {
            m->action->setText(qtMenuText(m->text));
            // Emptying the text hides the item and a new text brings it back, the same rule as in
            // buildInto.
            m->action->setVisible(!m->text.empty());
        }
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT: {
        MenuItem* m = findItem(data.items, SHORT1FROMMP(mp1));
        USHORT cch = SHORT2FROMMP(mp1);
        char* buf = static_cast<char*>(mp2);
        if (!m || !buf || cch == 0)
            return MRFROMLONG(0);
        // The upper half of mp1 is the buffer size, terminator included. For "~Copy" and size 4
        // the buffer receives "~Co" and the result is 3; the tilde is part of the text.
        size_t n = std::min<size_t>(m->text.size(), cch - 1u);
        std::memcpy(buf, m->text.data(), n);
        buf[n] = 0;
        return MRFROMLONG(static_cast<ULONG>(n));
    }
    case MM_QUERYITEMCOUNT:
        // Counts the top level only, separators included, which matches the positions
        // MM_ITEMIDFROMPOSITION accepts.
        return MRFROMLONG(static_cast<ULONG>(data.items.size()));
    case MM_ITEMIDFROMPOSITION: {
        size_t pos = SHORT1FROMMP(mp1);
        return MRFROMLONG(pos < data.items.size() ? data.items[pos].id : 0);
    }
    default:
        return nullptr;
    }
}

// A menu window has no widget at creation; its Qt menu is built when it is attached or popped up.
QWidget* noWidget(HWND, QWidget*, const CREATESTRUCT&)
{
    return nullptr;
}

HWND createMenuWindow(HWND parent, HWND owner, ULONG id, std::vector<MenuItem> items)
{
    HWND m = WinCreateWindow(parent ? parent : HWND_DESKTOP, WC_MENU, nullptr, 0, 0, 0, 0, 0, owner, HWND_TOP, id,
                             nullptr, nullptr);
    if (m)
        menus()[m].items = std::move(items);
    return m;
}

}  // namespace

void registerMenuClass()
{
    registerBuiltinClass(WC_MENU, menuProc, 8, noWidget);
}

// Every frame gets the item tree, so its attributes can be set and queried, but a Qt menu is built
// only for a frame shown as an MDI subwindow.
HWND createSystemMenu(HWND frame)
{
    std::vector<MENUITEMDEF> defs = {
        {SC_RESTORE, "~Restore", MIS_TEXT, 0, {}},      {SC_MOVE, "~Move", MIS_TEXT, 0, {}},
        {SC_SIZE, "~Size", MIS_TEXT, 0, {}},            {SC_MINIMIZE, "Mi~nimize", MIS_TEXT, 0, {}},
        {SC_MAXIMIZE, "Ma~ximize", MIS_TEXT, 0, {}},    {0, nullptr, MIS_SEPARATOR, 0, {}},
        {SC_CLOSE, "~Close\tAlt+F4", MIS_TEXT, 0, {}},
    };
    HWND m = createMenuWindow(frame, frame, FID_SYSMENU, fromTemplate(defs));
    Window* f = window(frame);
    if (!m || !f)
        return m;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->outer.data())) {
        // A window inside a main window closes with Ctrl+F4; Alt+F4 is the main window's.
        if (MenuItem* close = findItem(menus()[m].items, SC_CLOSE))
            close->text = pm::translatedText("~Close\tCtrl+F4");
        // The subwindow is the parent and disposes of this menu, which is why releaseWindowExtras
        // deletes only the bar and the pop-up.
        auto* qmenu = new QMenu(sub);
        buildInto(m, qmenu, menus()[m].items, true);
        sub->setSystemMenu(qmenu);
        menus()[m].systemMenu = qmenu;
    }
    return m;
}

namespace {

// Qt's own Alt handling would put the keyboard into whichever bar of the top-level window
// saw the Alt, also the main window's while a view has the focus; the key dispatch enters
// the bar of the focused frame instead.
class MenuBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QStyle* menuBarStyle()
{
    // One style serves all menu bars. A widget does not own the style set on it, so the
    // application is made its parent; the QPointer notices if it has been deleted and a new one is
    // made.
    static QPointer<MenuBarStyle> style;
    if (!style) {
        style = new MenuBarStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

// Builds the bar for a loaded menu and makes the frame its owner, without which its commands would
// go nowhere. The frame's widget must be a FrameWidget, as the cast is unchecked. If the frame,
// its widget or the menu is missing, nothing happens.
void attachMenuBar(HWND frame, HWND menu)
{
    Window* f = window(frame);
    auto it = menus().find(menu);
    if (!f || it == menus().end() || !f->widget)
        return;
    auto* fw = static_cast<FrameWidget*>(f->widget.data());
    auto* bar = new QMenuBar(fw);
    // Keeps the bar inside the frame instead of handing it to the desktop, as the key dispatch
    // only uses a bar that is visible as a widget.
    bar->setNativeMenuBar(false);
    bar->setStyle(menuBarStyle());
    it->second.bar = bar;
    buildInto(menu, bar, it->second.items, false);
    fw->setMenuBar(bar);
    // Lets windowFromWidget lead from the bar to the menu window.
    bindWidget(menu, bar);
    if (Window* m = window(menu))
        m->owner = frame;
}

QMenuBar* menuBarOf(HWND hwndMenu)
{
    auto it = menus().find(hwndMenu);
    return it == menus().end() ? nullptr : it->second.bar.data();
}

// Finds the top-level item whose marked letter matches, ignoring case: "~File" answers to both f
// and F. Disabled items and items not yet built are passed over.
QAction* mnemonicAction(HWND hwndMenu, QChar letter)
{
    auto it = menus().find(hwndMenu);
    if (it == menus().end() || !it->second.bar)
        return nullptr;
    for (MenuItem& m : it->second.items) {
        size_t tilde = m.text.find('~');
        if (tilde == std::string::npos || tilde + 1 >= m.text.size())
            continue;
        if (QChar(m.text[tilde + 1]).toLower() == letter.toLower() && m.action && m.action->isEnabled())
            return m.action;
    }
    return nullptr;
}

// Must run while the Window still exists. An accelerator table is destroyed only if the frame's
// FCF_ACCELTABLE flag is set; one assigned by WinSetAccelTable without that flag stays with
// whoever loaded it.
void releaseWindowExtras(Window* w)
{
    // The table a frame loaded for itself goes with it.
    if (w->isFrame && w->accel && (w->frameFlags & FCF_ACCELTABLE))
        WinDestroyAccelTable(w->accel);
    auto it = menus().find(w->hwnd);
    if (it != menus().end()) {
        // Deletion is deferred because the window may be destroyed from a handler that one of
        // these menus is still running.
        if (it->second.bar)
            it->second.bar->deleteLater();
        if (it->second.popup)
            it->second.popup->deleteLater();
        menus().erase(it);
    }
}

QIcon iconFromPointer(HPTR hptr)
{
    if (hptr == 0 || hptr > pointers().size())
        return QIcon();
    return pointers()[hptr - 1];
}

}  // namespace pm

using namespace pm;

void PmAddMenuResource(ULONG id, std::vector<MENUITEMDEF> items)
{
    // Replaces an earlier resource with the same id. Menus already loaded keep their own copy of
    // the items.
    menuResources()[id] = std::move(items);
}

const std::vector<MENUITEMDEF>* PmFindMenuResource(ULONG id)
{
    auto it = menuResources().find(id);
    return it == menuResources().end() ? nullptr : &it->second;
}

void PmAddAccelResource(ULONG id, std::vector<ACCEL> table)
{
    accelResources()[id] = std::move(table);
}

const std::vector<ACCEL>* PmFindAccelResource(ULONG id)
{
    auto it = accelResources().find(id);
    return it == accelResources().end() ? nullptr : &it->second;
}

void PmAddIconResource(ULONG id, const char* const* xpm)
{
    // Only the pointer is kept, so the XPM data must stay in place until the last WinLoadPointer
    // for it.
    iconResources()[id] = xpm;
}

const char* const* PmFindIconResource(ULONG id)
{
    auto it = iconResources().find(id);
    return it == iconResources().end() ? nullptr : it->second;
}

HWND WinLoadMenu(HWND hwndFrame, HMODULE, ULONG idMenu)
{
    const std::vector<MENUITEMDEF>* defs = PmFindMenuResource(idMenu);
    if (!defs)
        return NULLHANDLE;
    // Without a valid frame the menu sits under the desktop with no owner, and choices are dropped
    // until WinPopupMenu or attachMenuBar sets one.
    HWND parent = window(hwndFrame) ? hwndFrame : HWND_DESKTOP;
    return createMenuWindow(parent, parent == HWND_DESKTOP ? NULLHANDLE : parent, FID_MENU, fromTemplate(*defs));
}

// Shows the menu and returns at once, before anything is chosen; the choice reaches the owner
// later as a posted WM_COMMAND.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG, ULONG)
{
    auto it = menus().find(hwndMenu);
    Window* menuWin = window(hwndMenu);
    if (it == menus().end() || !menuWin)
        return FALSE;
    menuWin->owner = hwndOwner;
    QWidget* anchor = widgetOf(hwndParent);
    auto* popup = new QMenu(anchor ? anchor->window() : nullptr);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    buildInto(hwndMenu, popup, it->second.items, false);
    it->second.popup = popup;
    POINTL p{x, y};
    WinMapWindowPoints(hwndParent, HWND_DESKTOP, &p, 1);
    // Window coordinates count up from the bottom of the screen and Qt's count down from the top:
    // on a screen 1080 high, y = 200 becomes 880.
    QPoint global(p.x, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - p.y);
    // A pop-up menu is loaded for one showing: it goes when it closes.
    QObject::connect(popup, &QMenu::aboutToHide, popup, [hwndMenu]() {
        // Queued because an action can fire after its menu hides, and its handler still needs the
        // menu window to find the owner.
        QMetaObject::invokeMethod(
            qApp, [hwndMenu]() { WinDestroyWindow(hwndMenu); }, Qt::QueuedConnection);
    });
    popup->popup(global);
    return TRUE;
}

HACCEL WinLoadAccelTable(HAB, HMODULE, ULONG idAccelTable)
{
    const std::vector<ACCEL>* table = PmFindAccelResource(idAccelTable);
    if (!table)
        return NULLHANDLE;
    AccelTables& all = accelTables();
    HACCEL h = ++all.next;
    // Each load makes its own copy under a new handle, so destroying one frame's table leaves
    // another's intact. Handles start at 1, and 0 means no table.
    all.tables[h] = *table;
    return h;
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame)
{
    Window* f = window(hwndFrame);
    if (!f)
        return FALSE;
    // The handle is stored unchecked and the former table is not destroyed. If the table no longer
    // exists, accelTable returns null and the key dispatch moves on to the next frame outward.
    f->accel = haccel;
    return TRUE;
}

HACCEL WinQueryAccelTable(HAB, HWND hwndFrame)
{
    Window* f = window(hwndFrame);
    return f ? f->accel : NULLHANDLE;
}

BOOL WinDestroyAccelTable(HACCEL haccel)
{
    return accelTables().tables.erase(haccel) ? TRUE : FALSE;
}

namespace pm {

// The pointer is good until that table is destroyed, so the key dispatch copies the command out of
// the entry before sending it.
const std::vector<ACCEL>* accelTable(HACCEL haccel)
{
    auto it = accelTables().tables.find(haccel);
    return it == accelTables().tables.end() ? nullptr : &it->second;
}

}  // namespace pm

// Each load appends an icon and returns its position plus one. A QPixmap needs a running
// application object, so this cannot be called before that exists.
HPTR WinLoadPointer(HWND, HMODULE, ULONG idres)
{
    const char* const* xpm = PmFindIconResource(idres);
    if (!xpm)
        return NULLHANDLE;
    pointers().push_back(QIcon(QPixmap(xpm)));
    return static_cast<HPTR>(pointers().size());
}

BOOL WinDestroyPointer(HPTR hptr)
{
    // Only reports whether the handle is in range. The icon stays in the list, since removing it
    // would shift the positions that later handles stand for.
    return hptr != 0 && hptr <= pointers().size();
}
