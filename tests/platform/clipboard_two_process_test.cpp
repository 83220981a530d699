// The clipboard between real processes on an X display of the test's own (Xvfb): what one
// copy of the program sets, another finds by the format's name, with every byte.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/xserver.h"

namespace {

#ifndef PM_CLIPBOARD_PEER
#define PM_CLIPBOARD_PEER ""
#endif


using testsupport::XServer;

// One run of the helper program on the test's display.
class Peer : public testsupport::DisplayProcess {
public:
    Peer(const QString& display, const QStringList& args)
        : DisplayProcess(display, QString::fromUtf8(PM_CLIPBOARD_PEER), args)
    {
    }
};

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

std::string line(const QByteArray& bytes, const char* name)
{
    return "format " + std::to_string(bytes.size()) + " " + bytes.toHex().toStdString() + " " + name + "\n";
}

class ClipboardTwoProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(PM_CLIPBOARD_PEER).empty())
            GTEST_SKIP() << "the helper program was not built";
        if (!server_.start())
            GTEST_SKIP() << "no Xvfb to run on";
    }
    std::unique_ptr<Peer> peer(const QStringList& args)
    {
        return std::make_unique<Peer>(server_.display(), args);
    }

    XServer server_;
};

// A subtree block: zeros, high bytes and a name inside, as the transfer buffer has them.
QByteArray treeBlock()
{
    QByteArray block(102, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 37) & 0xFF);
    block.replace(48, 6, QByteArray("Node5\0", 6));
    return block;
}

TEST_F(ClipboardTwoProcesses, PrivateFormatAndOthersTextReachAnotherCopy)
{
    const QByteArray text = QByteArray("Text from another program \xe2\x9c\x93");
    auto other = peer({QStringLiteral("qt-text"), hex(text)});
    ASSERT_TRUE(other->ready()) << other->errors();
    auto setter = peer({QStringLiteral("set"), QStringLiteral("Ordavo ! Tree"), hex(treeBlock())});
    ASSERT_TRUE(setter->ready()) << setter->errors();
    // The program that put the text there goes away: the text lives on with our data.
    other->finish();

    auto reader = peer({QStringLiteral("read"), QStringLiteral("Ordavo ! Addr"), QStringLiteral("Ordavo ! Tree")});
    const std::string printed = reader->finish();
    EXPECT_EQ(reader->exitCode(), 0) << reader->errors();
    EXPECT_EQ(printed, line(text + '\0', "CF_TEXT") + line(treeBlock(), "Ordavo ! Tree"));
}

TEST_F(ClipboardTwoProcesses, TextSetByOneCopyKeepsThePrivateFormat)
{
    const QByteArray row("\x03\x00\x00\x00" "Ann\x00\xfb", 9);
    auto rowSetter = peer({QStringLiteral("set"), QStringLiteral("Ordavo ! ToDo"), hex(row)});
    ASSERT_TRUE(rowSetter->ready()) << rowSetter->errors();
    // Code page 437 text: byte 251 is a check mark.
    auto textSetter = peer({QStringLiteral("set-text"), hex(QByteArray("Done \xfb\0", 7))});
    ASSERT_TRUE(textSetter->ready()) << textSetter->errors();
    rowSetter->finish();

    auto reader = peer({QStringLiteral("read"), QStringLiteral("Ordavo ! ToDo")});
    EXPECT_EQ(reader->finish(), line(QByteArray("Done \xfb\0", 7), "CF_TEXT") + line(row, "Ordavo ! ToDo"))
        << reader->errors();
    auto anyProgram = peer({QStringLiteral("qt-read")});
    EXPECT_EQ(anyProgram->finish(), "text " + QByteArray("Done \xe2\x88\x9a").toHex().toStdString() + "\n");
}

}  // namespace
