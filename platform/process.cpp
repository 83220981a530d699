#include <QApplication>
#include <memory>

#include "platform/pmprocess.h"

namespace {

std::unique_ptr<QApplication>& application()
{
    static std::unique_ptr<QApplication> instance;
    return instance;
}

}  // namespace

void PmCreateProcess(int& argc, char** argv, const char* applicationName)
{
    if (application())
        return;
    application() = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(applicationName));
}

void PmEndProcess()
{
    application().reset();
}
