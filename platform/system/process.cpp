#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/pmprocess.h"
#include "text/translation.h"

namespace {

// A plain pointer, not an owner with a static destructor: when the library calls exit() (the
// X server went away), tearing QApplication down among the other static destructors crashes,
// and a crash there is worse than leaving the memory to the ending process.
QApplication*& application()
{
    static QApplication* instance = nullptr;
    return instance;
}

// While the toolkit comes up: a failure to reach the window system ends the start with a
// line that says what it tried, and exit status 1, instead of an abort and a core dump.
QtMessageHandler g_earlier = nullptr;
std::string g_programName;
void startMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        if (g_earlier)
            g_earlier(type, context, text);
        return;
    }
    auto env = [](const char* name) {
        const QByteArray v = qgetenv(name);
        return std::string(name) + "=" + (v.isNull() ? std::string("(not set)") : v.toStdString());
    };
    const std::string line = g_programName + ": the window system could not be reached (" + env("DISPLAY") + ", " +
                             env("WAYLAND_DISPLAY") + ", " + env("QT_QPA_PLATFORM") + "): " +
                             text.section(QLatin1Char('.'), 0, 0).toStdString() + ".\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// An X server whose last client left resets, and refuses connections meanwhile: a program
// started at that moment would find no display. A connection of our own, made as soon as
// the server takes it (within a few seconds), is held while the toolkit makes its own, so
// that the server has a client and does not reset in between.
class DisplayHold {
public:
    DisplayHold()
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        const bool x = platform.isEmpty() ? qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") : platform.startsWith("xcb");
        if (!x || qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        for (int tries = 0; tries < 50; ++tries) {
            connection_ = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(connection_))
                return;
            xcb_disconnect(connection_);
            connection_ = nullptr;
            usleep(100000);
        }
    }
    ~DisplayHold()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

private:
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace

void PmCreateProcess(int& argc, char** argv, const char* applicationName)
{
    if (application())
        return;
    const std::string invoked = argc > 0 && argv[0] ? argv[0] : "";
    g_programName = invoked.substr(invoked.find_last_of('/') + 1);
    g_earlier = qInstallMessageHandler(startMessages);
    {
        DisplayHold hold;
        application() = new QApplication(argc, argv);
    }
    qInstallMessageHandler(g_earlier);
    QApplication::setApplicationName(QString::fromUtf8(applicationName));
    pm::installTranslators();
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
