/*
 * Owns the process's single QApplication and gives it a name, a desktop identity and a window
 * icon. PmCreateProcess comes first and PmEndProcess last.
 */
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <memory>

#include "platform/pmprocess.h"

namespace {

std::unique_ptr<QApplication>& application()
{
    static std::unique_ptr<QApplication> instance;
    return instance;
}

}  // namespace

// A repeated call does nothing. QApplication keeps the reference to argc, so argc and argv must
// outlive it.
void PmCreateProcess(int& argc, char** argv, const char* applicationName)
{
    if (application())
        return;
    application() = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(applicationName));
}

// Destroys the application at a chosen moment rather than during static destruction.
void PmEndProcess()
{
    application().reset();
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
        // The first folder with any icon wins; sizes from the two are not mixed.
        if (!icon.isNull())
            break;
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(id);
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}
