#include "CurlInternetLayer.h"

#include "downloader/CurlDriver.h"
#include "downloader/CurlTransfer.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Separate bits, so that find can accept several kinds at once, such as RequestKind | UrlKind.
enum Kind { SessionKind = 1, ConnectionKind = 2, RequestKind = 4, UrlKind = 8 };

std::optional<QByteArray> textOrNone(const char* text) {
    if (!text) {
        return std::nullopt;
    }
    return QByteArray(text);
}

// Blanks and control characters could split a request line or a header; such text is refused.
bool isPlainText(const QByteArray& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

// The verb goes into the request line as it stands, so an empty one or one with a blank or
// separator in it is refused.
bool isToken(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

bool isHostName(const QByteArray& host) {
    if (host.startsWith('[') && host.endsWith(']') && host.size() > 2) {
        return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        });
    }
    return !host.isEmpty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

// "host", "host:port", "[v6]" or "[v6]:port" as "host:port": a port argument other than 0 wins, then the
// port in the text, then 80. Empty for anything else, so no server text can reshape the URL.
QByteArray serverText(const QByteArray& text, std::uint16_t portArgument) {
    const qsizetype bracket = text.lastIndexOf(']');
    const qsizetype colon = text.lastIndexOf(':');
    const bool hasPort = colon >= 0 && colon > bracket && (text.startsWith('[') || text.count(':') == 1);
    const QByteArray host = hasPort ? text.left(colon) : text;
    if (!isHostName(host)) {
        return {};
    }
    int port = 80;
    if (hasPort) {
        bool ok = false;
        const QByteArray portText = text.mid(colon + 1);
        port = portText.toInt(&ok);
        if (!ok ||
            !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            port < 1 || port > 65535) {
            return {};
        }
    }
    if (portArgument != 0) {
        port = portArgument;
    }
    return host + ':' + QByteArray::number(port);
}

// Extra header lines, "Name: value" ended by CR LF; a length of 0 or -1 means the text ends at its NUL.
QList<QByteArray> headerLines(const char* headers, std::uint32_t length) {
    if (!headers) {
        return {};
    }
    const QByteArray text = (length == 0 || length == std::numeric_limits<std::uint32_t>::max())
                                ? QByteArray(headers)
                                : QByteArray(headers, qsizetype(length));
    QList<QByteArray> lines;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

// headerLines has already split the text at each LF, so a CR is the only line break that can be
// left.
bool hasLineBreak(const QList<QByteArray>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const QByteArray& line) { return line.contains('\r'); });
}

void askPastCaches(QList<QByteArray>& headers) {
    headers.append("Cache-Control: no-cache");
    headers.append("Pragma: no-cache");
}

// The value of the Content-Range header, or empty.
QByteArray contentRange(const QByteArray& rawHeaders) {
    for (const QByteArray& line : rawHeaders.split('\n')) {
        if (line.toLower().startsWith("content-range:")) {
            return line.mid(qsizetype(std::strlen("content-range:"))).trimmed();
        }
    }
    return {};
}

// The first byte position of a partial response, or -1.
std::int64_t rangeStart(const QByteArray& rawHeaders) {
    const QByteArray value = contentRange(rawHeaders);
    if (!value.startsWith("bytes ")) {
        return -1;
    }
    bool ok = false;
    const std::int64_t start = value.mid(6, value.indexOf('-') - 6).toLongLong(&ok);
    return ok ? start : -1;
}

// The resource's length that a refused range names ("bytes */N"; some servers put a range before the "/"),
// or -1.
std::int64_t unsatisfiedRangeTotal(const QByteArray& rawHeaders) {
    const QByteArray value = contentRange(rawHeaders);
    const qsizetype slash = value.lastIndexOf('/');
    if (!value.startsWith("bytes ") || slash < 0) {
        return -1;
    }
    bool ok = false;
    const std::int64_t total = value.mid(slash + 1).toLongLong(&ok);
    return ok ? total : -1;
}

// A redirect keeps the credentials only on the server they were given for.
bool sameServer(const QByteArray& from, const QByteArray& to) {
    const QUrl a(QString::fromLatin1(from));
    const QUrl b(QString::fromLatin1(to));
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(80) == b.port(80);
}

bool isWebAddress(const QByteArray& url) {
    const QByteArray lower = url.toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

// Results without a case of their own are reported as an aborted connection; the curl text kept
// beside the code tells them apart.
std::uint32_t errorOf(CURLcode result) {
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_INVALID_URL;
    default:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    }
}

