// The Qt widgets behind generic windows and frames. They turn Qt's events into messages
// and report Qt's geometry changes back to the window system (window/widget_events.h); they
// know their windows only by handle.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include "platform/pmwin.h"

class QVBoxLayout;
class QMenuBar;

namespace pm {

// The widget of a window of an application class: paints through WM_ERASEBACKGROUND and
// WM_PAINT, reports its size.
class ClientWidget : public QWidget {
public:
    ClientWidget(HWND hwnd, QWidget* parent);
    HWND hwnd() const { return hwnd_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Drags over the window become DM_DRAGOVER, DM_DRAGLEAVE and DM_DROP.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    HWND hwnd_;
};

// Child frames inside a client live in this area; it has the window colour.
class ChildFrameArea : public QMdiArea {
public:
    explicit ChildFrameArea(QWidget* parent);
    HWND activeFrame = NULLHANDLE;  // told WM_ACTIVATE last
    int quiet = 0;                  // showing a frame without activating it
};

// The inside of a frame: menu bar on top, body below (the client, or a dialog's controls).
class FrameWidget : public QWidget {
    Q_OBJECT  // the accessibility factory tells frames by class

public:
    explicit FrameWidget(HWND hwnd);
    QWidget* body() const { return body_; }
    void setClient(QWidget* client);
    void setMenuBar(QMenuBar* bar);

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    HWND hwnd_;
    QVBoxLayout* layout_;
    QWidget* body_;
};

// A frame whose parent is a client window: an independent sub-window inside it.
class FrameSubWindow : public QMdiSubWindow {
public:
    explicit FrameSubWindow(HWND hwnd);

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    HWND hwnd_;
};

}  // namespace pm
