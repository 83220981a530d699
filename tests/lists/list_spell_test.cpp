// Spelling in the table views: a cell being typed in underlines the words the dictionary
// does not know, offers suggestions, "Add to dictionary" and "Ignore", and never changes the
// cell by it; each view's Edit menu has the one Spelling submenu every editor follows.
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <fstream>

#include "tests/lists/list_fixture.h"
#include "platform/container/cell_spell.h"
#include "platform/container/container_widget.h"
#include "platform/pmspell.h"
#include "spelling/spelling.h"
#include "tests/test_support.h"

namespace {

using namespace listtest;
using Words = std::vector<std::string>;

// One kind's first text cell: the row it starts with and the command that opens the cell.
struct CellCase {
    const char* name;
    ULONG kind;
    std::string content;
    USHORT open;
    USHORT spelling;  // the kind's Spelling submenu
};

std::vector<CellCase> cellCases(const std::string& text)
{
    return {
        {"address book", KIND_ADDRESS_BOOK, addressRow({text, "", "", "", "", ""}, date(1, 1, 1990)), ADDR_CMD_BEGIN_EDIT,
         660},
        {"to-do list", KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), date(0, 0, 0), 0, text), TODO_CMD_TASK,
         760},
        {"list", KIND_LIST, str("A") + str("B") + listRow(text, "", date(1, 1, 2001)), LIST_CMD_COLUMN_1, 860},
    };
}

