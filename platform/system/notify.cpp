// Desktop notifications through Qt's D-Bus module. Calls are asynchronous: a service that
// is slow or absent never holds up the window system.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>

#include "platform/pmnotify.h"
#include "system/notify_hooks.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kConnection = QStringLiteral("pmtessary-notifications");
const QString kDefaultAction = QStringLiteral("default");

// The service's ids of the notifications shown, and ours.
class Notifications : public QObject {
    Q_OBJECT
public:
    ULONG show(const QString& summary, const QString& body)
    {
        QDBusConnection c = connect();
        if (!c.isConnected())
            return 0;
        const ULONG ours = ++last_;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.pmtessary.PMTessary"));
        // A service that takes body markup would read a task's "<" or "&" as markup, so the
        // body is escaped unless the service said it takes none.
        call << QStringLiteral("PM Tessary") << uint(0) << QStringLiteral("org.pmtessary.PMTessary") << summary
             << (bodyMarkup_ ? body.toHtmlEscaped() : body) << QStringList{kDefaultAction, QStringLiteral("Open")}
             << hints << int(-1);
        auto* watcher = new QDBusPendingCallWatcher(c.asyncCall(call), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ours](QDBusPendingCallWatcher* w) {
            QDBusPendingReply<uint> reply = *w;
            if (!reply.isError())
                shown_[reply.value()] = ours;
            w->deleteLater();
        });
        return ours;
    }

    void reset()
    {
        if (connected_) {
            QDBusConnection::disconnectFromBus(kConnection);
            connected_ = false;
        }
        shown_.clear();
        bodyMarkup_ = true;
    }

    PFNNOTIFYACTIVATE activate = nullptr;

private:
    QDBusConnection connect()
    {
        if (connected_)
            return QDBusConnection(kConnection);
        // The address comes from the environment as it is now, not through the bus library's
        // session bus, which keeps the first address it saw and would start a bus of its own
        // without one.
        QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (address.isEmpty()) {
            const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
            if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
                address = QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
        }
        if (address.isEmpty())
            return QDBusConnection(kConnection);  // not connected
        QDBusConnection c = QDBusConnection::connectToBus(address, kConnection);
        if (!c.isConnected()) {
            QDBusConnection::disconnectFromBus(kConnection);  // tried again next time
            return c;
        }
        connected_ = true;
        c.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
        c.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(closed(uint, uint)));
        auto* watcher = new QDBusPendingCallWatcher(
            c.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"))),
            this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            QDBusPendingReply<QStringList> reply = *w;
            if (!reply.isError())
                bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
            w->deleteLater();
        });
        return c;
    }

private slots:
    void actionInvoked(uint id, const QString& action)
    {
        auto it = shown_.find(id);
        if (it == shown_.end() || action != kDefaultAction)
            return;
        const ULONG ours = it->second;
        if (activate)
            activate(ours);
    }
    void closed(uint id, uint) { shown_.erase(id); }

private:
    bool connected_ = false;
    bool bodyMarkup_ = true;
    ULONG last_ = 0;
    std::map<uint, ULONG> shown_;
};

Notifications& notifications()
{
    static Notifications* n = new Notifications;  // lives as long as the program
    return *n;
}

}  // namespace

namespace pm {

void resetNotifications()
{
    notifications().reset();
}

}  // namespace pm

void PmNotifySetActivate(PFNNOTIFYACTIVATE activate)
{
    notifications().activate = activate;
}

ULONG PmNotify(PCSZ summary, PCSZ body)
{
    return notifications().show(QString::fromUtf8(summary ? summary : ""), QString::fromUtf8(body ? body : ""));
}

#include "notify.moc"
