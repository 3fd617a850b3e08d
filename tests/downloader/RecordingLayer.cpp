#include "RecordingLayer.h"

#include <cstring>

namespace {

// A null pointer gives a bare null and an empty string a pair of quotes, so a log line tells the
// two apart.
QString text(const char* value) {
    return value ? QString("\"%1\"").arg(QString::fromLatin1(value)) : "null";
}

// Lower case without padding: 255 gives 0xff.
QString hex(std::uint32_t value) {
    return "0x" + QString::number(value, 16);
}

} // namespace

InternetHandle RecordingLayer::make(bool ok) {
    if (!ok) {
        return 0;
    }
    open.insert(++lastHandle_);
    return lastHandle_;
}

InternetHandle RecordingLayer::InternetOpen(const char* agent, std::int32_t accessType, const char* proxy,
                                            const char* proxyBypass, std::uint32_t flags) {
    calls << QString("InternetOpen(%1, %2, %3, %4, %5)")
                 .arg(text(agent))
                 .arg(accessType)
                 .arg(text(proxy), text(proxyBypass))
                 .arg(flags);
    return make(!sessionFails);
}

InternetHandle RecordingLayer::InternetConnect(InternetHandle session, const char* serverName,
                                               std::uint16_t serverPort, const char* userName,
                                               const char* password, std::uint32_t service,
                                               std::uint32_t flags, std::uintptr_t context) {
    calls << QString("InternetConnect(%1, %2, %3, %4, %5, %6, %7, %8)")
                 .arg(session)
                 .arg(text(serverName))
                 .arg(serverPort)
                 .arg(text(userName), text(password))
                 .arg(service)
                 .arg(flags)
                 .arg(context);
    // A session that is not open gives 0 here, and that 0 then fails as a connection in
    // HttpOpenRequest, so one early failure carries through the chain.
    return make(open.contains(session));
}

InternetHandle RecordingLayer::HttpOpenRequest(InternetHandle connection, const char* verb,
                                               const char* objectName, const char* version,
                                               const char* referrer, const char* const* acceptTypes,
                                               std::uint32_t flags, std::uintptr_t context) {
    // The accept types are logged only as present or null, since an address would differ from run
    // to run.
    calls << QString("HttpOpenRequest(%1, %2, %3, %4, %5, %6, %7, %8)")
                 .arg(connection)
                 .arg(text(verb), text(objectName), text(version), text(referrer))
                 .arg(acceptTypes ? "types" : "null", hex(flags))
                 .arg(context);
    return make(open.contains(connection));
}

bool RecordingLayer::HttpSendRequest(InternetHandle request, const char* headers, std::uint32_t headersLength,
                                     const void* optional, std::uint32_t optionalLength) {
    calls << QString("HttpSendRequest(%1, %2, %3, %4, %5)")
                 .arg(request)
                 .arg(text(headers))
                 .arg(headersLength)
                 .arg(optional ? "data" : "null")
                 .arg(optionalLength);
    return open.contains(request);
}

bool RecordingLayer::HttpQueryInfo(InternetHandle request, std::uint32_t infoLevel, void* buffer,
                                   std::uint32_t* bufferLength, std::uint32_t* index) {
    const bool blank = *bufferLength > 0 && static_cast<const char*>(buffer)[*bufferLength - 1] == ' ';
    calls << QString("HttpQueryInfo(%1, %2, %3, %4%5)")
                 .arg(request)
                 .arg(infoLevel)
                 .arg(*bufferLength)
                 .arg(index ? QString::number(*index) : "null", blank ? "" : ", filled");
    const std::optional<QByteArray> answer =
        infoLevel == HTTP_QUERY_RAW_HEADERS_CRLF ? rawHeaders : statusCode;
    if (!open.contains(request) || !answer) {
        return false;
    }
    if (*bufferLength < answer->size() + 1) {
        *bufferLength = std::uint32_t(answer->size() + 1);
        return false;
    }
    std::memcpy(buffer, answer->constData(), size_t(answer->size()) + 1);
    *bufferLength = std::uint32_t(answer->size());
    return true;
}

InternetHandle RecordingLayer::InternetOpenUrl(InternetHandle session, const char* url, const char* headers,
                                               std::uint32_t headersLength, std::uint32_t flags,
                                               std::uintptr_t context) {
    calls << QString("InternetOpenUrl(%1, %2, %3, %4, %5, %6)")
                 .arg(session)
                 .arg(text(url), text(headers))
                 .arg(headersLength)
                 .arg(hex(flags))
                 .arg(context);
    // One counter serves all handles, so chunks and failingRead count from the latest open, even
    // one that failed.
    reads_ = 0;
    return make(open.contains(session) && !openUrlFails);
}

std::int32_t RecordingLayer::InternetSetFilePointer(InternetHandle file, std::int32_t distanceToMove,
                                                    std::int32_t* distanceToMoveHigh,
                                                    std::uint32_t moveMethod, std::uintptr_t context) {
    calls << QString("InternetSetFilePointer(%1, %2, %3, %4, %5)")
                 .arg(file)
                 .arg(distanceToMove)
                 .arg(distanceToMoveHigh ? "high" : "null")
                 .arg(moveMethod)
                 .arg(context);
    if (!open.contains(file)) {
        return -1;
    }
    return seekResult.value_or(distanceToMove);
}

bool RecordingLayer::InternetReadFile(InternetHandle file, void* buffer, std::uint32_t bytesToRead,
                                      std::uint32_t* bytesRead) {
    calls << QString("InternetReadFile(%1, %2)").arg(file).arg(bytesToRead);
    *bytesRead = 0;
    const int read = reads_++;
    if (!open.contains(file) || read == failingRead) {
        return false;
    }
    if (read < chunks.size()) {
        const QByteArray& chunk = chunks[read];
        std::memcpy(buffer, chunk.constData(), size_t(chunk.size()));
        *bytesRead = std::uint32_t(chunk.size());
    }
    return true;
}

bool RecordingLayer::InternetSetOption(InternetHandle session, std::uint32_t option, const void* buffer,
                                       std::uint32_t bufferLength) {
    const bool number = buffer && bufferLength == sizeof(std::uint32_t);
    std::uint32_t value = 0;
    if (number) {
        std::memcpy(&value, buffer, sizeof value);
    }
    calls << QString("InternetSetOption(%1, %2, %3)")
                 .arg(session)
                 .arg(option)
                 .arg(number ? QString::number(value) : QString("%1 bytes").arg(bufferLength));
    return open.contains(session) && number;
}

bool RecordingLayer::InternetGetLastResponseInfo(std::uint32_t* error, char* buffer,
                                                 std::uint32_t* bufferLength) {
    calls << QString("InternetGetLastResponseInfo(%1)").arg(*bufferLength);
    *error = lastError;
    // The error number is already set here, so the caller gets it even when the text does not fit.
    // An empty text still needs one byte.
    if (*bufferLength < lastErrorText.size() + 1) {
        *bufferLength = std::uint32_t(lastErrorText.size() + 1);
        return false;
    }
    std::memcpy(buffer, lastErrorText.constData(), size_t(lastErrorText.size()) + 1);
    *bufferLength = std::uint32_t(lastErrorText.size());
    return true;
}

bool RecordingLayer::InternetCloseHandle(InternetHandle handle) {
    calls << QString("InternetCloseHandle(%1)").arg(handle);
    // Closing a handle twice fails the second time. Handles made from this one stay in the set
    // until they are closed themselves, so leftovers can be found there.
    return open.remove(handle);
}