constexpr int MaxRedirects = 5;

} // namespace

// The state behind one handle, whatever its kind; the fields a kind does not need keep their
// defaults. Nodes are held by shared_ptr, so a call that is waiting keeps its node alive after the
// handle is closed.
struct CurlInternetLayer::Node {
    int kind = 0;
    InternetHandle parent = 0;
    // Copied from the parent when a handle is opened, so an option set on a session reaches only
    // the handles opened from it afterwards.
    SessionSettings session;
    QByteArray server; // "host:port"; empty when the server text was refused
    std::optional<QByteArray> userName;
    std::optional<QByteArray> password;
    TransferRequest request;
    // HttpOpenRequest hands out a handle even for a request that cannot be sent; the failure comes
    // from HttpSendRequest.
    bool requestValid = true;
    std::shared_ptr<CurlTransfer> transfer;
    // Counted from the start of the resource, not of the transfer: after a range from 500 it
    // starts at 500.
    std::int64_t position = 0;
    // Set by InternetReadFile and cleared by a new exchange; while it is set, a seek reads forward
    // instead of asking for a range.
    bool readAny = false;
    bool atEnd = false; // moved to the resource's end: reads give nothing more
    bool closed = false;
};

CurlInternetLayer::CurlInternetLayer() {
    // The driver is made first so that it outlives this layer's transfers.
    CurlDriver::instance();
}

CurlInternetLayer::~CurlInternetLayer() {
    for (const auto& [handle, node] : nodes_) {
        if (node->transfer) {
            CurlDriver::instance().stop(*node->transfer);
        }
    }
}

void CurlInternetLayer::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds stall) {
    connectTimeout_ = connect;
    stallTimeout_ = stall;
}

void CurlInternetLayer::setOwnService(const QByteArray& host, std::uint16_t port, const QByteArray& secret) {
    ownService_ = OwnService{host, port, "Authorization: Bearer " + secret};
}

void CurlInternetLayer::clearOwnService() {
    ownService_.reset();
}

TransferRequest CurlInternetLayer::withOwnSecret(const TransferRequest& request) const {
    if (!ownService_) {
        return request;
    }
    const QUrl url(QString::fromLatin1(request.url));
    // Scheme, host and port must all match. QUrl gives the host in lower case, so the host passed
    // to setOwnService has to be in lower case too.
    if (url.scheme() != QLatin1String("http") || url.host() != QLatin1String(ownService_->host) ||
        url.port(80) != ownService_->port) {
        return request;
    }
    // The header goes into a copy, so the request stored in the node never holds the secret.
    TransferRequest own = request;
    own.headers.append(ownService_->authorization);
    return own;
}

std::shared_ptr<CurlInternetLayer::Node> CurlInternetLayer::find(InternetHandle handle, int kinds) const {
    const auto it = nodes_.find(handle);
    if (it == nodes_.end() || !(it->second->kind & kinds)) {
        return nullptr;
    }
    return it->second;
}

InternetHandle CurlInternetLayer::add(std::shared_ptr<Node> node) {
    nodes_.emplace(++lastHandle_, std::move(node));
    return lastHandle_;
}

void CurlInternetLayer::closeTree(InternetHandle handle) {
    std::vector<InternetHandle> children;
    for (const auto& [child, node] : nodes_) {
        if (node->parent == handle) {
            children.push_back(child);
        }
    }
    for (const InternetHandle child : children) {
        closeTree(child);
    }
    const auto it = nodes_.find(handle);
    if (it == nodes_.end()) {
        return;
    }
    const std::shared_ptr<Node> node = it->second;
    nodes_.erase(it);
    node->closed = true;
    if (node->transfer) {
        CurlDriver::instance().stop(*node->transfer);
        node->transfer->markClosed();
    }
}

InternetHandle CurlInternetLayer::InternetOpen(const char* agent, std::int32_t accessType, const char* proxy,
                                               const char* proxyBypass, std::uint32_t) {
    if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
        accessType != INTERNET_OPEN_TYPE_PROXY) {
        return 0;
    }
    if (accessType == INTERNET_OPEN_TYPE_PROXY && (!proxy || !*proxy)) {
        return 0;
    }
    auto node = std::make_shared<Node>();
    node->kind = SessionKind;
    if (agent && *agent) {
        node->session.agent = QByteArray(agent);
    }
    node->session.accessType = accessType;
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        node->session.proxy = QByteArray(proxy);
        node->session.proxyBypass = textOrNone(proxyBypass);
    }
    return add(std::move(node));
}

