// One main for every test program: a Qt application on the offscreen platform (unless the
// test environment chose another) with the program's resources registered.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/pmwin.h"
#include "resources/resources.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    WinInitialize(0);
    RegisterProgramResources();
    return RUN_ALL_TESTS();
}
