// The clipboard in one process: formats kept on set, enumeration, exact lengths, text.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/pmclip.h"
#include "platform/pmdos.h"

namespace {

using Bytes = std::string;

// The tests work the clipboard calls from both sides in one process: through the Win and Pm
// functions as the program does, and through QGuiApplication's clipboard as another program would.
// put, get and formats each open the clipboard, do one thing and close it again, so tests that
// need several steps within one opening call the functions directly. The fixture starts and ends
// each test with an empty clipboard and holds one use of two private format atoms meanwhile.
class Clipboard : public ::testing::Test {
protected:
    HAB hab = 1;
    HATOMTBL table = WinQuerySystemAtomTable();
    ATOM tree = 0, addr = 0;

    void SetUp() override
    {
        QGuiApplication::clipboard()->clear();
        tree = WinAddAtom(table, "Ordavo ! Tree");
        addr = WinAddAtom(table, "Ordavo ! Addr");
    }
    void TearDown() override
    {
        // Closes until a close fails, so a test that stopped at a failed ASSERT with the clipboard
        // open does not leave it open for the next one.
        while (WinCloseClipbrd(hab)) {
        }
        // Gives back the one use of each atom that SetUp took.
        WinDeleteAtom(table, tree);
        WinDeleteAtom(table, addr);
        QGuiApplication::clipboard()->clear();
    }

    // A shared block holding bytes, as the program makes one for the clipboard.
    static PVOID block(const Bytes& bytes)
    {
        PVOID p = nullptr;
        // The block is asked for at exactly the size of the bytes. A failed allocation gives null,
        // which WinSetClipbrdData is expected to refuse.
        if (DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(bytes.size()),
                              PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE) != NO_ERROR)
            return nullptr;
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }

    BOOL put(ULONG fmt, const Bytes& bytes)
    {
        WinOpenClipbrd(hab);
        // On success the block belongs to the clipboard, so nothing here frees it.
        const BOOL ok = WinSetClipbrdData(hab, block(bytes), fmt, CFI_POINTER);
        WinCloseClipbrd(hab);
        return ok;
    }

    // The data of fmt as the reader gets it, with exactly its length; "<none>" if absent.
    Bytes get(ULONG fmt)
    {
        WinOpenClipbrd(hab);
        const char* p = static_cast<const char*>(WinQueryClipbrdData(hab, fmt));
        const ULONG n = PmQueryClipbrdDataSize(hab, fmt);
        // The bytes are copied out before the close, since queried data lasts only until then. The
        // explicit length keeps zero bytes inside the data.
        Bytes result = p ? Bytes(p, n) : Bytes("<none>");
        WinCloseClipbrd(hab);
        return result;
    }

    std::vector<ULONG> formats()
    {
        std::vector<ULONG> list;
        WinOpenClipbrd(hab);
        // 0 asks for the first format and also marks the end; in between, each call takes the
        // format returned last. The cap of 100 stops an enumeration that never reaches 0 from
        // hanging the test.
        for (ULONG fmt = WinEnumClipbrdFmts(hab, 0); fmt != 0 && list.size() < 100; fmt = WinEnumClipbrdFmts(hab, fmt))
            list.push_back(fmt);
        WinCloseClipbrd(hab);
        return list;
    }
};

// The length is passed because the row has zero bytes inside; built from the pointer alone it
// would end at the first of them.
const Bytes kRow("\x05\x00\x00\x00Ann\x00\xff\x01", 10);

TEST_F(Clipboard, SettingAFormatKeepsTheOthers)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    ASSERT_TRUE(put(tree, kRow));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("from another program"));
    // The text has 20 characters; byte 21 is the terminator that CF_TEXT data carries.
    EXPECT_EQ(get(CF_TEXT), Bytes("from another program", 21));

    ASSERT_TRUE(put(addr, "addr"));
    ASSERT_TRUE(put(CF_TEXT, Bytes("page text\0", 10)));
    EXPECT_EQ(get(tree), kRow) << "setting text keeps the private formats";
    EXPECT_EQ(get(addr), "addr");
    EXPECT_EQ(get(CF_TEXT), Bytes("page text\0", 10));

    ASSERT_TRUE(put(tree, "new"));
    EXPECT_EQ(get(tree), "new") << "the same format is replaced";
    EXPECT_EQ(get(addr), "addr");
}

