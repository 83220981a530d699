#include "container/cell_spell.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextCharFormat>
#include <QTimer>
#include <algorithm>

#include "platform/pmspell.h"
#include "platform/pmwin.h"
#include "text/spell.h"
#include "text/spell_menu.h"

namespace pm {

CellSpelling::CellSpelling(QLineEdit* line) : QObject(line), line_(line)
{
    connect(line_, &QLineEdit::textChanged, this, [this](const QString& text) { changed(text); });
    line_->installEventFilter(this);
    spell::addEditor(this, [this] { check(); });
    check();
}

CellSpelling::~CellSpelling()
{
    spell::removeEditor(this);
}

void CellSpelling::check()
{
    text_ = line_->text();
    marks_.clear();
    if (HSPELL speller = PmSpellInEditors())
        spell::errors(speller, text_, [this](int start, int length) { marks_.push_back({start, length}); });
    show();
}

// Only the words the change touched are checked again (a cell may hold thousands); the
// marks after it move with the text.
void CellSpelling::changed(const QString& text)
{
    const QString before = text_;
    text_ = text;
    HSPELL speller = PmSpellInEditors();
    if (!speller && marks_.empty())
        return;
    const qsizetype shorter = std::min(before.size(), text.size());
    qsizetype same = 0;  // alike at the start
    while (same < shorter && before[same] == text[same])
        ++same;
    qsizetype tail = 0;  // alike at the end, after those
    while (tail < shorter - same && before[before.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    // The change, widened to the white space around it: no word crosses white space.
    qsizetype from = same, to = text.size() - tail;
    while (from > 0 && !text[from - 1].isSpace())
        --from;
    while (to < text.size() && !text[to].isSpace())
        ++to;
    const int moved = static_cast<int>(text.size() - before.size());
    const int oldTo = static_cast<int>(to) - moved;
    std::vector<Mark> marks;
    bool differ = false;
    for (const Mark& m : marks_)
        if (m.start + m.length <= from)
            marks.push_back(m);
    if (speller) {
        spell::errors(speller, text.mid(from, to - from), [&](int start, int length) {
            marks.push_back({static_cast<int>(from) + start, length});
            differ = true;
        });
    }
    for (const Mark& m : marks_) {
        if (m.start >= oldTo) {
            marks.push_back({m.start + moved, m.length});
            differ = differ || moved != 0;
        } else if (m.start + m.length > from) {
            differ = true;  // its word was changed
        }
    }
    marks_ = std::move(marks);
    // Marks in place before the change are still where the editor has them.
    if (differ)
        show();
}

// The editor places an input method's formats from its cursor; an event without text and
// without a preedit changes nothing else.
void CellSpelling::show()
{
    if (composing_ || (marks_.empty() && !shown_))
        return;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    QList<QInputMethodEvent::Attribute> formats;
    const int cursor = line_->cursorPosition();
    for (const Mark& m : marks_)
        formats.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, m.start - cursor, m.length, wavy));
    QInputMethodEvent event(QString(), formats);
    sending_ = true;
    QCoreApplication::sendEvent(line_, &event);
    sending_ = false;
    shown_ = !marks_.empty();
}

bool CellSpelling::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != line_)
        return false;
    if (e->type() == QEvent::InputMethod && !sending_) {
        // A real input method's event replaces the formats: the marks come back once it
        // no longer composes.
        composing_ = !static_cast<QInputMethodEvent*>(e)->preeditString().isEmpty();
        if (!composing_) {
            shown_ = true;
            QTimer::singleShot(0, this, [this] { show(); });
        }
    } else if (e->type() == QEvent::ContextMenu) {
        auto* c = static_cast<QContextMenuEvent*>(e);
        QMenu* menu = menuAt(c->pos());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(c->globalPos());
        return true;
    }
    return false;
}

QMenu* CellSpelling::menuAt(const QPoint& pos)
{
    QMenu* menu = line_->createStandardContextMenu();
    const int at = line_->cursorPositionAt(pos);
    for (const Mark& m : marks_) {
        if (at < m.start || at > m.start + m.length)
            continue;
        const QString word = line_->text().mid(m.start, m.length);
        spell::addWordActions(menu, word, [this, m, word](const QString& guess) { take(m.start, m.length, word, guess); });
        break;
    }
    return menu;
}

// A suggestion taken is typed over the word: one step of the cell's undo, within its limit.
void CellSpelling::take(int start, int length, const QString& word, const QString& guess)
{
    const QString text = line_->text();
    if (text.mid(start, length) != word)
        return;  // changed since the menu came up
    if (text.size() - length + guess.size() > line_->maxLength()) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return;
    }
    line_->setSelection(start, length);
    line_->insert(guess);
}

}  // namespace pm
