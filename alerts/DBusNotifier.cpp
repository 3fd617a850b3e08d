#include "DBusNotifier.h"

#include "common/Logging.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

DBusNotifier::DBusNotifier(const QString& appName, const QString& desktopEntry, QObject* parent)
    : QObject(parent), appName_(appName), desktopEntry_(desktopEntry) {}

void DBusNotifier::Notify(const QString& title, const QString& body, const QString& icon) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcAlerts).nospace().noquote()
            << "no session bus for the notification \"" << title << "\": " << bus.lastError().message();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry_}};
    // Services that read markup in the body would take a "<" or "&" in a code for markup.
    call << appName_ << uint(0) << icon << title << body.toHtmlEscaped() << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, AnswerAllowanceMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [title](QDBusPendingCallWatcher* answered) {
        const QDBusPendingReply<uint> reply = *answered;
        if (reply.isError()) {
            qCInfo(lcAlerts).nospace().noquote()
                << "the notification \"" << title << "\" was not shown: " << reply.error().message();
        }
        answered->deleteLater();
    });
}
