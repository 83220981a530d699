// Running copies find each other through local sockets: "<display>-<pid>.sock" in a
// folder only the user can enter. A question is one line, "open <path>", and the answer
// one line, "yes" or "no".
#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pmdos.h"
#include "platform/pminstance.h"
#include "platform/pmsys.h"

namespace {

constexpr int kConnectMs = 500;
constexpr int kAnswerMs = 3000;  // the running copy may be busy for a moment
constexpr qint64 kMaxLine = 8192;

QLocalServer*& server()
{
    static QLocalServer* s = nullptr;
    return s;
}

PFNPMINSTANCE& handler()
{
    static PFNPMINSTANCE h = nullptr;
    return h;
}

// The display this copy shows on, as a part of a file name.
QString displayName()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    QString name = wayland && *wayland ? QStringLiteral("wayland-") + QString::fromLocal8Bit(wayland)
                   : x && *x           ? QStringLiteral("x") + QString::fromLocal8Bit(x)
                                       : QStringLiteral("none");
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return name;
}

// The folder, made for the user alone; empty when it is not (someone else's, or open to others).
QString socketFolder()
{
    const std::string folder = PmInstanceFolder();
    if (PmMakeFolders(folder.c_str()) != NO_ERROR)
        return QString();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return QString();
    return QString::fromStdString(folder);
}

// This process's socket.
QString socketName(const QString& folder)
{
    return folder + u'/' + displayName() + u'-' + QString::number(::getpid()) + QStringLiteral(".sock");
}

void answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLine)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxLine).trimmed();
    BOOL open = FALSE;
    if (line.startsWith("open ") && handler()) {
        const QByteArray path = line.mid(5);
        open = handler()(path.constData());
    }
    socket->write(open ? "yes\n" : "no\n");
    socket->flush();
    socket->disconnectFromServer();
}

}  // namespace

std::string PmInstanceFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/pmtessary";
    return PmStateFolder();
}

BOOL PmInstanceListen(PFNPMINSTANCE h)
{
    PmInstanceStop();
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return FALSE;
    const QString name = socketName(folder);
    QLocalServer::removeServer(name);  // a pid of ours from an earlier run that is gone
    auto* s = new QLocalServer;
    s->setSocketOptions(QLocalServer::UserAccessOption);
    if (!s->listen(name)) {
        delete s;
        return FALSE;
    }
    handler() = h;
    QObject::connect(s, &QLocalServer::newConnection, s, [s] {
        while (QLocalSocket* socket = s->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { answer(socket); });
            answer(socket);
        }
    });
    server() = s;
    return TRUE;
}

void PmInstanceStop()
{
    delete server();  // closes and removes its socket
    server() = nullptr;
    handler() = nullptr;
}

BOOL PmInstanceHandOver(const char* path)
{
    if (!path || !*path || std::strchr(path, '\n'))
        return FALSE;
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return FALSE;
    const QString mine = socketName(folder);
    const QStringList names =
        QDir(folder).entryList({displayName() + QStringLiteral("-*.sock")}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& n : names) {
        const QString full = folder + u'/' + n;
        if (full == mine)
            continue;
        QLocalSocket socket;
        socket.connectToServer(full);
        if (!socket.waitForConnected(kConnectMs)) {
            // Nobody listens there any more: the copy that made it is gone.
            if (socket.error() == QLocalSocket::ConnectionRefusedError)
                QLocalServer::removeServer(full);
            continue;
        }
        socket.write(QByteArray("open ") + path + '\n');
        socket.flush();
        QByteArray reply;
        while (!reply.contains('\n') && socket.waitForReadyRead(kAnswerMs))
            reply += socket.readAll();
        if (reply.trimmed() == "yes")
            return TRUE;
    }
    return FALSE;
}
