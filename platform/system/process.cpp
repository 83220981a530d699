#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include "platform/pmprocess.h"

namespace {

// A plain pointer, not an owner with a static destructor: when the library calls exit() (the
// X server went away), tearing QApplication down among the other static destructors crashes,
// and a crash there is worse than leaving the memory to the ending process.
QApplication*& application()
{
    static QApplication* instance = nullptr;
    return instance;
}

}  // namespace

void PmCreateProcess(int& argc, char** argv, const char* applicationName)
{
    if (application())
        return;
    application() = new QApplication(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(applicationName));
}

void PmEndProcess()
{
    delete application();
    application() = nullptr;
}

void PmSetDesktopIdentity(const char* applicationId)
{
    const QString id = QString::fromUtf8(applicationId);
    QGuiApplication::setDesktopFileName(id);
    const QString exeDir = QCoreApplication::applicationDirPath();
    QIcon icon;
    for (const QString& theme : {exeDir + "/../share/icons/hicolor", exeDir + "/icons/hicolor"}) {
        for (int size : {16, 22, 32, 48, 64, 128, 256}) {
            const QString file = QDir::cleanPath(QString("%1/%2x%2/apps/%3.png").arg(theme).arg(size).arg(id));
            if (QFileInfo::exists(file))
                icon.addFile(file, QSize(size, size));
        }
        if (!icon.isNull())
            break;
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(id);
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}
