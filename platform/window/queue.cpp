// The message queue: sending and posting, and the queue served from Qt's event loop.
#include <QCoreApplication>
#include <QEvent>
#include <deque>

#include "window/window_core.h"

namespace pm {

namespace {

struct Queue {
    std::deque<QMSG> messages;
    bool drainScheduled = false;
    int procedureDepth = 0;
};

Queue& queue()
{
    static Queue q;
    return q;
}

// The one object that serves the queue from inside Qt's event loop, so that nested loops
// of Qt's own dialogs keep posted messages flowing.
class QueueServer : public QObject {
public:
    static constexpr QEvent::Type kDrain = static_cast<QEvent::Type>(QEvent::User + 1);
    bool event(QEvent* e) override
    {
        if (e->type() == kDrain) {
            queue().drainScheduled = false;
            dispatchPosted();
            return true;
        }
        return QObject::event(e);
    }
};

QueueServer* queueServer()
{
    static QueueServer* server = new QueueServer;
    return server;
}

void scheduleDrain()
{
    Queue& s = queue();
    if (s.drainScheduled || !QCoreApplication::instance())
        return;
    s.drainScheduled = true;
    QCoreApplication::postEvent(queueServer(), new QEvent(QueueServer::kDrain));
}


}  // namespace

bool inProcedure()
{
    return queue().procedureDepth > 0;
}

void dispatchPosted()
{
    Queue& s = queue();
    while (!s.messages.empty() && s.messages.front().msg != WM_QUIT) {
        QMSG m = s.messages.front();
        s.messages.pop_front();
        WinDispatchMsg(0, &m);
    }
}

void runModalLoop(const bool* done)
{
    while (!*done) {
        dispatchPosted();
        if (*done)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}

bool hasPostedQuit()
{
    for (const QMSG& m : queue().messages)
        if (m.msg == WM_QUIT)
            return true;
    return false;
}

size_t postedCount()
{
    return queue().messages.size();
}

void discardQueue()
{
    queue().messages.clear();
}

MRESULT notifyOwner(HWND control, USHORT code, MPARAM mp2)
{
    Window* w = window(control);
    if (!w)
        return nullptr;
    return WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(w->id), code), mp2);
}

}  // namespace pm

using namespace pm;

HMQ WinCreateMsgQueue(HAB, LONG)
{
    return 1;
}

BOOL WinDestroyMsgQueue(HMQ)
{
    queue().messages.clear();
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = window(hwnd);
    if (!w || hwnd == HWND_DESKTOP || !w->proc)
        return nullptr;
    struct Depth {
        Depth() { ++queue().procedureDepth; }
        ~Depth() { --queue().procedureDepth; }
    } depth;
    return w->proc(hwnd, msg, mp1, mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_QUIT && !window(hwnd))
        return FALSE;
    QMSG m{hwnd, msg, mp1, mp2, 0, {0, 0}, 0};
    queue().messages.push_back(m);
    scheduleDrain();
    return TRUE;
}

BOOL WinGetMsg(HAB, QMSG* pqmsg, HWND, ULONG, ULONG)
{
    Queue& s = queue();
    for (;;) {
        // Qt deletes the widgets of destroyed windows only on the way back to an event loop,
        // which this loop is not; between two messages nothing of ours is on the stack.
        if (!inProcedure())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!s.messages.empty()) {
            QMSG m = s.messages.front();
            s.messages.pop_front();
            if (pqmsg)
                *pqmsg = m;
            return m.msg != WM_QUIT;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}

MRESULT WinDispatchMsg(HAB, const QMSG* pqmsg)
{
    if (!pqmsg)
        return nullptr;
    return WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}
