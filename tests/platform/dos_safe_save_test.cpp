// The safe save: the old file stays whole until the new one is complete, links are followed
// and permissions kept.
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/pmdos.h"
#include "tests/platform/dos_test_support.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Saves go through PmSafeCreate, PmSafeWrite and PmSafeCommit, while the results are read back
// with plain POSIX calls, so the tests judge what lies on the disk and not only what the calls
// answer.
class SafeSave : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // The zero and the 0xFF make this no valid text, so the old file has to survive byte for byte.
    const Bytes oldBytes{'o', 'l', 'd', 0, 0xFF};

    // Saves data to path in pieces; answers the first error, the commit's included.
    APIRET save(const std::string& path, const std::string& data, size_t piece = 1000)
    {
        APIRET rc = NO_ERROR;
        PmSafeFile* file = PmSafeCreate(path.c_str(), &rc);
        // Without a file there is nothing to commit or abort, and the reason is in rc.
        if (!file)
            return rc;
        // 70000 bytes in pieces of 1000 make 70 writes. Empty data makes none and goes straight to
        // the commit.
        for (size_t at = 0; at < data.size(); at += piece) {
            const size_t n = std::min(piece, data.size() - at);
            // The result can be dropped here because the file remembers its first failure and the
            // commit answers it.
            PmSafeWrite(file, data.data() + at, static_cast<ULONG>(n));
        }
        return PmSafeCommit(file);
    }

    std::string contents(const std::string& path)
    {
        const Bytes b = testsupport::readFile(path);
        return std::string(b.begin(), b.end());
    }

    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        // A directory that cannot be opened gives an empty list, which fails the comparisons with
        // doc.tsy.
        if (DIR* d = opendir(dir.path().c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        // readdir promises no order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    mode_t modeOf(const std::string& path)
    {
        struct stat st {};
        stat(path.c_str(), &st);
        // The mask drops the file type and keeps the permission, set-id and sticky bits. If stat
        // fails, the zeroed record gives 0.
        return st.st_mode & 07777;
    }
};

TEST_F(SafeSave, ReplacesTheFileWhenAllSucceeds)
{
    const std::string path = dir.file("doc.tsy");
    testsupport::writeFile(path, oldBytes);
    const std::string data(70000, 'n');
    EXPECT_EQ(save(path, data), NO_ERROR);
    EXPECT_EQ(contents(path), data);
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.tsy"}) << "nothing is left beside it";
}

TEST_F(SafeSave, CreatesANewFileWithTheUsualPermissions)
{
    const std::string path = dir.file("new.txt");
    EXPECT_EQ(save(path, "text\r\n"), NO_ERROR);
    EXPECT_EQ(contents(path), "text\r\n");
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 makes the
    // expected mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(modeOf(path), 0666 & ~mask);
}

TEST_F(SafeSave, FailedWriteLeavesTheOldFileWhole)
{
    const std::string path = dir.file("doc.tsy");
    testsupport::writeFile(path, oldBytes);
    APIRET rc = NO_ERROR;
    PmSafeFile* file = PmSafeCreate(path.c_str(), &rc);
    ASSERT_NE(file, nullptr);
    const std::string data(20000, 'n');
    APIRET writeRc, laterRc, commitRc;
    {
        // 20000 bytes do not fit in 8192, so the first write fails partway. The limit holds for
        // the whole process, so the block ends before anything else has to be written.
        dostest::FileSizeLimit limit(8192);
        writeRc = PmSafeWrite(file, data.data(), static_cast<ULONG>(data.size()));
        laterRc = PmSafeWrite(file, "x", 1);
        commitRc = PmSafeCommit(file);
    }
    EXPECT_EQ(writeRc, ERROR_DISK_FULL);
    EXPECT_EQ(laterRc, ERROR_DISK_FULL) << "the failure is remembered";
    EXPECT_EQ(commitRc, ERROR_DISK_FULL) << "a failed write is never a successful save";
    EXPECT_EQ(testsupport::readFile(path), oldBytes);
    // No abort follows the failed commit: the commit itself has to clear away the unfinished file.
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.tsy"});
}

TEST_F(SafeSave, AbortLeavesTheOldFile)
{
    const std::string path = dir.file("doc.tsy");
    testsupport::writeFile(path, oldBytes);
    // The caller may pass no place for the error code.
    PmSafeFile* file = PmSafeCreate(path.c_str(), nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PmSafeWrite(file, "new", 3), NO_ERROR);
    PmSafeAbort(file);
    PmSafeAbort(nullptr);
    EXPECT_EQ(testsupport::readFile(path), oldBytes);
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.tsy"});
}

TEST_F(SafeSave, KeepsThePermissions)
{
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        const std::string path = dir.file("perm");
        testsupport::writeFile(path, oldBytes);
        // The mode is set after the file is made, because the umask would take bits from a mode
        // given at creation. 0755 cannot come from the usual 0666, so it must have been copied
        // from the old file.
        chmod(path.c_str(), mode);
        EXPECT_EQ(save(path, "new"), NO_ERROR);
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
    }
}

TEST_F(SafeSave, FollowsSymbolicLinks)
{
    mkdir(dir.file("real").c_str(), 0777);
    const std::string target = dir.file("real/doc.tsy");
    testsupport::writeFile(target, oldBytes);
    chmod(target.c_str(), 0640);
    // A relative link to a relative link, as people make them.
    ASSERT_EQ(symlink("real/doc.tsy", dir.file("hop").c_str()), 0);
    ASSERT_EQ(symlink("hop", dir.file("link.tsy").c_str()), 0);
    EXPECT_EQ(save(dir.file("link.tsy"), "through the link"), NO_ERROR);

    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and report the target.
    ASSERT_EQ(lstat(dir.file("link.tsy").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(contents(target), "through the link");
    EXPECT_EQ(modeOf(target), 0640u);

    // A link to a file not made yet creates that file.
    ASSERT_EQ(symlink("real/later.txt", dir.file("dangling").c_str()), 0);
    EXPECT_EQ(save(dir.file("dangling"), "made"), NO_ERROR);
    EXPECT_EQ(contents(dir.file("real/later.txt")), "made");
}

TEST_F(SafeSave, RefusesWhatCannotBeSaved)
{
    mkdir(dir.file("folder").c_str(), 0777);
    // This link names itself, so following it never reaches a file. The save must give up with an
    // error and not go round for ever.
    symlink("loop", dir.file("loop").c_str());
    struct Case {
        const char* what;
        std::string path;
        APIRET expected;
    };
    const Case cases[] = {
        {"missing directory", dir.file("nodir/doc.tsy"), ERROR_PATH_NOT_FOUND},
        {"a directory", dir.file("folder"), ERROR_ACCESS_DENIED},
        {"a link to itself", dir.file("loop"), ERROR_PATH_NOT_FOUND},
        {"empty name", "", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // rc starts as NO_ERROR, so the expected code can only have come from the call.
        APIRET rc = NO_ERROR;
        EXPECT_EQ(PmSafeCreate(c.path.c_str(), &rc), nullptr) << c.what;
        EXPECT_EQ(rc, c.expected) << c.what;
    }
}

TEST_F(SafeSave, LongestFileNameStillSaves)
{
    // 255 bytes is the usual limit for one name, so a temporary name made by adding to this one
    // would be too long.
    const std::string path = dir.file(std::string(255, 'a'));
    testsupport::writeFile(path, oldBytes);
    EXPECT_EQ(save(path, "long"), NO_ERROR);
    EXPECT_EQ(contents(path), "long");
}

}  // namespace
