#pragma once

#include "downloader/InternetLayer.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

// Records every call with its arguments as a line of text and answers from a script. Handles count up from
// 1; a call on a handle that is not open fails. It never touches the network and never pumps.
class RecordingLayer : public InternetLayer {
public:
    QStringList calls;
    QSet<InternetHandle> open;

    bool sessionFails = false;
    bool openUrlFails = false;
    // The raw headers the header query returns (a NUL is added); none makes that query fail.
    std::optional<QByteArray> rawHeaders = QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n");
    // The status code the status query returns; none makes that query fail.
    std::optional<QByteArray> statusCode = QByteArray("200");
    // The bodies of successive reads; after the last one reads return 0 bytes.
    QList<QByteArray> chunks = {"hello"};
    int failingRead = -1;
    // What a seek returns; none returns the distance.
    std::optional<std::int32_t> seekResult;
    // What the last-error query answers.
    std::uint32_t lastError = 0;
    QByteArray lastErrorText;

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
    InternetHandle make(bool ok);
    InternetHandle lastHandle_ = 0;
    int reads_ = 0;
};
