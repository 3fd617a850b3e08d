#include "ChildProcess.h"

#include <QFile>
#include <QList>
#include <unistd.h>

namespace {

QByteArray readProcFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace

qint64 CpuMilliseconds(qint64 pid) {
    const QByteArray stat = readProcFile(pid, "stat");
    // The command name may hold blanks and parentheses; the fields after its last ")" are fixed.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0) {
        return -1;
    }
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    constexpr int UserTime = 11;
    constexpr int SystemTime = 12;
    if (fields.size() <= SystemTime) {
        return -1;
    }
    const qint64 ticks = fields[UserTime].toLongLong() + fields[SystemTime].toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

qint64 PeakResidentKiB(qint64 pid) {
    const QByteArray status = readProcFile(pid, "status");
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}
