// One main for every test program: a Qt application on the offscreen platform (unless the
// test environment chose another) with the program's resources registered.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/pmwin.h"
#include "resources/resources.h"
#include "tests/test_support.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's state (recovery copies, backups) goes to a folder of this run's own,
    // never the user's, and no run sees another's.
    testsupport::TempDir state;
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    // The user's settings too.
    testsupport::TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    WinInitialize(0);
    RegisterProgramResources();
    return RUN_ALL_TESTS();
}
