#pragma once

#include "downloader/InternetLayer.h"

#include <QByteArray>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class CurlTransfer;
struct TransferRequest;

// The internet layer on libcurl. Handles are numbers that are never reused, so a stale handle never reaches
// another object; closing a handle closes every handle opened from it.
class CurlInternetLayer : public InternetLayer {
public:
    CurlInternetLayer();
    ~CurlInternetLayer() override;
    CurlInternetLayer(const CurlInternetLayer&) = delete;
    CurlInternetLayer& operator=(const CurlInternetLayer&) = delete;

    // connect: how long a server may take to accept; stall: how long a response may stay silent once that
    // allowance is spent. A call that waits longer fails; a transfer paused for a full buffer is not silent.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds stall);

    // The program's own service, while it runs: the first request of every exchange with exactly this host
    // and port carries "Authorization: Bearer SECRET"; a redirect's next hop and every other server never
    // see it. The calls the downloader makes stay as they are.
    void setOwnService(const QByteArray& host, std::uint16_t port, const QByteArray& secret);
    void clearOwnService();

    InternetHandle InternetOpen(const char* agent, std::int32_t accessType, const char* proxy,
                                const char* proxyBypass, std::uint32_t flags) override;
    InternetHandle InternetConnect(InternetHandle session, const char* serverName, std::uint16_t serverPort,
                                   const char* userName, const char* password, std::uint32_t service,
                                   std::uint32_t flags, std::uintptr_t context) override;
    InternetHandle HttpOpenRequest(InternetHandle connection, const char* verb, const char* objectName,
                                   const char* version, const char* referrer, const char* const* acceptTypes,
                                   std::uint32_t flags, std::uintptr_t context) override;
    bool HttpSendRequest(InternetHandle request, const char* headers, std::uint32_t headersLength,
                         const void* optional, std::uint32_t optionalLength) override;
    bool HttpQueryInfo(InternetHandle request, std::uint32_t infoLevel, void* buffer,
                       std::uint32_t* bufferLength, std::uint32_t* index) override;
    InternetHandle InternetOpenUrl(InternetHandle session, const char* url, const char* headers,
                                   std::uint32_t headersLength, std::uint32_t flags,
                                   std::uintptr_t context) override;
    std::int32_t InternetSetFilePointer(InternetHandle file, std::int32_t distanceToMove,
                                        std::int32_t* distanceToMoveHigh, std::uint32_t moveMethod,
                                        std::uintptr_t context) override;
    bool InternetReadFile(InternetHandle file, void* buffer, std::uint32_t bytesToRead,
                          std::uint32_t* bytesRead) override;
    bool InternetSetOption(InternetHandle session, std::uint32_t option, const void* buffer,
                           std::uint32_t bufferLength) override;
    bool InternetGetLastResponseInfo(std::uint32_t* error, char* buffer,
                                     std::uint32_t* bufferLength) override;
    bool InternetCloseHandle(InternetHandle handle) override;

private:
    struct Node;
    std::shared_ptr<Node> find(InternetHandle handle, int kinds) const;
    InternetHandle add(std::shared_ptr<Node> node);
    void closeTree(InternetHandle handle);
    // Starts the node's exchange and waits for the response headers, following redirects.
    bool startExchange(Node& node);
    // The request with the own service's secret when it goes to that service; otherwise as it is.
    TransferRequest withOwnSecret(const TransferRequest& request) const;
    // One request of that exchange.
    bool exchange(Node& node, const TransferRequest& request);
    // Waits for a full buffer or the end of the body, then hands over what there is.
    bool readBody(Node& node, char* out, std::uint32_t wanted, std::uint32_t* got);
    // Reads and drops body bytes up to the target position.
    bool skipTo(Node& node, std::int64_t target);

    std::map<InternetHandle, std::shared_ptr<Node>> nodes_;
    // Notes why a call fails; returns false for the caller to pass on.
    bool fail(std::uint32_t error, const QByteArray& text);
    bool failTransfer(const CurlTransfer& transfer);

    InternetHandle lastHandle_ = 0;
    std::chrono::milliseconds connectTimeout_{10000};
    std::chrono::milliseconds stallTimeout_{15000};
    std::uint32_t lastError_ = 0;
    QByteArray lastErrorText_;
    struct OwnService {
        QByteArray host;
        std::uint16_t port = 0;
        QByteArray authorization; // the whole header line
    };
    std::optional<OwnService> ownService_;
};

// The process-wide layer that DefaultInternetLayer gives; its timeouts are 10 s to connect and 15 s of
// silence unless set.
CurlInternetLayer& DefaultCurlLayer();
