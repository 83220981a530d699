// Wavy underlines under misspelled words of a text editor, kept as the user types: an edit
// checks the paragraphs it touched at once, a larger change (a load) and the rest of the
// text are checked in short slices from the event loop. The marks are layout formats only,
// so the text, its formats and the undo history stay as they were.
#pragma once

#include <QObject>
#include <QTimer>

#include "platform/pmspell.h"

class QPlainTextEdit;
class QTextBlock;

namespace pm::mle {

class SpellMarks : public QObject {
public:
    // quiet is set while marks are drawn, so that the editor does not take them for edits.
    SpellMarks(QPlainTextEdit* edit, bool* quiet);
    ~SpellMarks() override;

    // The misspelled word at a document position: false when there is none.
    bool wordAt(int position, int* start, int* length) const;
    // Checks the whole text again (a word added or ignored, the speller changed).
    void recheckAll();
    bool busy() const { return timer_.isActive(); }

private:
    void changed(int at, int removed, int added);
    void slice();
    void mark(const QTextBlock& block);

    QPlainTextEdit* edit_;
    bool* quiet_;
    QTimer timer_;
    int next_ = 0;  // the first block the slices have not checked
};

}  // namespace pm::mle
