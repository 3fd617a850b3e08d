// A stand-in for the desktop's notification service: owns org.freedesktop.Notifications on the session bus
// it was started on and appends each Notify call it gets to a file, one JSON object a line. With "hang" it
// records the call and never answers, like a service that hangs. Prints "ready" once the name is its own;
// ends when its standard input closes, or after ten minutes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

class Notifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    Notifications(const QString& record, bool hang) : record_(record), hang_(hang) {}

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int expireTimeout) {
        QJsonObject call{{"app", appName},
                         {"replaces", int(replacesId)},
                         {"icon", appIcon},
                         {"summary", summary},
                         {"body", body},
                         {"actions", QJsonArray::fromStringList(actions)},
                         {"hints", QJsonObject::fromVariantMap(hints)},
                         {"timeout", expireTimeout}};
        QFile file(record_);
        if (file.open(QIODevice::Append)) {
            file.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
        }
        if (hang_) {
            setDelayedReply(true); // and never answer
            return 0;
        }
        return ++lastId_;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    QString record_;
    bool hang_;
    uint lastId_ = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    Notifications service(QString::fromLocal8Bit(argv[1]), argc > 2 && QByteArray(argv[2]) == "hang");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            app.quit();
        }
    });
    QTimer::singleShot(600000, &app, &QCoreApplication::quit);
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "notification_standin.moc"
