// The Help Manager: help instances as object windows that answer the HM_* messages, the
// help table resources, and the F1 key.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "help/help_hooks.h"
#include "help/help_library.h"
#include "help/help_manager.h"
#include "help/help_window.h"
#include "text/translation.h"
#include "platform/pmhelp.h"
#include "window/window_impl.h"

namespace {

std::map<ULONG, HELPTABLE>& helpTables()
{
    static std::map<ULONG, HELPTABLE> tables;
    return tables;
}

std::map<ULONG, HELPSUBTABLE>& helpSubTables()
{
    static std::map<ULONG, HELPSUBTABLE> tables;
    return tables;
}

}  // namespace

void PmAddHelpTableResource(ULONG id, HELPTABLE table)
{
    helpTables()[id] = std::move(table);
}

const HELPTABLE* PmFindHelpTableResource(ULONG id)
{
    auto it = helpTables().find(id);
    return it == helpTables().end() ? nullptr : &it->second;
}

void PmAddHelpSubTableResource(ULONG id, HELPSUBTABLE subtable)
{
    helpSubTables()[id] = std::move(subtable);
}

const HELPSUBTABLE* PmFindHelpSubTableResource(ULONG id)
{
    auto it = helpSubTables().find(id);
    return it == helpSubTables().end() ? nullptr : &it->second;
}

