// Numeric spin buttons: a field with its own arrows. Every change made by the user (arrows,
// keys, typing) sends WM_CONTROL (id, SPBN_CHANGE) to the owner; changes made by messages
// do not. Typing never passes the upper limit: a number past it becomes the limit.
#include <QLineEdit>
#include <QSpinBox>
#include <climits>
#include <unordered_map>

#include "controls/dialog_impl.h"
#include "text/text_codec.h"
#include "window/window_impl.h"

namespace pm {

namespace {

class SpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    using QSpinBox::lineEdit;
    using QSpinBox::textFromValue;

protected:
    // A number typed past the upper limit stops at the limit, with a beep. Refusing the key
    // instead kept the digits typed before it, so "31" in a field that ends at 28 read 3.
    QValidator::State validate(QString& input, int& pos) const override
    {
        const QValidator::State state = QSpinBox::validate(input, pos);
        if (state != QValidator::Invalid)
            return state;
        bool ok = false;
        const long long typed = input.trimmed().toLongLong(&ok);
        if (!ok || typed <= maximum())
            return state;
        input = textFromValue(maximum());
        pos = static_cast<int>(input.size());
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return QValidator::Acceptable;
    }
};

struct SpinState {
    int updating = 0;  // set by a message, not by the user
    QString lastText;  // as last seen: arrows and typing report the same change twice
};

std::unordered_map<HWND, SpinState>& spins()
{
    static std::unordered_map<HWND, SpinState> map;
    return map;
}

SpinBox* spinOf(HWND hwnd)
{
    return dynamic_cast<SpinBox*>(widgetOf(hwnd));
}

class Updating {
public:
    explicit Updating(HWND hwnd) : hwnd_(hwnd) { ++spins()[hwnd_].updating; }
    ~Updating()
    {
        auto it = spins().find(hwnd_);
        if (it != spins().end())
            --it->second.updating;
    }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    HWND hwnd_;
};

// Arrows and keys change the value, typing changes the text (also to texts that are no
// value yet): both end here, once per change.
void changed(HWND hwnd)
{
    Window* w = window(hwnd);
    SpinBox* spin = spinOf(hwnd);
    auto it = spins().find(hwnd);
    if (!w || !spin || it == spins().end())
        return;
    QString text = spin->lineEdit()->text();
    if (text == it->second.lastText)
        return;
    it->second.lastText = text;
    w->text = encodeText(text);
    if (!it->second.updating)
        notifyOwner(hwnd, SPBN_CHANGE, MPFROMHWND(hwnd));
}

// The typed text as a value, when it is a number inside the limits.
bool typedValue(SpinBox* spin, LONG* value)
{
    bool ok = false;
    long long v = spin->lineEdit()->text().trimmed().toLongLong(&ok);
    if (!ok || v < spin->minimum() || v > spin->maximum())
        return false;
    *value = static_cast<LONG>(v);
    return true;
}

QWidget* createSpinButton(HWND hwnd, QWidget* parentArea, const CREATESTRUCT& cs)
{
    auto* spin = new SpinBox(parentArea);
    spins()[hwnd] = SpinState{};
    {
        Updating quiet(hwnd);
        spin->setRange(INT_MIN, INT_MAX);
        spin->setValue(0);
    }
    if (cs.flStyle & SPBS_JUSTCENTER)
        spin->setAlignment(Qt::AlignCenter);
    else if (cs.flStyle & SPBS_JUSTRIGHT)
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spin->setReadOnly((cs.flStyle & SPBS_READONLY) != 0);
    if (!(cs.flStyle & SPBS_MASTER))
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setKeyboardTracking(true);
    spin->setFocusPolicy(Qt::StrongFocus);
    growRect(hwnd, 0, spin->minimumSizeHint().height(), 0, 0);
    markTextEditor(spin);
    markTextEditor(spin->lineEdit());
    installDialogKeys(spin);
    installDialogKeys(spin->lineEdit());
    QObject::connect(spin, &QSpinBox::textChanged, spin, [hwnd] { changed(hwnd); });
    QObject::connect(spin->lineEdit(), &QLineEdit::textEdited, spin, [hwnd] { changed(hwnd); });
    return spin;
}

MRESULT EXPENTRY_spinButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    SpinBox* spin = spinOf(hwnd);
    switch (msg) {
    case WM_CREATE:
        if (spin) {
            Updating quiet(hwnd);
            changed(hwnd);
        }
        return MRFROMLONG(FALSE);
    case WM_SETWINDOWPARAMS:
        if (Window* w = window(hwnd); w && spin) {
            Updating quiet(hwnd);
            spin->lineEdit()->setText(decodeBytes(w->text.data(), w->text.size()));
            changed(hwnd);
        }
        return MRFROMLONG(TRUE);
    case SPBM_SETLIMITS: {
        LONG upper = static_cast<LONG>(LONGFROMMP(mp1));
        LONG lower = static_cast<LONG>(LONGFROMMP(mp2));
        if (!spin || lower > upper)
            return MRFROMLONG(FALSE);
        Updating quiet(hwnd);
        spin->setRange(lower, upper);  // keeps the value inside
        changed(hwnd);
        return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYLIMITS:
        if (!spin)
            return MRFROMLONG(FALSE);
        if (auto* upper = static_cast<LONG*>(PVOIDFROMMP(mp1)))
            *upper = spin->maximum();
        if (auto* lower = static_cast<LONG*>(PVOIDFROMMP(mp2)))
            *lower = spin->minimum();
        return MRFROMLONG(TRUE);
    case SPBM_SETCURRENTVALUE: {
        LONG value = static_cast<LONG>(LONGFROMMP(mp1));
        if (!spin || value < spin->minimum() || value > spin->maximum())
            return MRFROMLONG(FALSE);
        Updating quiet(hwnd);
        spin->setValue(value);
        // The same value leaves a half-typed text in place: show the value.
        if (spin->lineEdit()->text() != spin->textFromValue(value))
            spin->lineEdit()->setText(spin->textFromValue(value));
        changed(hwnd);
        return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYVALUE: {
        if (!spin)
            return MRFROMLONG(FALSE);
        USHORT how = SHORT2FROMMP(mp2);
        LONG value = spin->value();
        bool valid = typedValue(spin, &value);
        if (how != SPBQ_DONOTUPDATE) {
            Updating quiet(hwnd);
            if (valid)
                spin->setValue(value);
            else if (how == SPBQ_ALWAYSUPDATE)
                spin->lineEdit()->setText(spin->textFromValue(spin->value()));
            changed(hwnd);
        }
        if (!valid)
            value = spin->value();
        if (auto* out = static_cast<LONG*>(PVOIDFROMMP(mp1)))
            *out = value;
        return MRFROMLONG(valid ? TRUE : FALSE);
    }
    case WM_DESTROY:
        spins().erase(hwnd);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerSpinButtonClass()
{
    registerBuiltinClass(WC_SPINBUTTON, EXPENTRY_spinButtonProc, 4, createSpinButton);
}

}  // namespace pm
