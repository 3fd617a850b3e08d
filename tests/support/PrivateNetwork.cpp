#include "PrivateNetwork.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// sh -c takes the first argument after the script as $0, so $0 is the resolv.conf path and "$@" is
// the program with its arguments. The && chain keeps the program from starting when loopback or
// the mount fails.
const char* const Setup = "ip link set lo up && mount --bind \"$0\" /etc/resolv.conf && exec \"$@\"";

} // namespace

QString PrivateNetworkUnavailable() {
    if (QStandardPaths::findExecutable("unshare").isEmpty()) {
        return QStringLiteral("unshare is not installed");
    }
    if (QStandardPaths::findExecutable("ip").isEmpty() &&
        QStandardPaths::findExecutable("ip", {"/usr/sbin", "/sbin"}).isEmpty()) {
        return QStringLiteral("ip (iproute2) is not installed");
    }
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start("unshare", {"-rmn", "sh", "-c", "PATH=$PATH:/usr/sbin:/sbin; ip link set lo up"});
    if (!probe.waitForFinished(60'000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        return QStringLiteral("namespaces are not allowed here: ") +
               QString::fromLocal8Bit(probe.readAll()).trimmed();
    }
    return {};
}

QStringList PrivateNetworkCommand(const QString& folder, const QString& program,
                                  const QStringList& arguments) {
    const QString resolver = folder + QStringLiteral("/resolv.conf");
    QFile file(resolver);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
    }
    return QStringList{"unshare", "-rmn", "sh", "-c", QStringLiteral("PATH=$PATH:/usr/sbin:/sbin; ") + Setup,
                       resolver,  program} +
           arguments;
}

bool OpenSilentNameServer() {
    static int server = -1;
    if (server >= 0) {
        return true;
    }
    server = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (server < 0 || bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0) {
            close(server);
        }
        server = -1;
        return false;
    }
    return true;
}
