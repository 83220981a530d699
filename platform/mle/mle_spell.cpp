/*
 * Underlines misspelled words in a plain text editor by setting extra formats on each paragraph's
 * layout, so the text itself is not altered. Small edits are checked at once, while large ones and
 * full rechecks run in short timer slices. Both paths end in mark(), and next_ holds the paragraph
 * where the slices resume. The shared quiet flag keeps the repaint that marking triggers from
 * being taken for an edit.
 */
#include "mle/mle_spell.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "text/spell.h"

namespace pm::mle {

namespace {
// A slice checks paragraphs for about this long before giving the event loop back.
constexpr qint64 kSliceMs = 8;
// A change of more paragraphs than this goes to the slices instead of being checked at once.
constexpr int kCheckAtOnce = 8;
}  // namespace

SpellMarks::SpellMarks(QPlainTextEdit* edit, bool* quiet) : QObject(edit), edit_(edit), quiet_(quiet)
{
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { slice(); });
    connect(edit_->document(), &QTextDocument::contentsChange, this,
            [this](int at, int removed, int added) { changed(at, removed, added); });
    pm::spell::addEditor(this, [this] { recheckAll(); });
    if (PmSpellInEditors())
        recheckAll();
}

SpellMarks::~SpellMarks()
{
    pm::spell::removeEditor(this);
}

void SpellMarks::recheckAll()
{
    next_ = 0;
    timer_.start();
}

void SpellMarks::changed(int at, int removed, int added)
{
    (void)removed;
    if (*quiet_)
        return;  // our own marks
    QTextDocument* doc = edit_->document();
    const QTextBlock first = doc->findBlock(at);
    // Clamped to the last valid position, since findBlock() beyond the end gives an invalid block.
    const QTextBlock last = doc->findBlock(std::min(at + added, doc->characterCount() - 1));
    if (!first.isValid())
        return;
    // Paragraphs 10 to 17 differ by 7 and are checked here; 10 to 18 go to the slices.
    if (last.blockNumber() - first.blockNumber() < kCheckAtOnce) {
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            mark(b);
            if (b == last)
                break;
        }
        return;
    }
    // The minimum keeps an unfinished pass from skipping earlier paragraphs still waiting.
    next_ = std::min(next_, first.blockNumber());
    timer_.start();
}

void SpellMarks::slice()
{
    QElapsedTimer clock;
    clock.start();
    QTextBlock b = edit_->document()->findBlockByNumber(next_);
    while (b.isValid() && clock.elapsed() < kSliceMs) {
        for (int i = 0; i < 64 && b.isValid(); ++i, b = b.next())
            mark(b);
    }
    if (!b.isValid()) {
        timer_.stop();
        // Parked past the last paragraph, so the minimum in changed() picks the edited one.
        next_ = edit_->document()->blockCount();
        return;
    }
    next_ = b.blockNumber();
}

void SpellMarks::mark(const QTextBlock& block)
{
    QTextLayout* layout = block.layout();
    if (!layout)
        return;
    QList<QTextLayout::FormatRange> ranges;
    if (HSPELL speller = PmSpellInEditors()) {
        QTextCharFormat wavy;
        wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        wavy.setUnderlineColor(Qt::red);
        pm::spell::errors(speller, block.text(), [&](int start, int length) {
            ranges.append({start, length, wavy});
        });
    }
    // With no speller ranges stays empty, so old marks are still cleared below; only paragraphs
    // without any formats skip the repaint.
    if (ranges.isEmpty() && layout->formats().isEmpty())
        return;
    layout->setFormats(ranges);
    // markContentsDirty() emits contentsChange, which would re-enter changed(). The earlier value
    // is restored so that a caller's own quiet period survives.
    const bool was = *quiet_;
    *quiet_ = true;
    edit_->document()->markContentsDirty(block.position(), block.length());
    *quiet_ = was;
}

bool SpellMarks::wordAt(int position, int* start, int* length) const
{
    const QTextBlock block = edit_->document()->findBlock(position);
    if (!block.isValid() || !block.layout())
        return false;
    const int in = position - block.position();
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        // Both ends count: a word at 4 of length 3 matches offsets 4 to 7, including a cursor just
        // behind it.
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline && in >= r.start &&
            in <= r.start + r.length) {
            *start = block.position() + r.start;
            *length = r.length;
            return true;
        }
    }
    return false;
}

}  // namespace pm::mle
