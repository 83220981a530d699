// A container with an owner that writes down every notification, and records shaped
// like the program's: a RECORDCORE followed by strings and a date.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/container/container_widget.h"
#include "platform/pmcnr.h"
#include "platform/pmdrag.h"
#include "platform/pmtest.h"
#include "platform/window/window_impl.h"

namespace cnrtest {

// Gives the container tests an owner window, a container inside it, records with heap strings, and
// helpers that click by record. Tests talk to the container through send() and sendP(); what it
// notifies comes back through ownerProc() to control(), which copies it into a Note, works out the
// owner's answer, appends the note and then runs the test's onNote hook. The static current
// pointer ties the window procedure to the running test. makeContainer() has to come before
// person() and makeColumns(), because these send their messages to cnr. The strings and titles
// belong to the fixture and are freed only after the windows are gone.
struct Person {
    // Must stay the first member: the tests cast between a Person and its RECORDCORE in both
    // directions, and the column offsets count from here.
    RECORDCORE rc;
    char* name;
    char* city;
    CDATE date;
    char* mark;
};
// What CM_ALLOCRECORD is asked for on top of the RECORDCORE, so that one allocation holds a whole
// Person, padding included.
constexpr ULONG kPersonExtra = sizeof(Person) - sizeof(RECORDCORE);

// One notification as the owner got it. The fields that a notification does not carry keep their
// zero defaults, so a null record can also mean that none was reported.
struct Note {
    USHORT code = 0;
    PRECORDCORE record = nullptr;
    ULONG mask = 0;        // CN_EMPHASIS
    ULONG fKey = 0;        // CN_ENTER
    PFIELDINFO field = nullptr;
    ULONG cbText = 0;      // edits
    ULONG id = 0;          // edits: the pane
    // A copy, because the string it came from may be reallocated or freed before the test looks.
    std::string text;      // edits: the string as the owner sees it then
    // Tells a null slot from a slot that holds an empty string, which text alone cannot.
    bool textSlotSet = false;
    POINTL pointer{};      // CN_CONTEXTMENU: where the owner finds the pointer; drags: DRAGINFO's point
    USHORT place = 0;      // drags: CDP_*
    USHORT operation = 0;  // drags: DRAGINFO's operation
};

class CnrTest : public ::testing::Test {
protected:
    static inline CnrTest* current = nullptr;

    void SetUp() override
    {
        current = this;
        // The window class belongs to the process and SetUp runs for every test, so it is
        // registered the first time only.
        static bool registered = false;
        if (!registered) {
            WinRegisterClass(1, "CnrTestOwner", ownerProc, 0, 4);
            registered = true;
        }
        owner = WinCreateWindow(HWND_DESKTOP, "CnrTestOwner", "", WS_VISIBLE, 50, 50, 420, 300, NULLHANDLE,
                                HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(owner, NULLHANDLE);
    }
    void TearDown() override
    {
        // The columns go with the container; their titles are ours.
        std::vector<void*> titles;
        // Read from the columns now and not remembered when they were set up: a title edit may
        // have moved the string, and after the windows are destroyed the columns can no longer be
        // read.
        for (FIELDINFO* f : titled)
            titles.push_back(f->pTitleData);
        // Takes the container with it. An edit still open ends here and notifies the owner with
        // its text, so the strings have to outlive this call.
        if (owner)
            WinDestroyWindow(owner);
        pmtest::processEvents();
        for (char* s : strings)
            std::free(s);
        for (char* s : heap)
            std::free(s);
        for (void* t : titles)
            std::free(t);
        // Cleared last, so that notifications sent during the destruction still reach control().
        current = nullptr;
    }

    // A test may call this again; cnr then names the newest container. A failed ASSERT in here
    // leaves only this helper, not the test that called it.
    void makeContainer(ULONG style, ULONG attr)
    {
        cnr = WinCreateWindow(owner, WC_CONTAINER, nullptr, WS_VISIBLE | style, 0, 0, 420, 300, owner, HWND_TOP,
                              259, nullptr, nullptr);
        ASSERT_NE(cnr, NULLHANDLE);
        CNRINFO ci{};
        ci.cb = sizeof ci;
        ci.flWindowAttr = attr;
        // The flags name the fields to take over; the rest of the zeroed structure is ignored.
        ASSERT_TRUE(send(CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR)));
        // Keys pressed by the tests go to the window with the focus.
        WinSetFocus(HWND_DESKTOP, cnr);
        pmtest::processEvents();
    }
    // Looked up from the handle at each call and not kept, so a test that destroys the container
    // gets null and not an old pointer.
    pm::ContainerWidget* widget() const { return pm::ContainerWidget::find(cnr); }