namespace pm::help {

namespace {

constexpr const char* kInstanceClass = "PMHelpInstance";

struct Instance {
    HWND hwnd = NULLHANDLE;
    QString title;
    bool showIds = false;
    Library library;
    std::string libraryPath;
    HELPTABLE table;
    HWND active = NULLHANDLE;
    HWND relative = NULLHANDLE;
    std::vector<HWND> associated;
    QPointer<HelpWindow> window;
};

std::vector<std::unique_ptr<Instance>>& instances()
{
    static std::vector<std::unique_ptr<Instance>> list;
    return list;
}

Instance* instanceOf(HWND hwnd)
{
    for (auto& in : instances())
        if (in->hwnd == hwnd && hwnd != NULLHANDLE)
            return in.get();
    return nullptr;
}

int g_lastPanel = -1;
unsigned g_displayCount = 0;  // grows with every page shown; tells whether a WM_HELP was answered
std::string g_libraryFolder;

HelpWindow* windowOf(Instance* in)
{
    if (!in->window) {
        in->window = new HelpWindow(&in->library, in->title, in->showIds);
    }
    return in->window;
}

ULONG displayPanel(Instance* in, int panel)
{
    HelpWindow* w = windowOf(in);
    w->showPanel(panel);
    ++g_displayCount;
    if (w->currentPage() == panel) {
        g_lastPanel = panel;
        return HMERR_NO_ERROR;
    }
    g_lastPanel = -1;
    return HMERR_NO_PANEL;
}

ULONG displayIndex(Instance* in)
{
    windowOf(in)->showIndex();
    ++g_displayCount;
    g_lastPanel = 0;
    return HMERR_NO_ERROR;
}

// The next window up from hwnd: its parent, or for a window on the desktop its owner.
HWND upFrom(HWND hwnd)
{
    Window* w = window(hwnd);
    if (!w)
        return NULLHANDLE;
    if (w->parent != NULLHANDLE && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT)
        return w->parent;
    return w->owner != HWND_DESKTOP ? w->owner : NULLHANDLE;
}

// The help table entry for hwnd: that of the nearest frame around it (or owning it) whose
// window id the table lists.
const HELPTABLEITEM* entryFor(const Instance* in, HWND hwnd)
{
    for (int guard = 0; hwnd != NULLHANDLE && guard < 256; ++guard) {
        HWND frame = frameOf(hwnd);
        if (frame == NULLHANDLE)
            frame = hwnd;
        if (Window* f = window(frame)) {
            for (const HELPTABLEITEM& item : in->table)
                if (item.idAppWindow == f->id && f->isFrame)
                    return &item;
        }
        hwnd = upFrom(frame);
    }
    return nullptr;
}

// The window that help is given for: the active window, else the first associated one.
HWND helpWindowTarget(const Instance* in)
{
    if (in->active != NULLHANDLE && window(in->active))
        return in->active;
    for (HWND h : in->associated)
        if (window(h))
            return h;
    return NULLHANDLE;
}

ULONG extendedHelp(Instance* in, HWND hwnd)
{
    const HELPTABLEITEM* entry = entryFor(in, hwnd);
    if (!entry)
        return HMERR_NO_ACTIVE_WINDOW;
    return displayPanel(in, entry->idExtPanel);
}

// The instance that gives help for hwnd: the one associated with it or a window above it.
Instance* instanceFor(HWND hwnd)
{
    for (int guard = 0; hwnd != NULLHANDLE && guard < 256; ++guard) {
        for (auto& in : instances())
            if (std::find(in->associated.begin(), in->associated.end(), hwnd) != in->associated.end())
                return in.get();
        hwnd = upFrom(hwnd);
    }
    // A single instance serves every window (pop-up menus and dialogs on the desktop too).
    return instances().size() == 1 ? instances().front().get() : nullptr;
}

int panelNumber(const char* text)
{
    if (!text)
        return -1;
    std::string s(text);
    uint32_t v = 0;
    if (s.empty() || s.size() > 5)
        return -1;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    return v > 0 && v <= 65535 ? static_cast<int>(v) : -1;
}

MRESULT instanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Instance* in = instanceOf(hwnd);
    if (!in)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case HM_DISPLAY_HELP: {
        if (mp1 == nullptr && mp2 == nullptr) {
            if (!in->library.usingHelp)
                return MRFROMLONG(displayIndex(in));
            return MRFROMLONG(displayPanel(in, in->library.usingHelp));
        }
        int panel = -1;
        if (LONGFROMMP(mp2) == HM_PANELNAME)
            panel = panelNumber(static_cast<const char*>(PVOIDFROMMP(mp1)));
        else if (LONGFROMMP(mp2) == HM_RESOURCEID)
            panel = SHORT1FROMMP(mp1);
        if (panel <= 0)
            return MRFROMLONG(HMERR_NO_PANEL);
        return MRFROMLONG(displayPanel(in, panel));
    }
    case HM_EXT_HELP:
        return MRFROMLONG(extendedHelp(in, helpWindowTarget(in)));
    case HM_HELP_INDEX:
        return MRFROMLONG(displayIndex(in));
    case HM_KEYS_HELP: {
        HWND target = helpWindowTarget(in);
        int panel = 0;
        if (target != NULLHANDLE)
            panel = SHORT1FROMMR(WinSendMsg(target, HM_QUERY_KEYS_HELP, nullptr, nullptr));
        if (panel == 0)
            panel = in->library.keysHelp;
        if (panel == 0)
            return MRFROMLONG(displayIndex(in));
        return MRFROMLONG(displayPanel(in, panel));
    }
    case HM_SET_ACTIVE_WINDOW:
        in->active = HWNDFROMMP(mp1);
        in->relative = HWNDFROMMP(mp2);
        return MRFROMLONG(HMERR_NO_ERROR);
    case HM_DISMISS_WINDOW:
        if (in->window)
            in->window->hide();
        return MRFROMLONG(HMERR_NO_ERROR);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Where a library of this name may lie: as given when it names a folder, else beside the
// program, then in the installed data folder. Each place is tried as written and in lower
// case, since names from the original system ignore case.
std::vector<std::string> libraryCandidates(const std::string& name)
{
    std::vector<std::string> out;
    if (name.empty())
        return out;
    if (name.find('/') != std::string::npos) {
        out.push_back(name);
        return out;
    }
    QString appDir = g_libraryFolder.empty() ? QCoreApplication::applicationDirPath()
                                             : QString::fromStdString(g_libraryFolder);
    QStringList folders{appDir, QDir(appDir).absoluteFilePath("../share/pmtessary")};
    QString qname = QString::fromStdString(name);
    for (const QString& folder : folders) {
        for (const QString& n : {qname, qname.toLower()}) {
            std::string path = QDir::cleanPath(QDir(folder).filePath(n)).toStdString();
            if (std::find(out.begin(), out.end(), path) == out.end())
                out.push_back(path);
        }
    }
    return out;
}

// F1: help for the highlighted menu item when a menu is open, else for the window with
// the focus (its procedure may answer WM_HELP itself, as the container does).
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the key so that no shortcut takes it; the press then comes here.
            event->accept();
            return true;
        }
        (void)obj;
        helpKey();
        return true;
    }
};

