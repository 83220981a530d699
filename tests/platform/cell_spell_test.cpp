// A cell's marks after edits anywhere in its text: only the words an edit touched are
// checked again, so the marks after it must move with the text, on screen too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/container/cell_spell.h"
#include "platform/pmspell.h"
#include "tests/platform/editor_speller.h"
#include "tests/test_support.h"

namespace {

using Marks = std::vector<pm::CellSpelling::Mark>;

class CellSpell : public EditorSpellerTest {
protected:
    // A cell's editor with the text, checking it.
    static pm::CellSpelling* editor(QLineEdit& line, const QString& text)
    {
        line.resize(400, 24);
        line.setText(text);
        return new pm::CellSpelling(&line);
    }
    static QImage shown(QLineEdit& line) { return line.grab().toImage(); }
};

TEST_F(CellSpell, AnEditAnywhereLeavesTheMarksOfAWholeCheck)
{
    struct Case {
        const char* text;
        int at;       // the cursor
        int select;   // characters selected from there
        const char* typed;  // "\b": Backspace
    } cases[] = {
        {"gardn wall hous", 0, 0, "wal "},     // before every mark: they all move
        {"gardn wall hous", 5, 0, "e"},        // inside a word: it is right now
        {"garden wall hous", 6, 0, "\b"},      // the end of a word taken away
        {"gardn wall hous", 5, 1, ""},         // the space between two words
        {"gardn wall hous", 11, 0, "x"},       // a new mark before one that stays
        {"gardn wall hous", 6, 4, "house wal"},  // a word replaced by two
        {"wal", 0, 3, "house"},                // the only mark goes
        {"house", 5, 0, " gardn"},             // the first mark, at the end
        {"gardn  wall", 6, 0, "\b"},           // white space only
    };
    for (const Case& c : cases) {
        QLineEdit line;
        pm::CellSpelling* spelling = editor(line, QString::fromUtf8(c.text));
        line.setSelection(c.at, c.select);
        if (c.select == 0)
            line.setCursorPosition(c.at);
        const std::string typed = c.typed;
        if (typed == "\b")
            QTest::keyClick(&line, Qt::Key_Backspace);
        else if (typed.empty())
            QTest::keyClick(&line, Qt::Key_Delete);
        else
            QTest::keyClicks(&line, QString::fromStdString(typed));

        QLineEdit fresh;
        pm::CellSpelling* whole = editor(fresh, line.text());
        fresh.setCursorPosition(line.cursorPosition());
        EXPECT_EQ(spelling->marks(), whole->marks()) << c.text << " → " << line.text().toStdString();
        EXPECT_EQ(shown(line), shown(fresh)) << c.text << " → " << line.text().toStdString();
    }
}

// While an input method composes, its own formats are shown; the marks come back after.
TEST_F(CellSpell, AnInputMethodsTextIsShownAsItComposesAndMarkedOnceTyped)
{
    QLineEdit line;
    pm::CellSpelling* spelling = editor(line, QStringLiteral("gardn "));
    line.end(false);
    QInputMethodEvent compose(QStringLiteral("ho"), {});
    QApplication::sendEvent(&line, &compose);
    EXPECT_EQ(line.text(), "gardn ") << "not typed yet";
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("hous"));
    QApplication::sendEvent(&line, &commit);
    EXPECT_EQ(line.text(), "gardn hous");
    EXPECT_EQ(spelling->marks(), (Marks{{0, 5}, {6, 4}}));
    QLineEdit fresh;
    editor(fresh, line.text());
    fresh.end(false);
    QApplication::processEvents();
    EXPECT_EQ(shown(line), shown(fresh));
}

}  // namespace
