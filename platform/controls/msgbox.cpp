// Message boxes and the alarm.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstring>
#include <utility>
#include <vector>

#include "controls/dialog_impl.h"
#include "platform/pmtest.h"
#include "text/text_codec.h"
#include "text/translation.h"
#include "window/window_impl.h"

namespace pm {

// Shows modal message boxes through Qt, turns the button pressed into the caller's result code,
// and sounds and counts alarms. Both box functions translate their texts first and offer the
// request to a responder; only when that leaves it unanswered do they build a box, run it and map
// the click. The box can be destroyed while it runs, so each function holds it through a guarded
// pointer and tests that after the loop returns. The alarm count is one shared static handed out
// by reference, so a caller can read or reset it.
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
    // The key and close handlers read both fields while the box runs, so they must be set before
    // exec().
    ULONG buttons = MB_OK;
    bool escapeIsNo = false;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Leaving the escape button unset is not enough: Qt then picks a lone No button by itself.
        // The key has to be swallowed before the base class sees it.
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
        // Closing from the title bar follows the same rule as Escape; ignoring the event keeps the
        // box open.
        if (buttons == MB_YESNO && !escapeIsNo) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

QMessageBox::Icon iconOf(ULONG flStyle)
{
    // Only bits 4 to 7 choose the icon, so button and default flags in the same word don't disturb
    // the match.
    switch (flStyle & 0x00F0) {
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

}  // namespace

}  // namespace pm

using namespace pm;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG, ULONG flStyle)
{
    std::string text = pm::translatedText(pszText);
    std::string title = pm::translatedText(pszCaption);
    bool answered = false;
    ULONG answer = askResponder(static_cast<int>(pmtest::ModalEvent::Kind::MessageBox), NULLHANDLE, hwndOwner, title,
                                text, flStyle, nullptr, &answered);
    // The flag, not the value, tells whether there was an answer, so any code can be returned. No
    // widget exists yet at this point.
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
    box.setIcon(iconOf(flStyle));
    // The low four bits choose the button set; a value without a case below gets a single OK
    // button.
    ULONG kind = flStyle & 0x000F;
    box.buttons = kind;
    switch (kind) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // With No as the default, Escape may answer No: the flag lets the handlers pass the event
        // on, and the base class then presses the escape button set here.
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
    // A null guard means the box was destroyed during exec(), so the result comes from the style
    // alone: OK for an OK-only box, otherwise Cancel.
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

ULONG WinMessageBox2(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG, const MB2INFO* info)
{
    // Without at least one button there is nothing to answer with, so this fails before the
    // responder is asked.
    if (!info || !info->buttons || info->cButtons == 0)
        return MBID_ERROR;
    std::string text = pm::translatedText(pszText);
    std::string title = pm::translatedText(pszCaption);
    bool answered = false;
    ULONG answer = askResponder(static_cast<int>(pmtest::ModalEvent::Kind::MessageBox), NULLHANDLE, hwndOwner, title,
                                text, info->flStyle, const_cast<MB2INFO*>(info), &answered);
    if (answered)
        return answer;

    QWidget* parent = widgetOf(hwndOwner);
    if (!parent)
        parent = widgetOf(hwndParent);
    QPointer<QMessageBox> guard = new QMessageBox(parent ? parent->window() : nullptr);
    QMessageBox& box = *guard;
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(decodeBytes(title.data(), title.size()));
    box.setText(decodeBytes(text.data(), text.size()));
    box.setIcon(iconOf(info->flStyle));
    // Pairs each button with the caller's id, because exec() returns no usable id for custom
    // buttons.
    std::vector<std::pair<QAbstractButton*, ULONG>> buttons;
    for (ULONG i = 0; i < info->cButtons; ++i) {
        const std::string label = pm::translatedText(info->buttons[i].pszText);
        QString shown = decodeBytes(label.data(), label.size());
        // Literal ampersands must be doubled before the tilde becomes one, or the mnemonic would
        // be doubled too: "~Cut & Paste" becomes "&Cut && Paste".
        shown.replace(u'&', QStringLiteral("&&")).replace(u'~', u'&');
        // One role for all keeps them in the given order on every style.
        QPushButton* b = box.addButton(shown, QMessageBox::ActionRole);
        buttons.emplace_back(b, info->buttons[i].idButton);
        // If several buttons share the default or escape id, the last one wins.
        if (info->buttons[i].idButton == info->idDefault)
            box.setDefaultButton(b);
        if (info->buttons[i].idButton == info->idEscape)
            box.setEscapeButton(b);
    }
    box.exec();
    if (!guard)
        return info->idEscape;
    // Fetched while the box still exists; afterwards the pointers are only compared, not followed.
    QAbstractButton* clicked = box.clickedButton();
    delete guard.data();
    for (const auto& [b, id] : buttons)
        if (b == clicked)
            return id;
    return info->idEscape;
}

BOOL WinAlarm(HWND, ULONG)
{
    ++alarms();
    QApplication::beep();
    return TRUE;
}
