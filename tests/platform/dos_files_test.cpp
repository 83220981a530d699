// Files: open actions and their errors, reading and writing, dead handles, sharing.
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pmdos.h"
#include "tests/platform/dos_test_support.h"
#include "tests/test_support.h"

namespace {

// Succeeds whether or not the file is there; an existing one loses its contents.
constexpr ULONG kCreateOrReplace = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
constexpr ULONG kOpenExisting = OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;
constexpr ULONG kReadShared = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE;
// DENYREADWRITE shuts out every other handle, readers included, while this one is open.
constexpr ULONG kWriteAlone = OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE;

class DosFiles : public ::testing::Test {
protected:
    testsupport::TempDir dir;

    // The action is optional for the caller; when it isn't wanted, DosOpen still gets a valid
    // place to store it. The zero is the initial file size.
    APIRET open(const std::string& path, ULONG flags, ULONG mode, HFILE* hf, ULONG* action = nullptr)
    {
        ULONG ignored = 0;
        return DosOpen(path.c_str(), hf, action ? action : &ignored, 0, FILE_NORMAL, flags, mode, nullptr);
    }
};

TEST_F(DosFiles, OpenErrorsNameTheReason)
{
    testsupport::writeFile(dir.file("present"), {'x'});
    mkdir(dir.file("folder").c_str(), 0777);
    struct Case {
        const char* what;
        std::string path;
        ULONG flags;
        ULONG mode;
        APIRET expected;
    };
    // Near neighbours differ in one point. A missing last name is "file not found", a missing or
    // unusable directory before it "path not found". CREATE_IF_NEW alone names no action for an
    // existing file, so the open fails, while flags of 0 ask for nothing and are an invalid
    // parameter.
    const Case cases[] = {
        {"missing file, read", dir.file("absent"), kOpenExisting, kReadShared, ERROR_FILE_NOT_FOUND},
        {"missing directory, read", dir.file("nodir/absent"), kOpenExisting, kReadShared, ERROR_PATH_NOT_FOUND},
        {"missing directory, create", dir.file("nodir/new"), kCreateOrReplace, kWriteAlone, ERROR_PATH_NOT_FOUND},
        {"file used as directory", dir.file("present/x"), kCreateOrReplace, kWriteAlone, ERROR_PATH_NOT_FOUND},
        {"directory, read", dir.file("folder"), kOpenExisting, kReadShared, ERROR_ACCESS_DENIED},
        {"directory, replace", dir.file("folder"), kCreateOrReplace, kWriteAlone, ERROR_ACCESS_DENIED},
        {"exists, fail if exists", dir.file("present"), OPEN_ACTION_CREATE_IF_NEW, kWriteAlone, ERROR_OPEN_FAILED},
        {"no action at all", dir.file("present"), 0, kReadShared, ERROR_INVALID_PARAMETER},
        {"no sharing mode", dir.file("present"), kOpenExisting, OPEN_ACCESS_READONLY, ERROR_INVALID_PARAMETER},
        {"replace read-only", dir.file("present"), kCreateOrReplace, kReadShared, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Starts as a value other than NULLHANDLE, so the check below proves that a failed open
        // clears the handle.
        HFILE hf = 77;
        EXPECT_EQ(open(c.path, c.flags, c.mode, &hf), c.expected) << c.what;
        EXPECT_EQ(hf, NULLHANDLE) << c.what;
    }
    EXPECT_EQ(testsupport::readFile(dir.file("present")).size(), 1u) << "a refused open changes nothing";
}

TEST_F(DosFiles, CreateReplaceAndReadBack)
{
    const std::string path = dir.file("doc.tsy");
    HFILE hf = NULLHANDLE;
    ULONG action = 0, written = 0;
    ASSERT_EQ(open(path, kCreateOrReplace, kWriteAlone, &hf, &action), NO_ERROR);
    EXPECT_EQ(action, FILE_CREATED);
    // The length is given as 7 because the data holds a zero byte: five letters, the zero and
    // 0xff. Counting up to the zero would give 5.
    EXPECT_EQ(DosWrite(hf, "PMTSY\0\xff", 7, &written), NO_ERROR);
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(DosClose(hf), NO_ERROR);

    ASSERT_EQ(open(path, kCreateOrReplace, kWriteAlone, &hf, &action), NO_ERROR);
    EXPECT_EQ(action, FILE_TRUNCATED);
    // Shorter than the first contents on purpose of the check below: bytes left over from the old
    // 7 would show up when reading.
    EXPECT_EQ(DosWrite(hf, "abc", 3, &written), NO_ERROR);
    EXPECT_EQ(DosClose(hf), NO_ERROR);

    ASSERT_EQ(open(path, kOpenExisting, kReadShared, &hf, &action), NO_ERROR);
    EXPECT_EQ(action, FILE_EXISTED);
    char buffer[8] = {};
    ULONG got = 99;
    EXPECT_EQ(DosRead(hf, buffer, 2, &got), NO_ERROR);
    EXPECT_EQ(got, 2u);
    // Asks for 6 bytes with only 1 left. A short read is no error; only the count tells, and at
    // the end of the file it is 0.
    EXPECT_EQ(DosRead(hf, buffer + 2, sizeof buffer - 2, &got), NO_ERROR);
    EXPECT_EQ(got, 1u) << "the replaced file holds only the new bytes";
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(DosRead(hf, buffer, sizeof buffer, &got), NO_ERROR);
    EXPECT_EQ(got, 0u) << "end of file";
    EXPECT_EQ(DosClose(hf), NO_ERROR);
}

TEST_F(DosFiles, HandlesRefuseWhatTheyWereNotOpenedFor)
{
    const std::string path = dir.file("f");
    testsupport::writeFile(path, {'a', 'b'});
    HFILE reader = NULLHANDLE;
    ASSERT_EQ(open(path, kOpenExisting, kReadShared, &reader), NO_ERROR);
    // Not zero beforehand, so the refused write must be what sets the count to 0.
    ULONG n = 5;
    EXPECT_EQ(DosWrite(reader, "x", 1, &n), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(DosClose(reader), NO_ERROR);

    char c;
    EXPECT_EQ(DosRead(reader, &c, 1, &n), ERROR_INVALID_HANDLE) << "a closed handle is dead";
    EXPECT_EQ(DosClose(reader), ERROR_INVALID_HANDLE);
    HFILE again = NULLHANDLE;
    // Opened right after the close, when the old slot is free to be used again. If the handle
    // value came back as well, the stale reader would quietly work on the new file.
    ASSERT_EQ(open(path, kOpenExisting, kReadShared, &again), NO_ERROR);
    EXPECT_NE(again, reader) << "a reused slot gets a new handle";
    EXPECT_EQ(DosRead(reader, &c, 1, &n), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosRead(again, &c, 1, &n), NO_ERROR);
    EXPECT_EQ(DosClose(again), NO_ERROR);
    EXPECT_EQ(DosRead(NULLHANDLE, &c, 1, &n), ERROR_INVALID_HANDLE);
}

TEST_F(DosFiles, SharingModesBetweenHandles)
{
    const std::string path = dir.file("shared");
    testsupport::writeFile(path, {'a'});
    HFILE writer = NULLHANDLE, reader = NULLHANDLE;
    ASSERT_EQ(open(path, OPEN_ACTION_OPEN_IF_EXISTS, kWriteAlone, &writer), NO_ERROR);
    EXPECT_EQ(open(path, kOpenExisting, kReadShared, &reader), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(DosClose(writer), NO_ERROR);

    ASSERT_EQ(open(path, kOpenExisting, kReadShared, &reader), NO_ERROR);
    HFILE second = NULLHANDLE;
    EXPECT_EQ(open(path, kOpenExisting, kReadShared, &second), NO_ERROR) << "readers share";
    // The conflict has to be found before the file is truncated; the size check below would
    // otherwise find 0 bytes instead of 1.
    EXPECT_EQ(open(path, kCreateOrReplace, kWriteAlone, &writer), ERROR_SHARING_VIOLATION)
        << "a file being read is not replaced under its reader";
    EXPECT_EQ(testsupport::readFile(path).size(), 1u);
    DosClose(second);
    DosClose(reader);
}

TEST_F(DosFiles, FullDeviceIsReported)
{
    HFILE hf = NULLHANDLE;
    // On Linux every write to /dev/full fails for lack of space, which tests the error without
    // filling a disk. Systems without the device skip the test.
    if (open("/dev/full", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, &hf) != NO_ERROR)
        GTEST_SKIP() << "no /dev/full";
    ULONG written = 99;
    EXPECT_EQ(DosWrite(hf, "data", 4, &written), ERROR_DISK_FULL);
    EXPECT_EQ(written, 0u);
    DosClose(hf);
}

TEST_F(DosFiles, WritePastTheSizeLimitReportsWhatWasWritten)
{
    HFILE hf = NULLHANDLE;
    ASSERT_EQ(open(dir.file("big"), kCreateOrReplace, kWriteAlone, &hf), NO_ERROR);
    const std::string data(10000, 'z');
    ULONG written = 0;
    APIRET rc;
    {
        // The inner block ends the limit's lifetime before the checks, so that it covers the write
        // alone.
        dostest::FileSizeLimit limit(4096);
        rc = DosWrite(hf, data.data(), static_cast<ULONG>(data.size()), &written);
    }
    EXPECT_EQ(rc, ERROR_DISK_FULL);
    // The first 4096 of the 10000 bytes fit and the rest fail. The count must be right even though
    // the call returns an error.
    EXPECT_EQ(written, 4096u);
    EXPECT_EQ(DosClose(hf), NO_ERROR);
}

}  // namespace