HelpKeyFilter* g_filter = nullptr;

void installFilter()
{
    if (!g_filter && qApp) {
        g_filter = new HelpKeyFilter(qApp);
        qApp->installEventFilter(g_filter);
    }
}

void removeFilter()
{
    if (g_filter && instances().empty()) {
        if (qApp)
            qApp->removeEventFilter(g_filter);
        delete g_filter;
        g_filter = nullptr;
    }
}

HelpWindow* helpWindowAround(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* hw = dynamic_cast<HelpWindow*>(w))
            return hw;
    return nullptr;
}

ULONG panelForItem(const Instance* in, const HELPTABLEITEM& entry, ULONG item)
{
    if (const HELPSUBTABLE* sub = PmFindHelpSubTableResource(entry.idSubTable))
        for (const HELPSUBITEM& s : *sub)
            if (s.idItem == item)
                return s.idPanel;
    (void)in;
    return entry.idExtPanel;
}

bool menuHelp()
{
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* action = menu ? menu->activeAction() : nullptr;
    QWidget* source = menu;
    if (!action) {
        // The menu bar itself may hold the highlight (after F10 or Alt), with no menu open.
        QMenuBar* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
        if (!bar && !menu)
            return false;
        if (bar) {
            action = bar->activeAction();
            source = bar;
        }
    }
    if (!action)
        return false;
    ULONG item = menuItemId(action);
    HWND from = windowFromWidget(source);
    Instance* in = instanceFor(from);
    if (!in)
        return false;
    // WM_INITMENU made the menu's frame the active window; a menu of no window falls back to it.
    HWND target = in->active != NULLHANDLE && window(in->active) ? in->active : from;
    const HELPTABLEITEM* entry = entryFor(in, target);
    if (!entry && from != NULLHANDLE)
        entry = entryFor(in, from);
    if (!entry)
        return false;
    ULONG panel = item ? panelForItem(in, *entry, item) : entry->idExtPanel;
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    displayPanel(in, static_cast<int>(panel));
    return true;
}

}  // namespace

ULONG menuItemId(const QAction* action)
{
    if (!action)
        return 0;
    QVariant id = action->property("pmMenuId");
    // A submenu's item carries its id on the menu it opens.
    if (!id.isValid() && action->menu())
        id = action->menu()->property("pmMenuId");
    return id.isValid() ? id.toUInt() : 0;
}

void helpKey()
{
    // Posted messages run before input, F1 included.
    dispatchPosted();
    if (menuHelp())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (HelpWindow* hw = helpWindowAround(focus ? focus : QApplication::activeWindow())) {
        // F1 inside the help window: help on using help.
        for (auto& in : instances())
            if (in->window == hw) {
                WinSendMsg(in->hwnd, HM_DISPLAY_HELP, nullptr, nullptr);
                return;
            }
        return;
    }
    HWND hwnd = WinQueryFocus(HWND_DESKTOP);
    if (hwnd == NULLHANDLE && focus)
        hwnd = windowFromWidget(focus);
    Instance* in = instanceFor(hwnd);
    if (!in)
        return;
    unsigned before = g_displayCount;
    WinSendMsg(hwnd, WM_HELP, MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    if (g_displayCount != before || !instanceOf(in->hwnd))
        return;
    if (extendedHelp(in, hwnd) == HMERR_NO_ACTIVE_WINDOW)
        extendedHelp(in, helpWindowTarget(in));
}

}  // namespace pm::help

using namespace pm::help;

