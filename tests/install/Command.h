#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a command to its end (within two minutes) and keeps what it wrote on standard output; what it writes
// on standard error goes to the test's log.
struct Command {
    bool succeeded = false;
    QString output;

    Command(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        succeeded = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
        output = QString::fromUtf8(process.readAllStandardOutput());
    }
};

inline QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