InternetHandle CurlInternetLayer::InternetConnect(InternetHandle session, const char* serverName,
                                                  std::uint16_t serverPort, const char* userName,
                                                  const char* password, std::uint32_t service, std::uint32_t,
                                                  std::uintptr_t) {
    const auto parent = find(session, SessionKind);
    if (!parent || !serverName || service != INTERNET_SERVICE_HTTP) {
        return 0;
    }
    auto node = std::make_shared<Node>();
    node->kind = ConnectionKind;
    node->parent = session;
    node->session = parent->session;
    // Like the platform, nothing is checked on the network yet: a bad server shows when the request is sent.
    node->server = serverText(QByteArray(serverName), serverPort);
    if (userName && *userName) {
        node->userName = QByteArray(userName);
        node->password = QByteArray(password ? password : "");
    }
    return add(std::move(node));
}

InternetHandle CurlInternetLayer::HttpOpenRequest(InternetHandle connection, const char* verb,
                                                  const char* objectName, const char* version, const char*,
                                                  const char* const*, std::uint32_t flags, std::uintptr_t) {
    const auto parent = find(connection, ConnectionKind);
    if (!parent) {
        return 0;
    }
    auto node = std::make_shared<Node>();
    node->kind = RequestKind;
    node->parent = connection;
    node->session = parent->session;
    TransferRequest& request = node->request;
    request.verb = verb ? QByteArray(verb) : QByteArray("GET");
    QByteArray path = objectName ? QByteArray(objectName) : QByteArray("/");
    if (!path.startsWith('/')) {
        path.prepend('/');
    }
    request.url = "http://" + parent->server + path;
    request.http10 = version && QByteArray(version) == "HTTP/1.0";
    if (request.http10) {
        request.headers.append("Connection: Keep-Alive");
    }
    if (flags & INTERNET_FLAG_RELOAD) {
        askPastCaches(request.headers);
    }
    request.userName = parent->userName;
    request.password = parent->password;
    node->requestValid = !parent->server.isEmpty() && isPlainText(path) && isToken(request.verb);
    return add(std::move(node));
}

// Returns false so that a caller can record the error and leave in one statement. Success does not
// clear the record, so it tells about the last failure and not about the last call.
bool CurlInternetLayer::fail(std::uint32_t error, const QByteArray& text) {
    lastError_ = error;
    lastErrorText_ = text;
    return false;
}

bool CurlInternetLayer::failTransfer(const CurlTransfer& transfer) {
    if (transfer.closed()) {
        return fail(ERROR_INTERNET_OPERATION_CANCELLED, "The request was cancelled");
    }
    if (!transfer.ended()) {
        return fail(ERROR_INTERNET_CONNECTION_ABORTED, "The request ended without an answer");
    }
    return fail(errorOf(transfer.result()), transfer.errorText());
}

bool CurlInternetLayer::exchange(Node& node, const TransferRequest& request) {
    if (node.transfer) {
        CurlDriver::instance().stop(*node.transfer);
        node.transfer->markClosed();
    }
    const auto transfer = std::make_shared<CurlTransfer>(
        node.session, request, node.session.connectTimeout.value_or(connectTimeout_));
    node.transfer = transfer;
    node.position = 0;
    node.readAny = false;
    node.atEnd = false;
    CurlDriver& driver = CurlDriver::instance();
    if (!driver.start(*transfer)) {
        transfer->finish(CURLE_FAILED_INIT);
        return failTransfer(*transfer);
    }
    driver.waitUntil(
        *transfer, [&] { return transfer->headersComplete(); },
        node.session.stallTimeout.value_or(stallTimeout_));
    if (!transfer->headersComplete() || transfer->closed()) {
        return failTransfer(*transfer);
    }
    return true;
}

bool CurlInternetLayer::startExchange(Node& node) {
    // Like the platform's HTTP layer: a moved resource is followed a few hops, on the web's own schemes only.
    TransferRequest request = node.request;
    for (int hop = 0;; ++hop) {
        if (!exchange(node, hop == 0 ? withOwnSecret(request) : request)) {
            return false;
        }
        const std::optional<QByteArray> target = node.transfer->redirectTarget();
        if (!target || hop == MaxRedirects || !isWebAddress(*target) || !isPlainText(*target)) {
            return true;
        }
        if (!sameServer(request.url, *target)) {
            request.userName.reset();
            request.password.reset();
        }
        request.url = *target;
    }
}

