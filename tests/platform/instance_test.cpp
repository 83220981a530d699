// Running copies finding each other: a second start (here a forked process) asks the copies
// of this user and display whether they have a document open.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/pminstance.h"
#include "platform/pmtest.h"
#include "tests/test_support.h"

namespace {

// The path HasHome was last asked about in this process. A forked child has its own copy, so a
// value here shows that the parent was the one asked.
std::string g_asked;

BOOL HasHome(const char* path)
{
    g_asked = path;
    return std::string(path) == "/docs/home.TSY";
}

class InstanceTest : public ::testing::Test {
protected:
    // Points the runtime folder at a temporary one and the display at ":7", so that copies the
    // user really has running are neither asked nor disturbed. Variables that were not set are not
    // saved.
    void SetUp() override
    {
        for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
            if (const char* v = std::getenv(name))
                saved_.emplace_back(name, v);
        ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
        ::setenv("DISPLAY", ":7", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        g_asked.clear();
    }
    // Clears the three variables before restoring the saved ones, so one that was unset before the
    // test ends up unset again.
    void TearDown() override
    {
        PmInstanceStop();
        for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
            ::unsetenv(name);
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    // A second start in a process of its own, on display; this process answers meanwhile.
    static bool handOverFrom(const char* path, const char* display = ":7")
    {
        // The child ends with _exit, which skips the exit handlers and buffers it inherited from
        // the test process, and hands its result over as the exit status.
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("DISPLAY", display, 1);
            ::_exit(PmInstanceHandOver(path) ? 0 : 1);
        }
        int status = 0;
        // The parent must keep handling events while the child asks, because it is the copy that
        // has to answer. A blocking wait would leave the question unanswered.
        while (::waitpid(child, &status, WNOHANG) == 0)
            pmtest::processEvents();
        // A child that was killed by a signal counts as not answered.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    testsupport::TempDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(InstanceTest, ASecondStartIsAnsweredByTheCopyThatHasTheDocument)
{
    EXPECT_FALSE(PmInstanceHandOver("/docs/home.TSY")) << "nobody listens yet";
    ASSERT_TRUE(PmInstanceListen(HasHome));
    const std::string folder = dir_.path() + "/pmtessary";
    EXPECT_EQ(PmInstanceFolder(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "for the user alone";

    EXPECT_TRUE(handOverFrom("/docs/home.TSY"));
    EXPECT_EQ(g_asked, "/docs/home.TSY");
    EXPECT_FALSE(handOverFrom("/docs/other.TSY")) << "another document starts a copy of its own";
    g_asked.clear();
    EXPECT_FALSE(handOverFrom("/docs/home.TSY", ":8")) << "another display is not asked";
    // Tells a copy that was not asked from one that was asked and said no.
    EXPECT_EQ(g_asked, "");
    EXPECT_FALSE(PmInstanceHandOver("/docs/home.TSY")) << "a copy does not ask itself";

    PmInstanceStop();
    EXPECT_FALSE(handOverFrom("/docs/home.TSY")) << "stopped";
}

// A socket whose copy is gone is removed by the next start; a folder others can enter is
// not used at all.
TEST_F(InstanceTest, LeftoverSocketsGoAndAnOpenFolderIsRefused)
{
    const std::string folder = dir_.path() + "/pmtessary";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The x_7 in the name goes with the display ":7" from SetUp.
    const std::string stale = folder + "/x_7-999999.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", stale.c_str());
    // bind alone creates the socket file, and closing the descriptor does not remove it, so what
    // is left refuses connections like that of a copy that ended abruptly.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);  // bound, never listening
    ::close(fd);
    EXPECT_FALSE(PmInstanceHandOver("/docs/home.TSY"));
    EXPECT_NE(::access(stale.c_str(), F_OK), 0) << "removed";

    // The same folder was accepted with mode 0700; opening it to others is enough for both calls
    // to refuse it.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_FALSE(PmInstanceListen(HasHome));
    EXPECT_FALSE(PmInstanceHandOver("/docs/home.TSY"));
}

}  // namespace