    ULONG send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) { return LONGFROMMR(WinSendMsg(cnr, msg, mp1, mp2)); }
    // For answers that are records or columns; send() is for counts and flags.
    PVOID sendP(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) { return PVOIDFROMMR(WinSendMsg(cnr, msg, mp1, mp2)); }

    char* dup(const char* s)
    {
        char* d = strdup(s);
        strings.push_back(d);
        return d;
    }
    // A person as the program makes its nodes and rows: allocated, filled, then inserted.
    Person* person(const char* name, Person* parent = nullptr, PRECORDCORE order = RECORD_END(),
                   CDATE date = CDATE{15, 3, 1993}, const char* city = "Bern")
    {
        auto* p = static_cast<Person*>(sendP(CM_ALLOCRECORD, MPFROMLONG(kPersonExtra), MPFROMSHORT(1)));
        EXPECT_NE(p, nullptr);
        // The tree's name and the name column start out as one string. An edit reallocates through
        // one of the two slots, so a test must afterwards read the slot it edited: rc.pszTree in
        // the tree, name in the detail view.
        p->rc.pszTree = p->name = ownedHeap(name);
        p->city = ownedHeap(city);
        p->mark = ownedHeap(" ");
        p->date = date;
        p->rc.flRecordAttr = CRA_DROPONABLE;
        // order is RECORD_FIRST, RECORD_END or the record to insert behind; a null parent means
        // the top level.
        RECORDINSERT ri{sizeof ri, order, parent ? &parent->rc : nullptr, TRUE, CMA_TOP, 1};
        // The answer is a count of records, so 0 means that the insertion was refused.
        EXPECT_NE(send(CM_INSERTRECORD, &p->rc, &ri), 0u);
        return p;
    }
    // Heap strings the owner reallocates: tracked by value, freed at the end (the records
    // may be gone by then).
    char* ownedHeap(const char* s)
    {
        char* d = strdup(s);
        // Kept by address, so control() can swap the entry when a reallocation moves the string.
        heap.insert(d);
        return d;
    }
    // A tracked string replaced by a new one, as an owner that changes a field does.
    void replaceOwned(char*& slot, const char* s)
    {
        // Forgotten before it is freed, or TearDown would free it a second time. The container is
        // not told; a test that wants the change shown sends CM_INVALIDATERECORD.
        heap.erase(slot);
        std::free(slot);
        slot = ownedHeap(s);
    }
    void setMark(Person* p, const char* s) { replaceOwned(p->mark, s); }

