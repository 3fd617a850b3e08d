#pragma once

#include "downloader/InternetLayer.h"
#include "downloader/LocalFileWriter.h"

#include <QObject>
#include <QString>
#include <QVariant>

// Fetches one HTTP resource: a header-only information request (RequestInformation) and a chunked copy of
// the resource into a local file that keeps the text of the last chunk (StartDownload, ResumeDownload).
// Everything runs on the caller's thread; while it works or waits it pumps window messages, so listeners
// and window handlers may run in the middle of an operation and may cancel or disconnect it. Network
// conditions arrive as DownloadError; other failures throw ConversionError, FileError or OverflowError.
// The object must outlive every call made on it.
class clsDownloader : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool FileExists READ FileExists)
    Q_PROPERTY(QString LastModified READ LastModified)
    Q_PROPERTY(QString DataReturn READ DataReturn WRITE setDataReturn)
    Q_PROPERTY(qint32 FileSize READ FileSize)
    Q_PROPERTY(QVariant LocalFile READ LocalFile WRITE setLocalFile)
    Q_PROPERTY(QString BrowserTag READ BrowserTag WRITE setBrowserTag)
    Q_PROPERTY(qint32 ConnectType READ ConnectType WRITE setConnectType)
    Q_PROPERTY(QString Url READ Url WRITE setUrl)
    Q_PROPERTY(qint16 Port READ Port WRITE setPort)
    Q_PROPERTY(QString SiteUser READ SiteUser WRITE setSiteUser)
    Q_PROPERTY(QString SitePassword READ SitePassword WRITE setSitePassword)
    Q_PROPERTY(qint16 ProxyPort READ ProxyPort WRITE setProxyPort)
    Q_PROPERTY(QString ProxyServer READ ProxyServer WRITE setProxyServer)
    Q_PROPERTY(QString ProxyUser READ ProxyUser WRITE setProxyUser)
    Q_PROPERTY(QString ProxyPassword READ ProxyPassword WRITE setProxyPassword)
    Q_PROPERTY(QString StatusLine READ StatusLine)
    Q_PROPERTY(QString TransportError READ TransportError)
    Q_PROPERTY(quint32 TransportErrorCode READ TransportErrorCode)
    Q_PROPERTY(qint32 ConnectTimeout READ ConnectTimeout WRITE setConnectTimeout)
    Q_PROPERTY(qint32 ReceiveTimeout READ ReceiveTimeout WRITE setReceiveTimeout)