bool CurlInternetLayer::HttpSendRequest(InternetHandle request, const char* headers,
                                        std::uint32_t headersLength, const void*,
                                        std::uint32_t optionalLength) {
    const auto node = find(request, RequestKind);
    if (!node) {
        return fail(ERROR_INVALID_HANDLE, "The request is not open");
    }
    const QList<QByteArray> extra = headerLines(headers, headersLength);
    if (!node->requestValid || optionalLength != 0 || hasLineBreak(extra)) {
        return fail(ERROR_INTERNET_INVALID_URL, "The request cannot be sent as given");
    }
    const TransferRequest plain = node->request;
    node->request.headers += extra;
    const bool sent = startExchange(*node);
    node->request = plain;
    return sent;
}

bool CurlInternetLayer::HttpQueryInfo(InternetHandle request, std::uint32_t infoLevel, void* buffer,
                                      std::uint32_t* bufferLength, std::uint32_t*) {
    const auto node = find(request, RequestKind | UrlKind);
    if (!node || !node->transfer || !node->transfer->headersComplete() || !bufferLength) {
        return false;
    }
    QByteArray text;
    if (infoLevel == HTTP_QUERY_RAW_HEADERS_CRLF) {
        text = node->transfer->rawHeaders();
    } else if (infoLevel == HTTP_QUERY_STATUS_CODE) {
        text = QByteArray::number(node->transfer->status());
    } else {
        return false;
    }
    const auto needed = std::uint32_t(text.size() + 1);
    if (!buffer || *bufferLength < needed) {
        *bufferLength = needed;
        return false;
    }
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    static_cast<char*>(buffer)[text.size()] = '\0';
    *bufferLength = std::uint32_t(text.size());
    return true;
}

InternetHandle CurlInternetLayer::InternetOpenUrl(InternetHandle session, const char* url,
                                                  const char* headers, std::uint32_t headersLength,
                                                  std::uint32_t flags, std::uintptr_t) {
    const auto parent = find(session, SessionKind);
    if (!parent) {
        fail(ERROR_INVALID_HANDLE, "No session is open");
        return 0;
    }
    if (!url || !isPlainText(QByteArray(url))) {
        fail(ERROR_INTERNET_INVALID_URL, "The address is not valid");
        return 0;
    }
    auto node = std::make_shared<Node>();
    node->kind = UrlKind;
    node->parent = session;
    node->session = parent->session;
    node->request.url = QByteArray(url);
    node->request.headers = headerLines(headers, headersLength);
    if (hasLineBreak(node->request.headers)) {
        fail(ERROR_INTERNET_INVALID_URL, "The request cannot be sent as given");
        return 0;
    }
    if (flags & INTERNET_FLAG_RELOAD) {
        askPastCaches(node->request.headers);
    }
    // Registered before the wait, so closing the session from a pump also ends this request.
    const InternetHandle handle = add(node);
    if (!startExchange(*node)) {
        closeTree(handle);
        return 0;
    }
    return handle;
}

bool CurlInternetLayer::readBody(Node& node, char* out, std::uint32_t wanted, std::uint32_t* got) {
    *got = 0;
    const std::shared_ptr<CurlTransfer> transfer = node.transfer;
    if (!transfer) {
        return fail(ERROR_INVALID_HANDLE, "Nothing was requested");
    }
    if (transfer->closed()) {
        return failTransfer(*transfer);
    }
    if (wanted == 0 || node.atEnd) {
        return true;
    }
    // A read fills the whole buffer unless the body ends, as the platform's does; never more than the
    // transfer buffers before it pauses.
    const qsizetype enough = std::min<qsizetype>(wanted, CurlTransfer::BufferLimit);
    CurlDriver::instance().waitUntil(
        *transfer, [&] { return transfer->buffered() >= enough || transfer->ended(); },
        node.session.stallTimeout.value_or(stallTimeout_));
    if (transfer->closed()) {
        return failTransfer(*transfer);
    }
    const qsizetype taken = transfer->take(out, wanted);
    if (taken > 0) {
        *got = std::uint32_t(taken);
        node.position += taken;
        return true;
    }
    return transfer->succeeded() || failTransfer(*transfer);
}

bool CurlInternetLayer::skipTo(Node& node, std::int64_t target) {
    char scratch[4096];
    while (node.position < target) {
        const auto wanted = std::uint32_t(std::min<std::int64_t>(sizeof scratch, target - node.position));
        std::uint32_t got = 0;
        if (!readBody(node, scratch, wanted, &got) || got == 0) {
            return false;
        }
    }
    return true;
}

