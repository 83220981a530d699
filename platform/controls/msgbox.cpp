// Message boxes and the alarm.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "controls/dialog_impl.h"
#include "platform/pmtest.h"
#include "text/text_codec.h"
#include "window/window_impl.h"

namespace pm {

int& alarms()
{
    static int count = 0;
    return count;
}

namespace {

// Answers only with its own buttons: Escape is Cancel where there is one, OK in an OK-only
// box, and nothing in a Yes/No box (a silent No would drop changes) unless its default No
// is the safe answer.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    ULONG buttons = MB_OK;
    bool escapeIsNo = false;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) {
            if (buttons == MB_YESNO && !escapeIsNo) {
                e->accept();
                return;
            }
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (buttons == MB_YESNO && !escapeIsNo) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

}  // namespace

}  // namespace pm

using namespace pm;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG, ULONG flStyle)
{
    std::string text = pszText ? pszText : "";
    std::string title = pszCaption ? pszCaption : "";
    bool answered = false;
    ULONG answer = askResponder(static_cast<int>(pmtest::ModalEvent::Kind::MessageBox), NULLHANDLE, hwndOwner, title,
                                text, flStyle, nullptr, &answered);
    if (answered)
        return answer;

    QWidget* parent = widgetOf(hwndOwner);
    if (!parent)
        parent = widgetOf(hwndParent);
    // On the heap: posted messages run inside exec(), and one of them may destroy the owner
    // and with it the box.
    QPointer<MessageBox> guard = new MessageBox(parent ? parent->window() : nullptr);
    MessageBox& box = *guard;
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(decodeBytes(title.data(), title.size()));
    setDialogFrame(&box, true);
    box.setText(decodeBytes(text.data(), text.size()));
    switch (flStyle & 0x00F0) {
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }
    ULONG kind = flStyle & 0x000F;
    box.buttons = kind;
    switch (kind) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        if (flStyle & MB_DEFBUTTON2) {
            box.escapeIsNo = true;
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
        } else {
            box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
        }
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    int r = box.exec();
    if (!guard)
        return (flStyle & 0x000F) == MB_OK ? MBID_OK : MBID_CANCEL;
    delete guard.data();
    switch (r) {
    case QMessageBox::Yes:
        return MBID_YES;
    case QMessageBox::No:
        return MBID_NO;
    case QMessageBox::Cancel:
        return MBID_CANCEL;
    case QMessageBox::Ok:
        return MBID_OK;
    default:
        if (box.escapeIsNo)
            return MBID_NO;
        return kind == MB_OK ? MBID_OK : MBID_CANCEL;
    }
}

BOOL WinAlarm(HWND, ULONG)
{
    ++alarms();
    QApplication::beep();
    return TRUE;
}
