#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// Runs the bundled quote-server on a free loopback port for the life of a test object. The server also ends
// by itself when this process dies (it watches its standard input) or after ten minutes.
class QuoteServer {
public:
    // Starts quote-server --port 0 --lifetime 600 --stop-on-stdin-eof, then extraArgs, and waits for its
    // port.
    explicit QuoteServer(const QStringList& extraArgs = {});
    ~QuoteServer();
    QuoteServer(const QuoteServer&) = delete;
    QuoteServer& operator=(const QuoteServer&) = delete;

    bool isRunning() const;
    quint16 port() const;
    // "127.0.0.1:PORT"
    QString hostPort() const;
    // The quote request for the symbol, which is put in unchanged.
    QString quoteUrl(const QString& symbol) const;
    // The server's counts ("requests", "heads", "gets", "connections"); empty when it cannot be asked.
    QMap<QString, qint64> stats() const;
    void resetStats() const;

    // Writes a replies file into dir and returns its path. Each value is written as the server reads it (so
    // "!404" is a fault and \c, \t, \r, \n, \\ are escapes), except that real tabs and line breaks are
    // escaped. Throws ConversionError for a symbol the file cannot hold, FileError when the file cannot be
    // written.
    static QString writeRepliesFile(const QString& dir, const QMap<QString, QString>& replies);
    // The body the server sends for the fault "size:N": the digits and letters over and over.
    static QByteArray sizeBody(qsizetype count);

private:
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};