    // Columns: name (editable, title editable), city (title read-only), date, mark (read only).
    void makeColumns(bool split = true)
    {
        // The four columns come back as one chain, linked through pNextFieldInfo.
        auto* f = static_cast<FIELDINFO*>(sendP(CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(4)));
        ASSERT_NE(f, nullptr);
        name = f;
        city = f->pNextFieldInfo;
        date = city->pNextFieldInfo;
        mark = date->pNextFieldInfo;
        setColumn(name, "Name\nof person", offsetof(Person, name), CFA_STRING | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_TOP, 0);
        setColumn(city, "City", offsetof(Person, city), CFA_STRING | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_TOP,
                  CFA_FITITLEREADONLY);
        setColumn(date, "Date", offsetof(Person, date), CFA_DATE | CFA_HORZSEPARATOR | CFA_TOP, CFA_FITITLEREADONLY);
        setColumn(mark, "?", offsetof(Person, mark), CFA_STRING | CFA_FIREADONLY | CFA_SEPARATOR, CFA_FITITLEREADONLY);
        FIELDINFOINSERT fii{sizeof fii, FIELD_FIRST(), TRUE, 4};
        // The answer is the number of columns the container now has.
        ASSERT_EQ(send(CM_INSERTDETAILFIELDINFO, name, &fii), 4u);
        // Name and city go left of the bar at 150, date and mark right of it. This has to follow
        // the insertion, since the last left column must be one the container already holds.
        if (split) {
            CNRINFO ci{};
            ci.pFieldInfoLast = city;
            ci.xVertSplitbar = 150;
            ASSERT_TRUE(send(CM_SETCNRINFO, &ci, MPFROMLONG(CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR)));
        }
        pmtest::processEvents();
    }
    void setColumn(FIELDINFO* f, const char* title, ULONG off, ULONG flData, ULONG flTitle)
    {
        f->pTitleData = strdup(title);
        // Call this once for each column: one listed twice would have its title freed twice.
        titled.push_back(f);
        f->offStruct = off;
        f->flData = flData;
        f->flTitle = flTitle;
    }

    std::vector<USHORT> codes() const
    {
        std::vector<USHORT> c;
        for (const Note& n : notes)
            c.push_back(n.code);
        return c;
    }
    std::vector<Note> notesOf(USHORT code) const
    {
        std::vector<Note> out;
        for (const Note& n : notes)
            if (n.code == code)
                out.push_back(n);
        return out;
    }

    // Clicks the middle of a record's cell (its name in the tree), as the mouse would.
    void clickRecord(Person* p, int column = 0, int button = 1, ULONG keys = pmtest::KC_NONE, bool dbl = false)
    {
        pm::ContainerWidget* w = widget();
        QAbstractItemView* view = w->treeView();
        // Both panes share one model and hide each other's columns, so a column hidden on the left
        // is found on the right.
        if (w->model()->detail())
            view = w->leftPane()->isColumnHidden(column) ? w->rightPane() : w->leftPane();
        QModelIndex i = w->model()->indexOf(pm::RecordStore::nodeOf(&p->rc), column);
        ASSERT_TRUE(i.isValid());
        QRect r = view->visualRect(i);
        QPoint at = view->viewport()->mapTo(w, r.center());
        // A tree item can be much wider than its name, so the click stays near its start: 22
        // pixels in for a width of 300, 15 for a width of 30.
        if (!w->model()->detail())
            at = view->viewport()->mapTo(w, QPoint(r.left() + std::min(22, r.width() / 2), r.center().y()));
        // Presentation Manager counts y from the bottom edge: in a container 300 high, Qt's 40
        // becomes 260.
        pmtest::click(cnr, at.x(), w->height() - at.y(), button, keys, dbl);
    }
    void clickAt(QWidget* target, QPoint local, int button = 1, ULONG keys = pmtest::KC_NONE, bool dbl = false)
    {
        pm::ContainerWidget* w = widget();
        QPoint at = target->mapTo(w, local);
        pmtest::click(cnr, at.x(), w->height() - at.y(), button, keys, dbl);
    }
    QString editorText() const
    {
        // With no editor open both casts fail and the result is empty, the same as for an editor
        // without text; check editor() to tell them apart.
        QWidget* e = widget()->editor();
        if (auto* l = dynamic_cast<QLineEdit*>(e))
            return l->text();
        if (auto* p = dynamic_cast<QPlainTextEdit*>(e))
            return p->toPlainText();
        return QString();
    }

