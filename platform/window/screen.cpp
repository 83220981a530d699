// Every top-level window opens inside the screen's available area.
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "window/window_core.h"

namespace pm {

namespace {

// No window of ours opens larger than the screen's available area, or partly off it: at a
// large scale factor a window's usual size would put its buttons out of reach.
class ScreenFit : public QObject {
protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !obj->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        if (!w->isWindow() || (w->windowType() & Qt::Popup) == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        fitToScreen(w);
        return false;
    }
};

}  // namespace

void fitToScreen(QWidget* w)
{
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = w->frameGeometry();
    QRect inner = w->geometry();
    const int extraW = std::max(0, frame.width() - inner.width());
    const int extraH = std::max(0, frame.height() - inner.height());
    const int maxW = std::max(1, area.width() - extraW);
    const int maxH = std::max(1, area.height() - extraH);
    if (inner.width() > maxW || inner.height() > maxH) {
        // What the layout needs at least gives way too: the window scrolls nothing itself,
        // but a window wider than the screen is worse.
        w->setMinimumSize(std::min(w->minimumWidth(), maxW), std::min(w->minimumHeight(), maxH));
        w->resize(std::min(inner.width(), maxW), std::min(inner.height(), maxH));
    }
    frame = w->frameGeometry();
    QPoint to = frame.topLeft();
    if (frame.right() > area.right())
        to.setX(area.right() - frame.width() + 1);
    if (frame.bottom() > area.bottom())
        to.setY(area.bottom() - frame.height() + 1);
    to.setX(std::max(to.x(), area.left()));
    to.setY(std::max(to.y(), area.top()));
    if (to != frame.topLeft())
        w->move(to);
}

void installScreenFit()
{
    static ScreenFit* filter = nullptr;
    if (!filter && qApp) {
        filter = new ScreenFit;
        qApp->installEventFilter(filter);
    }
}

}  // namespace pm