class ListSpell : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "xx_XX.UTF-8", 1);
        testsupport::writeTestDictionary(dir_.path());
        SpellingStart(dir_.path().c_str());  // the locale's dictionary: checking is on
    }
    void TearDown() override
    {
        for (QMenu* m : menus_)
            delete m;
        ListTest::TearDown();
        SpellingStop();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    // Opens the kind's view on one row and the edit of its first text cell.
    HWND openCell(const CellCase& c)
    {
        NodeRecord* node = makeNode(c.kind, c.content, 1);
        HWND view = open(node);
        select(cnrOf(node), rows(cnrOf(node))[0]);
        command(view, c.open);
        EXPECT_TRUE(node->info->viewEditing) << c.name;
        return view;
    }
    static QLineEdit* editorOf(HWND view)
    {
        NodeRecord* node = ListNodeOf(view);
        pm::ContainerWidget* w = node ? pm::ContainerWidget::find(node->info->viewControl) : nullptr;
        return w ? dynamic_cast<QLineEdit*>(w->editor()) : nullptr;
    }
    static pm::CellSpelling* spellingOf(HWND view)
    {
        if (QLineEdit* line = editorOf(view))
            for (QObject* child : line->children())
                if (auto* s = dynamic_cast<pm::CellSpelling*>(child))
                    return s;
        return nullptr;
    }
    // The underlined words of the open cell, in order.
    static Words marked(HWND view)
    {
        Words out;
        if (pm::CellSpelling* s = spellingOf(view))
            for (const pm::CellSpelling::Mark& m : s->marks())
                out.push_back(editorOf(view)->text().mid(m.start, m.length).toStdString());
        return out;
    }
    // The pop-up menu over a character of the open cell. It goes with the editor, or at the
    // end of the test.
    QMenu* menuAt(HWND view, int position)
    {
        QLineEdit* line = editorOf(view);
        line->setCursorPosition(position);
        line->repaint();  // the editor scrolls to the cursor as it paints
        const QPoint at = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        menus_.emplace_back(spellingOf(view)->menuAt(at));
        return menus_.back();
    }
    // The item with that text, without its key and mnemonic.
    static QAction* item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == text)
                return a;
        return nullptr;
    }
    static bool checked(HWND view, USHORT id)
    {
        HWND menu = WinWindowFromID(WinQueryWindow(view, QW_PARENT), FID_MENU);
        return LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_CHECKED))) != 0;
    }
    std::string personalWords() const
    {
        std::ifstream in(dir_.file("data/pmtessary/words"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::TempDir dir_;
    std::vector<QPointer<QMenu>> menus_;
};

TEST_F(ListSpell, EveryKindsCellMarksItsWordsAsTheyAreTypedAndKeepsItsBytes)
{
    for (const CellCase& c : cellCases("gardn wall")) {
        theDocument.documentModified = FALSE;
        HWND view = openCell(c);
        NodeRecord* node = ListNodeOf(view);
        QLineEdit* line = editorOf(view);
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_EQ(marked(view), (Words{"gardn"})) << c.name;
        // The marks are no edit: no undo step, not modified, the cell unchanged.
        EXPECT_EQ(line->text(), "gardn wall");
        EXPECT_FALSE(line->isModified()) << c.name;
        EXPECT_FALSE(line->isUndoAvailable()) << c.name;
        line->end(false);
        QTest::keyClicks(line, " hous");
        EXPECT_EQ(marked(view), (Words{"gardn", "hous"})) << c.name;  // no event loop in between
        QTest::keyClicks(line, "e");
        EXPECT_EQ(marked(view), (Words{"gardn"})) << c.name;
        line->undo();  // the typing goes, the marks follow
        EXPECT_EQ(line->text(), "gardn wall") << c.name;
        EXPECT_FALSE(line->isUndoAvailable()) << c.name;
        pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
        EXPECT_FALSE(node->info->viewEditing) << c.name;
        EXPECT_FALSE(node->info->viewChanged) << c.name << ": nothing typed, nothing changed";
        EXPECT_FALSE(theDocument.documentModified) << c.name;
        store(view);
        EXPECT_EQ(contentOf(node), c.content) << c.name;
    }
}

// The underline is drawn: red under the misspelled word, none with checking off.
TEST_F(ListSpell, TheWavyLineIsDrawnUnderTheWord)
{
    const CellCase c = cellCases("wall gardn")[0];
    HWND view = openCell(c);
    QLineEdit* line = editorOf(view);
    ASSERT_NE(line, nullptr);
    line->end(false);
    auto red = [&] {
        const QImage image = line->grab().toImage();
        int count = 0, leftmost = image.width();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (p.red() > p.green() + 40 && p.red() > p.blue() + 40) {
                    ++count;
                    leftmost = std::min(leftmost, x);
                }
            }
        return std::pair(count, leftmost);
    };
    const auto [count, leftmost] = red();
    EXPECT_GT(count, 5);
    EXPECT_GE(leftmost, line->fontMetrics().horizontalAdvance(QStringLiteral("wall ")))
        << "the line is under the second word";
    SetSpellingOn(false);
    EXPECT_EQ(red().first, 0);
    EXPECT_EQ(line->text(), "wall gardn");
}

TEST_F(ListSpell, TheMenuOffersSuggestionsAndTheCellsOwnItems)
{
    HWND view = openCell(cellCases("gardn wall")[1]);
    QLineEdit* line = editorOf(view);
    ASSERT_NE(line, nullptr);
    QMenu* menu = menuAt(view, 2);
    ASSERT_NE(item(menu, "garden"), nullptr);
    EXPECT_EQ(menu->actions().front()->text(), "garden") << "the suggestions come first";
    EXPECT_NE(item(menu, "Add to dictionary"), nullptr);
    EXPECT_NE(item(menu, "Ignore"), nullptr);
    EXPECT_NE(item(menu, "Select All"), nullptr) << "the editor's own items stay";
    // On a word spelled right: only the editor's items.
    QMenu* plain = menuAt(view, 8);
    EXPECT_EQ(item(plain, "Ignore"), nullptr);
    EXPECT_NE(item(plain, "Select All"), nullptr);

    item(menu, "garden")->trigger();
    EXPECT_EQ(line->text(), "garden wall");
    EXPECT_TRUE(marked(view).empty());
    line->undo();  // one step of the cell, as typing it would be
    EXPECT_EQ(line->text(), "gardn wall");
    EXPECT_EQ(marked(view), (Words{"gardn"}));
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    QTest::keyClicks(line, " hous");
    menu = menuAt(view, 12);
    item(menu, "house")->trigger();
    pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
    EXPECT_STREQ(reinterpret_cast<TodoRecord*>(rows(cnrOf(ListNodeOf(view)))[0])->taskText, "gardn wall house");
}

TEST_F(ListSpell, ASuggestionThatWouldPassTheCellsLimitIsRefused)
{
    // The editor holds at most 32,767 characters; "garden" is one more than "gardn".
    std::string text;
    while (text.size() < 32767 - 7)
        text += "wall ";
    text += std::string(32767 - 5 - text.size(), ' ') + "gardn";
    ASSERT_EQ(text.size(), 32767u);
    HWND view = openCell(cellCases(text)[2]);
    QLineEdit* line = editorOf(view);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->text().size(), 32767);
    pmtest::resetAlarms();
    QMenu* menu = menuAt(view, 32765);
    ASSERT_NE(item(menu, "garden"), nullptr);
    item(menu, "garden")->trigger();
    EXPECT_EQ(pmtest::alarmCount(), 1);
    EXPECT_EQ(line->text().toStdString(), text) << "nothing cut, nothing replaced";
    EXPECT_FALSE(line->isUndoAvailable());
}