    static MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
    {
        // The first parameter holds the sender's window identity in its low word and the
        // notification code in its high word. Everything else, and anything that arrives while no
        // test is running, gets the default handling.
        if (msg == WM_CONTROL && current && SHORT1FROMMP(mp1) == 259)
            return current->control(SHORT2FROMMP(mp1), mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    MRESULT control(USHORT code, MPARAM mp2)
    {
        Note n;
        n.code = code;
        ULONG answer = TRUE;
        switch (code) {
        case CN_ENTER: {
            auto* e = static_cast<NOTIFYRECORDENTER*>(mp2);
            n.record = e->pRecord;
            n.fKey = e->fKey;
            break;
        }
        case CN_CONTEXTMENU:
            n.record = static_cast<PRECORDCORE>(PVOIDFROMMP(mp2));
            // Asked for while the notification is being handled, because the pointer may be
            // somewhere else once it returns.
            WinQueryPointerPos(HWND_DESKTOP, &n.pointer);
            answer = 0;
            break;
        case CN_EMPHASIS: {
            auto* e = static_cast<NOTIFYRECORDEMPHASIS*>(mp2);
            n.record = e->pRecord;
            n.mask = e->fEmphasisMask;
            answer = 0;
            break;
        }
        case CN_BEGINEDIT:
        case CN_ENDEDIT:
        case CN_REALLOCPSZ: {
            auto* d = static_cast<CNREDITDATA*>(mp2);
            n.record = d->pRecord;
            n.field = d->pFieldInfo;
            n.cbText = d->cbText;
            n.id = d->id;
            n.textSlotSet = d->ppszText != nullptr;
            if (d->ppszText && *d->ppszText)
                n.text = *d->ppszText;
            if (code == CN_REALLOCPSZ) {
                // A test sets reallocAnswer to FALSE to play an owner that refuses the room; the
                // string then stays as it is.
                answer = reallocAnswer;
                if (answer && d->ppszText) {
                    // A cell's string is ours to track; a column title is freed from its column.
                    const bool cell = heap.erase(*d->ppszText) != 0;
                    *d->ppszText = static_cast<PSZ>(std::realloc(*d->ppszText, d->cbText));
                    if (cell)
                        heap.insert(*d->ppszText);
                }
            }
            break;
        }
        case CN_INITDRAG: {
            auto* d = static_cast<CNRDRAGINIT*>(mp2);
            n.record = d->pRecord;
            n.pointer = d->pt;
            answer = 0;
            break;
        }
        case CN_DRAGOVER:
        case CN_DRAGLEAVE:
        case CN_DROP: {
            auto* d = static_cast<CNRDRAGINFO*>(mp2);
            n.record = d->pRecord;
            n.place = d->place;
            if (d->pDragInfo) {
                n.pointer = d->pDragInfo->pt;
                n.operation = d->pDragInfo->operation;
            }
            answer = code == CN_DRAGLEAVE ? 0 : LONGFROMMR(dragAnswer(code, *d));
            break;
        }
        default:
            // The remaining notifications, such as expand, collapse and help, are taken to carry
            // the record itself.
            n.record = static_cast<PRECORDCORE>(mp2);
            answer = 0;
            break;
        }
        // Noted before the hook runs, so notifications caused by the hook follow this one in the
        // list. The hook gets the local copy, which stays valid when the vector grows.
        notes.push_back(n);
        if (onNote)
            onNote(n);
        return MRFROMLONG(answer);
    }

    HWND owner = NULLHANDLE;
    HWND cnr = NULLHANDLE;
    std::vector<Note> notes;
    ULONG reallocAnswer = TRUE;
    std::function<void(const Note&)> onNote;
    // The owner's answer to CN_DRAGOVER and CN_DROP: by default it takes every drag, as asked.
    std::function<MRESULT(USHORT code, const CNRDRAGINFO&)> dragAnswer = [](USHORT code, const CNRDRAGINFO& d) {
        // A drop is answered with the operation alone, a drag over the container with DOR_DROP and
        // the operation.
        return code == CN_DROP ? MRFROMSHORT(d.pDragInfo->operation) : MRFROM2SHORT(DOR_DROP, d.pDragInfo->operation);
    };
    std::vector<char*> strings;
    std::set<char*> heap;
    std::vector<FIELDINFO*> titled;
    FIELDINFO* name = nullptr;
    FIELDINFO* city = nullptr;
    FIELDINFO* date = nullptr;
    FIELDINFO* mark = nullptr;
};

}  // namespace cnrtest
