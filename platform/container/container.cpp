// The WC_CONTAINER window class: its procedure unpacks each CM_ message for the
// container window it was sent to.
#include <cstring>

#include "container/container_widget.h"
#include "platform/pmcnr.h"
#include "window/accessibility.h"
#include "window/window_impl.h"

namespace pm {

namespace {

// Finds the widget through the window handle on each call and unpacks the message's two parameters
// for one of its methods, whose result goes straight back to the sender. Without a widget for the
// handle, CM_ messages too fall through to the default procedure.
MRESULT containerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    ContainerWidget* c = ContainerWidget::find(hwnd);
    if (!c)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case CM_ALLOCRECORD:
        return MRFROMP(c->allocRecord(LONGFROMMP(mp1), SHORT1FROMMP(mp2)));
    case CM_INSERTRECORD:
        return MRFROMLONG(c->insertRecord(static_cast<PRECORDCORE>(mp1), static_cast<const RECORDINSERT*>(mp2)));
    // Two 16-bit values share mp2, the low half first: 0x00020003 passes 3 and then 2.
    case CM_REMOVERECORD:
        return MRFROMLONG(static_cast<ULONG>(
            c->removeRecord(static_cast<PRECORDCORE*>(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2))));
    case CM_QUERYRECORD:
        return MRFROMP(c->queryRecord(static_cast<PRECORDCORE>(mp1), SHORT1FROMMP(mp2)));
    case CM_QUERYRECORDTREE:
        return MRFROMLONG(c->store().queryTree(static_cast<CNRTREEENTRY*>(mp1), LONGFROMMP(mp2)));
    case CM_EXPANDTREE:
        return MRFROMLONG(c->expandTree(static_cast<PRECORDCORE>(mp1), true));
    case CM_COLLAPSETREE:
        return MRFROMLONG(c->expandTree(static_cast<PRECORDCORE>(mp1), false));
    case CM_QUERYCNRINFO:
        return MRFROMLONG(c->queryCnrInfo(static_cast<CNRINFO*>(mp1), LONGFROMMP(mp2)));
    case CM_SETCNRINFO:
        return MRFROMLONG(c->setCnrInfo(static_cast<const CNRINFO*>(mp1), LONGFROMMP(mp2)));
    case CM_ALLOCDETAILFIELDINFO:
        return MRFROMP(c->allocFieldInfo(SHORT1FROMMP(mp1)));
    case CM_INSERTDETAILFIELDINFO:
        return MRFROMLONG(
            c->insertFieldInfo(static_cast<PFIELDINFO>(mp1), static_cast<const FIELDINFOINSERT*>(mp2)));
    case CM_QUERYDETAILFIELDINFO:
        return MRFROMP(c->queryFieldInfo(static_cast<PFIELDINFO>(mp1), SHORT1FROMMP(mp2)));
    case CM_INVALIDATEDETAILFIELDINFO:
        return MRFROMLONG(c->invalidateFieldInfo());
    case CM_QUERYRECORDEMPHASIS:
        return MRFROMP(c->queryEmphasis(static_cast<PRECORDCORE>(mp1), SHORT1FROMMP(mp2)));
    // The low half of mp2 is reduced to on or off, so any nonzero value there turns on the
    // emphasis given in the high half.
    case CM_SETRECORDEMPHASIS:
        return MRFROMLONG(c->setEmphasis(static_cast<PRECORDCORE>(mp1), SHORT1FROMMP(mp2) != 0, SHORT2FROMMP(mp2)));
    case CM_OPENEDIT:
        return MRFROMLONG(c->openEdit(static_cast<const CNREDITDATA*>(mp1)));
    case CM_CLOSEEDIT:
        return MRFROMLONG(c->closeEdit(true));
    // mp2 may be null: CnrTypedText first asks that way for the length, then again with a buffer.
    case CM_QUERYEDITTEXT:
        return MRFROMLONG(c->queryEditText(static_cast<CNREDITDATA*>(mp1), static_cast<char*>(mp2)));
    case CM_SORTRECORD:
        return MRFROMLONG(c->sortRecords(reinterpret_cast<PFNCNRSORT>(mp1), mp2));
    case CM_FREERECORD:
        return MRFROMLONG(c->freeRecords(static_cast<PRECORDCORE*>(mp1), SHORT1FROMMP(mp2)));
    case CM_INVALIDATERECORD:
        return MRFROMLONG(c->invalidateRecords(static_cast<PRECORDCORE*>(mp1), SHORT1FROMMP(mp2)));
    case CM_QUERYRECORDINFO:
        return MRFROMLONG(c->recordsInserted(static_cast<PRECORDCORE*>(mp1), SHORT1FROMMP(mp2)));
    // Breaks instead of returning, so the default procedure still gets the message after the
    // widget has handled it.
    case WM_DESTROY:
        c->destroy();
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

QWidget* makeContainer(HWND hwnd, QWidget* parentArea, const CREATESTRUCT& cs)
{
    auto* made = new ContainerWidget(hwnd, cs.flStyle, parentArea);
    nameAfterFrame(hwnd, made);
    return made;
}

}  // namespace

void registerContainerClass()
{
    registerBuiltinClass(WC_CONTAINER, containerProc, 4, makeContainer);
}

}  // namespace pm

// While this object lives, the text pointer of the field being edited points at a private copy of
// what is typed, so code reading the field sees the text before the edit is closed. Nobody may
// free that pointer or keep it past the object's life.
CnrTypedText::CnrTypedText(HWND container)
{
    CNREDITDATA where{};
    where.cb = sizeof where;
    if (!LONGFROMMR(WinSendMsg(container, CM_QUERYEDITTEXT, MPFROMP(&where), nullptr)) || !where.ppszText)
        return;
    typed_.resize(where.cbText);
    where.cbText = static_cast<ULONG>(typed_.size());
    // A length that differs from the first answer means the copy can't be relied on, and the field
    // is left alone.
    if (!LONGFROMMR(WinSendMsg(container, CM_QUERYEDITTEXT, MPFROMP(&where), MPFROMP(typed_.data()))) ||
        where.cbText != typed_.size() || !where.ppszText)
        return;
    PSZ* slot = where.ppszText;
    // A null field has no text to compare and is always switched over.
    if (*slot && std::strcmp(*slot, typed_.data()) == 0)
        return;  // nothing typed yet
    // Set only after every check has passed, because the destructor takes it as the sign that
    // there is something to put back.
    slot_ = slot;
    // Keeps the pointer, not its text, so the old string must stay allocated until the destructor
    // runs.
    saved_ = *slot;
    *slot = typed_.data();
}

CnrTypedText::~CnrTypedText()
{
    // Writes through the slot unconditionally: the memory holding the field must outlive this
    // object, and a pointer stored there meanwhile is lost.
    if (slot_)
        *slot_ = saved_;
}