public:
    // The values of ConnectType: how the session is opened. Any other value opens none.
    enum ConnectTypes : qint32 {
        ConnectPreconfigured = 0, // the system's own Internet settings
        ConnectThroughProxy = 1,  // the proxy named by ProxyServer and ProxyPort
        ConnectDirect = 2,        // no proxy at all
    };

    explicit clsDownloader(InternetLayer& layer = DefaultInternetLayer(), QObject* parent = nullptr);
    // Closes whatever is still open, quietly.
    ~clsDownloader() override;

    bool FileExists() const { return FileExists_; }
    QString LastModified() const { return LastModified_; }
    QString DataReturn() const { return DataReturn_; }
    void setDataReturn(QString sData) { DataReturn_ = sData; }
    qint32 FileSize() const { return FileSize_; }
    QVariant LocalFile() const { return LocalFile_; }
    void setLocalFile(QVariant New_LocalFile) { LocalFile_ = New_LocalFile; }
    QString BrowserTag() const { return BrowserTag_; }
    void setBrowserTag(QString sBrowserTag) { BrowserTag_ = sBrowserTag; }
    qint32 ConnectType() const { return ConnectType_; }
    void setConnectType(qint32 New_ConnectType) { ConnectType_ = New_ConnectType; }
    QString Url() const { return Url_; }
    void setUrl(QString New_Url) { Url_ = New_Url; }
    // Stored only: requests go to the port written in the URL, or the service's default.
    qint16 Port() const { return Port_; }
    void setPort(qint16 New_Port) { Port_ = New_Port; }
    QString SiteUser() const { return SiteUser_; }
    void setSiteUser(QString New_SiteUser) { SiteUser_ = New_SiteUser; }
    QString SitePassword() const { return SitePassword_; }
    void setSitePassword(QString New_SitePassword) { SitePassword_ = New_SitePassword; }
    qint16 ProxyPort() const { return ProxyPort_; }
    void setProxyPort(qint16 New_ProxyPort) { ProxyPort_ = New_ProxyPort; }
    QString ProxyServer() const { return ProxyServer_; }
    void setProxyServer(QString New_ProxyServer) { ProxyServer_ = New_ProxyServer; }
    // Stored only: no proxy credentials are ever sent.
    QString ProxyUser() const { return ProxyUser_; }
    void setProxyUser(QString New_ProxyUser) { ProxyUser_ = New_ProxyUser; }
    QString ProxyPassword() const { return ProxyPassword_; }
    void setProxyPassword(QString New_ProxyPassword) { ProxyPassword_ = New_ProxyPassword; }

    // The status line of the last transfer's response ("HTTP/1.1 200 OK"); empty when none came.
    QString StatusLine() const { return StatusLine_; }
    // The transport's own words and code for the network call that failed in the last transfer or
    // information request ("Connection refused", ERROR_INTERNET_CANNOT_CONNECT); empty and 0 when none did.
    QString TransportError() const { return TransportError_; }
    quint32 TransportErrorCode() const { return TransportErrorCode_; }
    // Milliseconds a server may take to accept, and then stay silent, in sessions opened from now on;
    // 0 leaves the internet layer's own allowance.
    qint32 ConnectTimeout() const { return ConnectTimeout_; }
    void setConnectTimeout(qint32 milliseconds) { ConnectTimeout_ = milliseconds; }
    qint32 ReceiveTimeout() const { return ReceiveTimeout_; }
    void setReceiveTimeout(qint32 milliseconds) { ReceiveTimeout_ = milliseconds; }

    // A fresh transfer of Url into the local file.
    void StartDownload();
    // A transfer that goes on after the bytes the local file already holds; never throws.
    void ResumeDownload();
    void CancelDownload();
    // Asks for the resource's headers only: sets FileExists, FileSize and LastModified.
    void RequestInformation();
    void Disconnect();

signals:
    void DownloadComplete();
    void DownloadProgress(qint32& lBytesRead);
    void DownloadError(QString& sErrorDescription);
    void DownloadCancelled(qint32& lPosition);

private:
    void RunTransfer();
    void OpenSession();
    void readHeaderInformation(InternetHandle request);
    // Closes a handle and empties every member that holds it.
    void closeHandle(InternetHandle handle);
    void raiseError(const QString& text);
    void raiseCancelledWithZero();
    // Keeps what the layer says about the call that just failed.
    void noteTransportError();
    void readStatusLine();

    InternetLayer& layer_;

    bool Cancelled = false;
    QVariant LocalFile_;
    QString Url_;
    qint16 Port_ = 0;
    QString SiteUser_;
    QString SitePassword_;
    qint16 ProxyPort_ = 0;
    QString ProxyServer_;
    QString LastModified_;
    qint32 FileSize_ = 0;
    bool FileExists_ = false;
    QString ProxyUser_;
    QString ProxyPassword_;
    qint32 ConnectType_ = 0;
    InternetHandle SessionHandle = 0;
    bool InfoRequested = false;
    qint32 ResumeOffset = 0;
    bool CloseSessionAfterInfo = false;
    QString BrowserTag_;
    QString DataReturn_;
    LocalFileWriter OutputFile;
    InternetHandle UrlHandle = 0;
    InternetHandle TransferSession = 0;
    QString StatusLine_;
    QString TransportError_;
    quint32 TransportErrorCode_ = 0;
    qint32 ConnectTimeout_ = 0;
    qint32 ReceiveTimeout_ = 0;
};