std::int32_t CurlInternetLayer::InternetSetFilePointer(InternetHandle file, std::int32_t distanceToMove,
                                                       std::int32_t* distanceToMoveHigh,
                                                       std::uint32_t moveMethod, std::uintptr_t) {
    const auto node = find(file, UrlKind);
    if (!node || !node->transfer || (distanceToMoveHigh && *distanceToMoveHigh != 0)) {
        return -1;
    }
    if (moveMethod != FILE_BEGIN && moveMethod != FILE_CURRENT) {
        return -1;
    }
    const std::int64_t target = (moveMethod == FILE_BEGIN ? 0 : node->position) + distanceToMove;
    // The body only moves forward; nothing beyond a 32-bit position is offered.
    if (target < node->position || target > std::numeric_limits<std::int32_t>::max()) {
        return -1;
    }
    if (target == node->position) {
        return std::int32_t(target);
    }
    if (!node->readAny) {
        // Nothing read yet: ask for the rest of the resource from the target on.
        node->request.rangeFrom = target;
        const bool started = startExchange(*node);
        node->request.rangeFrom.reset();
        if (!started) {
            return -1;
        }
        const int status = node->transfer->status();
        if (status == 416 && unsatisfiedRangeTotal(node->transfer->rawHeaders()) == target) {
            // The resource ends right where the read is to start: there is nothing more to fetch.
            CurlDriver::instance().stop(*node->transfer);
            node->position = target;
            node->atEnd = true;
            return std::int32_t(target);
        }
        if (status == 206) {
            if (rangeStart(node->transfer->rawHeaders()) != target) {
                fail(ERROR_INTERNET_CONNECTION_ABORTED,
                     "The server sent another part than the one asked for");
                return -1;
            }
            node->position = target;
            return std::int32_t(target);
        }
        if (status != 200) {
            fail(ERROR_INTERNET_CONNECTION_ABORTED,
                 "The server refused the range: " + node->transfer->rawHeaders().split('\r').first());
            return -1;
        }
    }
    // The server sent the whole resource: walk up to the position.
    return skipTo(*node, target) ? std::int32_t(target) : -1;
}

bool CurlInternetLayer::InternetReadFile(InternetHandle file, void* buffer, std::uint32_t bytesToRead,
                                         std::uint32_t* bytesRead) {
    if (!bytesRead) {
        return false;
    }
    *bytesRead = 0;
    const auto node = find(file, RequestKind | UrlKind);
    if (!node || !buffer) {
        return false;
    }
    node->readAny = true;
    return readBody(*node, static_cast<char*>(buffer), bytesToRead, bytesRead);
}

bool CurlInternetLayer::InternetSetOption(InternetHandle session, std::uint32_t option, const void* buffer,
                                          std::uint32_t bufferLength) {
    const auto node = find(session, SessionKind);
    if (!node || !buffer || bufferLength != sizeof(std::uint32_t)) {
        return false;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, buffer, sizeof value);
    const std::chrono::milliseconds milliseconds(value);
    if (option == INTERNET_OPTION_CONNECT_TIMEOUT) {
        node->session.connectTimeout = milliseconds;
    } else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT) {
        node->session.stallTimeout = milliseconds;
    } else {
        return false;
    }
    return true;
}

bool CurlInternetLayer::InternetGetLastResponseInfo(std::uint32_t* error, char* buffer,
                                                    std::uint32_t* bufferLength) {
    if (!error || !bufferLength) {
        return false;
    }
    *error = lastError_;
    const auto needed = std::uint32_t(lastErrorText_.size() + 1);
    if (!buffer || *bufferLength < needed) {
        *bufferLength = needed;
        return false;
    }
    std::memcpy(buffer, lastErrorText_.constData(), size_t(lastErrorText_.size()));
    buffer[lastErrorText_.size()] = '\0';
    *bufferLength = needed - 1;
    return true;
}

bool CurlInternetLayer::InternetCloseHandle(InternetHandle handle) {
    if (!nodes_.count(handle)) {
        return false;
    }
    closeTree(handle);
    return true;
}

CurlInternetLayer& DefaultCurlLayer() {
    static CurlInternetLayer layer;
    return layer;
}

// The same object as DefaultCurlLayer gives, so timeouts and the own service set there also hold
// for callers that know only the interface.
InternetLayer& DefaultInternetLayer() {
    return DefaultCurlLayer();
}