TEST_F(Clipboard, SettingAFormatKeepsAnImage)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    ASSERT_TRUE(put(tree, kRow));
    const QImage kept = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept.size(), image.size());
    // One pixel is compared as well as the size, so a blank image of the right dimensions would
    // not pass.
    EXPECT_EQ(kept.pixel(1, 1), image.pixel(1, 1));
}

TEST_F(Clipboard, EnumerationFromZeroUntilZero)
{
    EXPECT_TRUE(formats().empty());
    auto* foreign = new QMimeData;
    foreign->setData(QStringLiteral("application/x-other-program"), "xyz");
    foreign->setText(QStringLiteral("t"));
    QGuiApplication::clipboard()->setMimeData(foreign);
    ASSERT_TRUE(put(addr, "a"));
    ASSERT_TRUE(put(tree, "b"));
    // Text comes first, then addr before tree: the order they were set in, although SetUp added
    // tree's atom first. The x-other-program type has no atom and is left out.
    EXPECT_EQ(formats(), (std::vector<ULONG>{CF_TEXT, addr, tree})) << "formats we cannot name are not offered";

    ULONG info = 0;
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, tree, &info));
    EXPECT_EQ(info, CFI_POINTER);
    const ATOM lst2 = WinAddAtom(table, "Ordavo ! Lst2");
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, lst2, &info));
    // info still held CFI_POINTER from the query before, so 0 shows that a failed query writes it
    // too.
    EXPECT_EQ(info, 0u);
    WinOpenClipbrd(hab);
    EXPECT_EQ(WinEnumClipbrdFmts(hab, lst2), 0u) << "after a format that is not there: the end";
    WinCloseClipbrd(hab);
    WinDeleteAtom(table, lst2);
}

