// The real program on an X display of the test's own: an address book exported to vCard and
// a to-do list exported to iCalendar from their File menus, through the file dialog.
#include <gtest/gtest.h>

#include "tests/real_program.h"

namespace {

class ExchangeInTheProgram : public testsupport::RealProgramTest {
protected:
    void clickOutline() { clickAt(0.125, 0.5); }

    // F10 to the view's menu bar, Down into File (at Save...), past Print and Print preview
    // to the export below them, then the file name typed over the dialog's pattern.
    void exportTo(const std::string& path)
    {
        keys({QStringLiteral("F10"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
              QStringLiteral("Down"), QStringLiteral("Return")});
        QThread::msleep(800);
        keys({QStringLiteral("ctrl+a")});
        type(QString::fromStdString(path));
        keys({QStringLiteral("Return")});
    }
};

TEST_F(ExchangeInTheProgram, AddressBookToVCardAndToDoListToICalendarFromTheMenus)
{
    startProgram({});
    ASSERT_TRUE(focusWindow(QStringLiteral("^PM Tessary - \\?$")));
    keys({QStringLiteral("alt+a"), QStringLiteral("alt+t")});

    keys({QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("Ann Lee"));
    keys({QStringLiteral("ctrl+n")});
    type(QStringLiteral("212"));
    keys({QStringLiteral("ctrl+n")});
    type(QStringLiteral("555-0100"));
    keys({QStringLiteral("ctrl+e")});
    const std::string cards = dir_.file("book.vcf");
    exportTo(cards);
    const std::vector<unsigned char> vcf = waitForFile(cards);
    EXPECT_TRUE(contains(vcf, "BEGIN:VCARD\r\nVERSION:4.0\r\n"));
    EXPECT_TRUE(contains(vcf, "\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"));
    EXPECT_TRUE(contains(vcf, "\r\nTEL;VALUE=text:(212) 555-0100\r\n"));
    EXPECT_TRUE(contains(vcf, "\r\nEND:VCARD\r\n"));

    clickOutline();
    keys({QStringLiteral("End"), QStringLiteral("Return"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("Milk"));
    keys({QStringLiteral("Return")});
    const std::string tasks = dir_.file("tasks.ics");
    exportTo(tasks);
    const std::vector<unsigned char> ics = waitForFile(tasks);
    EXPECT_TRUE(contains(ics, "BEGIN:VCALENDAR\r\n"));
    EXPECT_TRUE(contains(ics, "\r\nBEGIN:VTODO\r\n"));
    EXPECT_TRUE(contains(ics, "\r\nSUMMARY:Milk\r\n"));
    EXPECT_TRUE(contains(ics, "\r\nSTATUS:NEEDS-ACTION\r\n"));
    EXPECT_TRUE(contains(ics, "\r\nDTSTART;VALUE=DATE:" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString()));
}

}  // namespace
