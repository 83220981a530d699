// Entry fields: one line of text. The window system stores the window text; the field keeps
// its widget and that text equal both ways, in bytes.
#include <QLineEdit>
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "controls/dialog_impl.h"
#include "text/text_codec.h"
#include "window/window_impl.h"

namespace pm {

namespace {

constexpr int kMarginX = 3;
constexpr int kMarginY = 4;

struct FieldState {
    size_t limit = 0;  // bytes; 0 means none
    int updating = 0;  // the widget is being set from the window text
};

std::unordered_map<HWND, FieldState>& fields()
{
    static std::unordered_map<HWND, FieldState> map;
    return map;
}

QLineEdit* editOf(HWND hwnd)
{
    return qobject_cast<QLineEdit*>(widgetOf(hwnd));
}

// Window text to widget.
void showText(HWND hwnd)
{
    Window* w = window(hwnd);
    QLineEdit* edit = editOf(hwnd);
    if (!w || !edit)
        return;
    FieldState& st = fields()[hwnd];
    if (st.limit)
        cutToLimit(w->text, st.limit);
    ++st.updating;
    edit->setText(decodeBytes(w->text.data(), w->text.size()));
    edit->setCursorPosition(0);
    --fields()[hwnd].updating;
}

// Widget to window text, after the user edited it.
void takeText(HWND hwnd, const QString& text)
{
    Window* w = window(hwnd);
    QLineEdit* edit = editOf(hwnd);
    if (!w || !edit || fields()[hwnd].updating)
        return;
    std::string bytes = encodeAs(text, w->text);
    size_t limit = fields()[hwnd].limit;
    if (limit && bytes.size() > limit) {
        // Refuse what does not fit: the text stays as it was, the cursor where it was.
        QString before = decodeBytes(w->text.data(), w->text.size());
        int cursor = edit->cursorPosition() - static_cast<int>(text.size() - before.size());
        showText(hwnd);
        edit->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(before.size())));
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return;
    }
    w->text = std::move(bytes);
    notifyOwner(hwnd, EN_CHANGE, MPFROMHWND(hwnd));
}

QWidget* createEntryField(HWND hwnd, QWidget* parentArea, const CREATESTRUCT& cs)
{
    auto* edit = new QLineEdit(parentArea);
    edit->setMaxLength(INT_MAX);
    if (cs.flStyle & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (cs.flStyle & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setReadOnly((cs.flStyle & ES_READONLY) != 0);
    if (cs.flStyle & ES_UNREADABLE)
        edit->setEchoMode(QLineEdit::Password);
    // The margin lies around the given rectangle, which is the text's own height.
    if (cs.flStyle & ES_MARGIN) {
        edit->setFrame(true);
        growRect(hwnd, 0, edit->minimumSizeHint().height(), kMarginX, kMarginY);
    } else {
        edit->setFrame(false);
    }
    edit->setFocusPolicy(Qt::StrongFocus);
    markTextEditor(edit);
    installDialogKeys(edit);
    fields()[hwnd] = FieldState{};
    QObject::connect(edit, &QLineEdit::textEdited, edit, [hwnd](const QString& t) { takeText(hwnd, t); });
    return edit;
}

MRESULT EXPENTRY_entryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        showText(hwnd);
        return MRFROMLONG(FALSE);
    case WM_SETWINDOWPARAMS:
        showText(hwnd);
        return MRFROMLONG(TRUE);
    case EM_SETTEXTLIMIT: {
        size_t limit = SHORT1FROMMP(mp1);
        fields()[hwnd].limit = limit;
        if (Window* w = window(hwnd); w && limit && w->text.size() > limit)
            showText(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_DESTROY:
        fields().erase(hwnd);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerEntryFieldClass()
{
    registerBuiltinClass(WC_ENTRYFIELD, EXPENTRY_entryFieldProc, 4, createEntryField);
}

}  // namespace pm
