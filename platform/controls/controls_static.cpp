// Static controls: text, group box and icon. They show their window text and take no focus.
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <cstdlib>

#include "controls/dialog_impl.h"
#include "platform/pmres.h"
#include "text/text_codec.h"
#include "window/window_impl.h"

namespace pm {

namespace {

// When flags are combined, centring wins over right and bottom, and left and top are the fallback.
// DT_CENTER | DT_BOTTOM gives AlignHCenter | AlignBottom.
Qt::Alignment staticAlignment(ULONG style)
{
    Qt::Alignment a;
    if (style & DT_CENTER)
        a |= Qt::AlignHCenter;
    else if (style & DT_RIGHT)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    if (style & DT_VCENTER)
        a |= Qt::AlignVCenter;
    else if (style & DT_BOTTOM)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

// "#256" names icon resource 256.
QPixmap iconPixmap(const std::string& text)
{
    if (text.size() < 2 || text[0] != '#')
        return QPixmap();
    char* end = nullptr;
    unsigned long id = std::strtoul(text.c_str() + 1, &end, 10);
    // Whatever is left after the digits spoils the name: "#12a" stops at the "a" and gives a null
    // pixmap, as does "#65536", which is past the 16-bit range of ids.
    if (!end || *end || id > 0xFFFF)
        return QPixmap();
    const char* const* xpm = PmFindIconResource(static_cast<ULONG>(id));
    return xpm ? QPixmap(xpm) : QPixmap();
}

// The kind is read from the window's style, as createStatic read it from the creation flags. If
// the two differ, the cast gives null and the widget stays as it was.
void showText(HWND hwnd)
{
    Window* w = window(hwnd);
    if (!w || !w->widget)
        return;
    QString text = decodeBytes(w->text.data(), w->text.size());
    switch (w->style & SS_KINDMASK) {
    case SS_GROUPBOX:
        if (auto* box = qobject_cast<QGroupBox*>(w->widget.data()))
            box->setTitle(text);
        break;
    case SS_ICON:
        if (auto* label = qobject_cast<QLabel*>(w->widget.data()))
            label->setPixmap(iconPixmap(w->text));
        break;
    default:
        if (auto* label = qobject_cast<QLabel*>(w->widget.data()))
            label->setText(text);
        break;
    }
}

QWidget* createStatic(HWND hwnd, QWidget* parentArea, const CREATESTRUCT& cs)
{
    QWidget* made;
    ULONG kind = cs.flStyle & SS_KINDMASK;
    if (kind == SS_GROUPBOX) {
        made = new QGroupBox(parentArea);
    } else {
        auto* label = new QLabel(parentArea);
        // Left to itself, QLabel guesses whether a text is rich text, and a window text with tags
        // in it would be shown formatted.
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(0, 0, 0, 0);
        if (kind == SS_ICON) {
            label->setAlignment(Qt::AlignCenter);
            // An icon keeps its own size: the rectangle grows around it when smaller.
            QPixmap pm = iconPixmap(cs.pszText ? cs.pszText : "");
            // An icon of 32 by 32 in a rectangle of 20 by 20 widens it to 32 and moves its corner
            // by 6 each way. An unknown icon leaves the rectangle as given.
            if (!pm.isNull())
                growRect(hwnd, pm.width(), pm.height(), 0, 0);
        } else {
            label->setAlignment(staticAlignment(cs.flStyle));
            label->setWordWrap((cs.flStyle & DT_WORDBREAK) != 0);
        }
        made = label;
    }
    made->setFocusPolicy(Qt::NoFocus);
    return made;
}

MRESULT EXPENTRY_staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
    case WM_SETWINDOWPARAMS:
        showText(hwnd);
        return msg == WM_CREATE ? MRFROMLONG(FALSE) : MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerStaticClass()
{
    registerBuiltinClass(WC_STATIC, EXPENTRY_staticProc, 4, createStatic);
}

}  // namespace pm
