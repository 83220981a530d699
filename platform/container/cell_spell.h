// Misspelled words of a cell being typed in, underlined as the pages' editor underlines
// them. A line editor keeps no formats of its own, so the marks go to the layout it draws
// its text with, as an input method's formats: they are shown and nothing else, the text,
// its undo steps and its modified flag stay as they were.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QLineEdit;
class QMenu;
class QPoint;

namespace pm {

class CellSpelling : public QObject {
public:
    // Checks line's text from now on, as it changes and when the editors' speller changes;
    // owned by line.
    explicit CellSpelling(QLineEdit* line);
    ~CellSpelling() override;

    struct Mark {
        int start;
        int length;
        bool operator==(const Mark&) const = default;
    };
    const std::vector<Mark>& marks() const { return marks_; }
    // The editor's own pop-up menu, for a point in it; on a marked word with its suggestions,
    // "Add to dictionary" and "Ignore" above. The caller owns the menu.
    QMenu* menuAt(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void check();
    void changed(const QString& text);
    void show();
    void take(int start, int length, const QString& word, const QString& guess);

    QLineEdit* line_;
    QString text_;  // as last checked
    std::vector<Mark> marks_;
    bool shown_ = false;      // the layout has marks that a change must take away
    bool composing_ = false;  // an input method shows text not yet typed: its formats rule
    bool sending_ = false;
};

}  // namespace pm
