// The real program as a screen reader meets it: its accessibility tree read over AT-SPI on a
// session bus of the test's own (tests/app/atspi_dump.py), for the main window with a to-do
// list open, the Find window, the Edit Date dialog and a message box.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

#include "storage/node_flags.h"
#include "tests/export/export_fixture.h"
#include "tests/real_program.h"

namespace {

using namespace exportfixture;

class AccessibilityTree : public testsupport::RealProgramTest {
protected:
    void SetUp() override
    {
        RealProgramTest::SetUp();
        if (IsSkipped())
            return;
        // pyatspi is installed for the system's Python.
        python_ = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        QProcess probe;
        if (!python_.isEmpty())
            probe.start(python_, {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Atspi', '2.0')")});
        if (python_.isEmpty() || session.isEmpty() || !probe.waitForFinished(20000) || probe.exitCode() != 0)
            GTEST_SKIP() << "no AT-SPI to read the tree with (scripts/deps.sh installs at-spi2-core, "
                            "python3-pyatspi and dbus)";
    }

    // Runs the program through the steps; answers each dump by its label.
    std::map<std::string, std::string> dumps(const std::string& document, const QStringList& steps)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(QString::fromStdString(dir_.path()));
        p.start(QStringLiteral("dbus-run-session"), QStringList{QStringLiteral("--"), python_,
                                                                QStringLiteral(PM_SOURCE_DIR "/tests/app/atspi_dump.py"),
                                                                QStringLiteral(PM_BINARY),
                                                                QString::fromStdString(document)} +
                                                        steps);
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        std::map<std::string, std::string> out;
        std::string label;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
            if (line.startsWith(QStringLiteral("== ")))
                label = line.mid(3).toStdString();
            else
                out[label] += line.toStdString() + "\n";
        }
        return out;
    }
    static bool has(const std::string& dump, const std::string& pattern)
    {
        return QRegularExpression(QString::fromStdString(pattern), QRegularExpression::MultilineOption)
            .match(QString::fromStdString(dump))
            .hasMatch();
    }

    QString python_;
};

TEST_F(AccessibilityTree, WindowsDialogsMenusAndFieldsAreNamed)
{
    const CDATE none{};
    const Bytes doc = Document({
        {0, KIND_ROOT, "Home", {}},
        {1, KIND_TODO_LIST, "This week",
         Content().task(Date(2026, 12, 14), none, Date(2026, 12, 18), false, "Pay the electricity bill"), IF_VIEW_OPEN},
    });
    testsupport::writeFile(dir_.file("home.tsy"), std::vector<unsigned char>(doc.begin(), doc.end()));
    // The click selects the task row (the windows stand where they always open on this screen);
    // the fifth of the Edit menu's items, counted from below, is Entry date.
    std::map<std::string, std::string> d =
        dumps("home.tsy", {"dump=main", "focus=^PM Tessary - Home$", "click=760,214", "key=alt+e",
                           "key=Up Up Up Up Up Return", "dump=date", "key=Return",
                           "focus=^PM Tessary - Home$", "key=ctrl+f", "dump=find", "key=Escape",
                           "focus=^PM Tessary - Home$", "key=ctrl+q", "dump=question"});
    for (const char* label : {"main", "date", "find", "question"})
        ASSERT_TRUE(d.count(label)) << label;

    struct Case {
        const char* dump;
        const char* pattern;
    };
    const Case cases[] = {
        {"main", "^  frame 'PM Tessary - Home'$"},
        {"main", "^ *tree 'This week'"},           // the view's container, after its frame
        {"main", "^ *menu item 'Copy'$"},          // no accelerator in the name
        {"date", "^  dialog 'Entry Date'$"},
        {"date", "^ *spin button 'Year'"},         // the labels above the fields
        {"date", "^ *spin button 'Month'"},
        {"date", "^ *spin button 'Day'"},
        {"find", "^  dialog 'Find in document'$"},
        {"find", "^ *text 'Find:' focused$"},      // the field beside its label, with the focus
        {"question", "^  (alert|dialog) 'PM Tessary'$"},
        {"question", "^ *push button 'Yes'"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(has(d[c.dump], c.pattern)) << c.pattern << "\n" << d[c.dump];
    for (const auto& [label, dump] : d) {
        EXPECT_FALSE(has(dump, "\t")) << label << ": a name holds a tab";
        EXPECT_FALSE(has(dump, "^  filler")) << label << ": a top-level window without a role";
    }
}

// Texts the program composes, as a reader (and the eye) gets them: the Edit menu's Undo item
// naming the step and the question before a file is replaced, in German under a German
// locale and byte for byte as always under C. Alt+B adds a book in either language; F10
// opens the outline's first menu, and Right the Edit menu beside it.
TEST_F(AccessibilityTree, ComposedTextsFollowTheLocale)
{
    struct Case {
        const char* lang;
        const char* saveAs;  // the save dialog's title
        const char* undo;    // the Undo item after the book is added
        const char* question;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "Speichern unter", "menu item 'Rückgängig: Hinzufügen von #1'",
         "label 'buch.TSY existiert bereits. Ersetzen\\?'"},
        {"C", "Save as", "menu item 'Undo add of #1'", "label 'buch.TSY already exists. Replace it\\?'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env_.remove(QString::fromLatin1(v));
        env_.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        const std::string path = dir_.file("buch.TSY");
        testsupport::writeFile(path, std::vector<unsigned char>(64, 'x'));
        std::map<std::string, std::string> d =
            dumps("", {"focus=^PM Tessary - \\?$", "key=alt+b", "key=F10 Right",
                       "dump=edit", "key=Escape Escape", "focus=^PM Tessary - \\?$", "key=ctrl+s",
                       QStringLiteral("focus=^%1$").arg(QLatin1String(c.saveAs)), "key=ctrl+a",
                       QString::fromStdString("type=" + path), "key=Return", "focus=^PM Tessary$", "dump=question",
                       "key=Escape"});
        EXPECT_TRUE(has(d["edit"], std::string("^ *") + c.undo + "( focused)?$")) << d["edit"];
        EXPECT_TRUE(has(d["question"], std::string("^ *") + c.question + "$")) << d["question"];
    }
}

}  // namespace