TEST_F(ListSpell, AddToDictionaryAndIgnoreReachEveryEditor)
{
    const std::vector<CellCase> cases = cellCases("gardn wal");
    HWND view = openCell(cases[0]);
    QMenu* menu = menuAt(view, 2);
    item(menu, "Add to dictionary")->trigger();
    EXPECT_EQ(marked(view), (Words{"wal"}));
    EXPECT_EQ(personalWords(), "gardn\n");
    menu = menuAt(view, 7);
    item(menu, "Ignore")->trigger();
    EXPECT_TRUE(marked(view).empty());
    EXPECT_EQ(personalWords(), "gardn\n") << "an ignored word is not kept";
    pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);

    // Another view's cell knows both; the added word is kept for the next start, the
    // ignored one is not.
    HWND other = openCell(cases[2]);
    EXPECT_TRUE(marked(other).empty());
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    SpellingStop();
    SpellingStart(dir_.path().c_str());
    SpellingForEditors();
    command(other, LIST_CMD_COLUMN_1);
    EXPECT_EQ(marked(other), (Words{"wal"}));
    EXPECT_FALSE(ListNodeOf(view)->info->viewChanged);
    EXPECT_FALSE(ListNodeOf(other)->info->viewChanged);
}

// Every view's Spelling submenu shows and changes the one setting; a cell being typed in
// stays open and follows it.
TEST_F(ListSpell, EachViewsSpellingSubmenuChangesTheOneSetting)
{
    const std::vector<CellCase> cases = cellCases("gardn");
    std::vector<HWND> views;
    for (const CellCase& c : cases) {
        views.push_back(openCell(c));
        pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const CellCase& c = cases[i];
        HWND view = views[i];
        const USHORT check = c.spelling + SPELL_MENU_CHECK;
        const USHORT language = c.spelling + SPELL_MENU_FIRST_LANGUAGE;
        command(view, c.open);
        ASSERT_EQ(marked(view), (Words{"gardn"})) << c.name;
        // Checking goes off from this view: its cell stays open, unmarked.
        WinSendMsg(view, WM_INITMENU, MPFROMSHORT(c.spelling - TABLE_OFFSET_SPELLING + TABLE_OFFSET_EDIT), nullptr);
        EXPECT_TRUE(checked(view, check)) << c.name;
        EXPECT_TRUE(checked(view, language)) << c.name << ": xx_XX is the language";
        command(view, check);
        EXPECT_TRUE(ListNodeOf(view)->info->viewEditing) << c.name;
        EXPECT_TRUE(marked(view).empty()) << c.name;
        EXPECT_FALSE(SpellingOn());
        // Every view's submenu says so.
        for (size_t j = 0; j < cases.size(); ++j) {
            WinSendMsg(views[j], WM_INITMENU, MPFROMSHORT(cases[j].spelling), nullptr);
            EXPECT_FALSE(checked(views[j], cases[j].spelling + SPELL_MENU_CHECK)) << cases[j].name;
        }
        // Choosing the language turns it on again, and the cell is marked again.
        command(view, language);
        EXPECT_TRUE(SpellingOn()) << c.name;
        EXPECT_EQ(marked(view), (Words{"gardn"})) << c.name;
        pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
        EXPECT_FALSE(ListNodeOf(view)->info->viewChanged) << c.name;
    }
}

// Without a dictionary every view's submenu says why checking is off and cannot turn it on.
TEST_F(ListSpell, WithoutADictionaryEachViewsSubmenuSaysWhy)
{
    SpellingStop();
    SpellingStart(dir_.file("none").c_str());
    for (const CellCase& c : cellCases("gardn")) {
        HWND view = openCell(c);
        EXPECT_TRUE(marked(view).empty()) << c.name;
        pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
        WinSendMsg(view, WM_INITMENU, MPFROMSHORT(c.spelling), nullptr);
        HWND menu = WinWindowFromID(WinQueryWindow(view, QW_PARENT), FID_MENU);
        char why[100] = "";
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(c.spelling + SPELL_MENU_WHY, sizeof why), MPFROMP(why));
        EXPECT_STREQ(why, "No dictionary is installed.") << c.name;
        EXPECT_FALSE(checked(view, c.spelling + SPELL_MENU_CHECK)) << c.name;
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(c.spelling + SPELL_MENU_CHECK, TRUE),
                                          MPFROMSHORT(MIA_DISABLED))))
            << c.name;
    }
}

// The installed American English dictionary, where it is there.
TEST_F(ListSpell, RealEnglishDictionary)
{
    const std::vector<std::string> installed = PmSpellLanguages();
    if (std::find(installed.begin(), installed.end(), "en_US") == installed.end())
        GTEST_SKIP() << "en_US is not installed";
    SpellingStart();
    SetSpellingLanguage("en_US");
    HWND view = openCell(cellCases("This sentense is mispeled")[0]);
    EXPECT_EQ(marked(view), (Words{"sentense", "mispeled"}));
    QMenu* menu = menuAt(view, 7);
    EXPECT_NE(item(menu, "sentence"), nullptr);
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
}

}  // namespace