HWND WinCreateHelpInstance(HAB hab, HELPINIT* init)
{
    if (!init)
        return NULLHANDLE;
    if (init->cb != sizeof(HELPINIT)) {
        init->ulReturnCode = HMERR_BAD_INIT;
        return NULLHANDLE;
    }
    const HELPTABLE* table = PmFindHelpTableResource(init->idHelpTable);
    if (!table) {
        init->ulReturnCode = HMERR_NO_HELP_TABLE;
        return NULLHANDLE;
    }
    auto in = std::make_unique<Instance>();
    ULONG rc = HMERR_OPEN_LIB;
    std::string name = init->pszHelpLibraryName ? init->pszHelpLibraryName : "";
    for (const std::string& path : libraryCandidates(name)) {
        std::string why;
        LoadResult r = loadLibrary(path, &in->library, &why);
        if (r == LoadResult::Ok) {
            in->libraryPath = path;
            rc = HMERR_NO_ERROR;
            break;
        }
        // A damaged library counts as one that cannot be used; look no further for this name.
        if (r == LoadResult::Damaged) {
            rc = HMERR_DAMAGED_LIB;
            break;
        }
    }
    if (rc != HMERR_NO_ERROR) {
        init->ulReturnCode = rc;
        return NULLHANDLE;
    }
    static bool registered = false;
    if (!registered)
        registered = WinRegisterClass(hab, kInstanceClass, instanceProc, 0, sizeof(void*)) != FALSE;
    HWND hwnd = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                nullptr, nullptr);
    if (hwnd == NULLHANDLE)  // a window system without object windows: a hidden one on the desktop
        hwnd = WinCreateWindow(HWND_DESKTOP, kInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr,
                               nullptr);
    if (hwnd == NULLHANDLE) {
        init->ulReturnCode = HMERR_NO_WINDOW;
        return NULLHANDLE;
    }
    in->hwnd = hwnd;
    in->title = QString::fromStdString(pm::translatedText(init->pszHelpWindowTitle ? init->pszHelpWindowTitle : "Help"));
    in->showIds = init->fShowPanelId == CMIC_SHOW_PANEL_ID;
    in->table = *table;
    instances().push_back(std::move(in));
    installFilter();
    init->ulReturnCode = HMERR_NO_ERROR;
    return hwnd;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance)
{
    auto& list = instances();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::unique_ptr<Instance>& in) { return in->hwnd == hwndHelpInstance; });
    if (it == list.end())
        return FALSE;
    std::unique_ptr<Instance> in = std::move(*it);
    list.erase(it);
    delete in->window.data();
    WinDestroyWindow(hwndHelpInstance);
    removeFilter();
    return TRUE;
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwnd)
{
    if (!pm::window(hwnd))
        return FALSE;
    for (auto& in : instances())
        in->associated.erase(std::remove(in->associated.begin(), in->associated.end(), hwnd), in->associated.end());
    if (hwndHelpInstance == NULLHANDLE)
        return TRUE;
    Instance* in = instanceOf(hwndHelpInstance);
    if (!in)
        return FALSE;
    in->associated.push_back(hwnd);
    return TRUE;
}

HWND WinQueryHelpInstance(HWND hwnd)
{
    for (int guard = 0; hwnd != NULLHANDLE && guard < 256; ++guard) {
        for (auto& in : instances())
            if (std::find(in->associated.begin(), in->associated.end(), hwnd) != in->associated.end())
                return in->hwnd;
        hwnd = upFrom(hwnd);
    }
    return NULLHANDLE;
}

namespace pmtest {

int lastHelpPanel()
{
    return g_lastPanel;
}

void resetLastHelpPanel()
{
    g_lastPanel = -1;
}

pm::help::HelpWindow* helpWindowOf(HWND hwndHelpInstance)
{
    Instance* in = instanceOf(hwndHelpInstance);
    return in ? in->window.data() : nullptr;
}

const char* helpLibraryPathOf(HWND hwndHelpInstance)
{
    Instance* in = instanceOf(hwndHelpInstance);
    return in ? in->libraryPath.c_str() : "";
}

void setHelpLibraryFolder(const char* folder)
{
    g_libraryFolder = folder ? folder : "";
}

void pressHelpKey()
{
    pm::help::helpKey();
}

}  // namespace pmtest
