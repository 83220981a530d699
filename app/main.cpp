// PM Tessary: the entry point. Everything else lives in the library that tests link too.
#include <QApplication>

#include "app/application.h"

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    qtApp.setApplicationName("PM Tessary");
    return RunApplication(argc, argv);
}