TEST_F(Clipboard, DataOfOthersComesWithItsExactLength)
{
    // Another copy of the program puts a format under the name-derived type; the length
    // is what it wrote, zeros and all, and nothing more.
    auto* data = new QMimeData;
    const QByteArray bytes("\0\0\x7f", 3);
    // The type carries the format's name percent-encoded: %20 is a space and %21 an exclamation
    // mark, which gives "Ordavo ! Tree".
    data->setData(QStringLiteral("application/x-pmtessary.format.Ordavo%20%21%20Tree"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(formats(), std::vector<ULONG>{tree});
    EXPECT_EQ(get(tree), Bytes("\0\0\x7f", 3));

    // A spelling we would never make does not pass for the format.
    data = new QMimeData;
    data->setData(QStringLiteral("application/x-pmtessary.format.Ordavo ! Tree"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(formats().empty());
    EXPECT_EQ(get(tree), "<none>");
}

TEST_F(Clipboard, QueriedDataLastsUntilTheClose)
{
    ASSERT_TRUE(put(tree, kRow));
    ASSERT_TRUE(WinOpenClipbrd(hab));
    const char* first = static_cast<const char*>(WinQueryClipbrdData(hab, tree));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(WinQueryClipbrdData(hab, tree), first) << "the same copy while open";
    // Replaces the format within the same opening, while first still points to the old data.
    ASSERT_TRUE(WinSetClipbrdData(hab, block("other"), tree, CFI_POINTER));
    EXPECT_EQ(Bytes(first, kRow.size()), kRow) << "a replaced format's data stays readable";
    const char* second = static_cast<const char*>(WinQueryClipbrdData(hab, tree));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Bytes(second, PmQueryClipbrdDataSize(hab, tree)), "other");
    EXPECT_TRUE(WinCloseClipbrd(hab));

    EXPECT_EQ(WinQueryClipbrdData(hab, tree), nullptr) << "nothing is read while closed";
    EXPECT_EQ(PmQueryClipbrdDataSize(hab, tree), 0u);
    EXPECT_FALSE(WinCloseClipbrd(hab));
}

TEST_F(Clipboard, SetBelongsToTheClipboardAndRefusesBadData)
{
    PVOID p = block(kRow);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    ASSERT_TRUE(WinSetClipbrdData(hab, p, tree, CFI_POINTER));
    // The address no longer counts as allocated memory for the caller, who must neither free nor
    // use p after a successful set.
    EXPECT_EQ(DosQueryMem(p, nullptr, nullptr), ERROR_INVALID_ADDRESS) << "the block is the clipboard's";

    char local[4] = "abc";
    PVOID good = block("ok");
    EXPECT_FALSE(WinSetClipbrdData(hab, local, tree, CFI_POINTER)) << "only shared blocks have a known size";
    EXPECT_FALSE(WinSetClipbrdData(hab, good, tree, 0));
    EXPECT_FALSE(WinSetClipbrdData(hab, good, tree + 4000, CFI_POINTER)) << "no such atom";
    EXPECT_FALSE(WinSetClipbrdData(hab, nullptr, tree, CFI_POINTER));
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_FALSE(WinSetClipbrdData(hab, good, tree, CFI_POINTER)) << "the clipboard is not open";
    // good went through three refused calls: flag 0, an unknown atom and a closed clipboard. That
    // it can still be freed shows that none of them took it.
    EXPECT_EQ(DosFreeMem(good), NO_ERROR) << "a refused block stays the caller's";
    // The refused sets also left the earlier contents in place.
    EXPECT_EQ(get(tree), kRow);
}

TEST_F(Clipboard, TextIsBytesShownAsUtf8OrCodePage437)
{
    // Byte 251 is the check mark of code page 437.
    ASSERT_TRUE(put(CF_TEXT, Bytes("Done \xfb\0garbage", 14)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Done \u221a"));
    EXPECT_EQ(get(CF_TEXT), Bytes("Done \xfb\0", 7)) << "the program reads back its own bytes";

    // C3 A9 is valid UTF-8 and is read as one character, not as two of code page 437. This block
    // has no terminator, so the text ends with the block.
    ASSERT_TRUE(put(CF_TEXT, Bytes("caf\xc3\xa9", 5)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("caf\u00e9"));

    // UTF-8 with one stray Latin-1 byte: others read it as UTF-8, we read back its bytes.
    ASSERT_TRUE(put(CF_TEXT, Bytes("na\xc3\xafve \xe2\x80\x9cq\xe2\x80\x9d caf\xe9\0", 20)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("naïve “q” café"));
    EXPECT_EQ(get(CF_TEXT), Bytes("na\xc3\xafve \xe2\x80\x9cq\xe2\x80\x9d caf\xe9\0", 20));

    QGuiApplication::clipboard()->setText(QStringLiteral("\u221a new"));
    // The sign takes 3 bytes in UTF-8, " new" takes 4 and the terminator 1, which makes 8.
    EXPECT_EQ(get(CF_TEXT), Bytes("\xe2\x88\x9a new\0", 8)) << "text from others is its UTF-8";
}

TEST_F(Clipboard, EmptyRemovesEverything)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    ASSERT_TRUE(put(tree, kRow));
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    // The text set through Qt must be gone as well, not only the private format.
    EXPECT_EQ(WinEnumClipbrdFmts(hab, 0), 0u);
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), nullptr);
    WinCloseClipbrd(hab);
    EXPECT_FALSE(WinEmptyClipbrd(hab)) << "the clipboard is not open";
}

TEST_F(Clipboard, EmptyDropsDataAlreadyQueried)
{
    ASSERT_TRUE(put(tree, kRow));
    ASSERT_TRUE(WinOpenClipbrd(hab));
    const char* before = static_cast<const char*>(WinQueryClipbrdData(hab, tree));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_EQ(WinQueryClipbrdData(hab, tree), nullptr);
    // A new query finds neither data nor size, even though the pointer from before the emptying
    // can still be read.
    EXPECT_EQ(PmQueryClipbrdDataSize(hab, tree), 0u);
    EXPECT_EQ(Bytes(before, kRow.size()), kRow) << "what was handed out stays readable until the close";
    WinCloseClipbrd(hab);
}

}  // namespace
