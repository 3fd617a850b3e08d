#pragma once

#include <cstdint>

// The platform calls the downloader makes, with the arguments it passes. Text arguments are 8-bit strings;
// a null pointer stands for "none". Every wait inside a call is bounded, and while a call waits on the
// network it lets pending window messages run (PumpMessages). Whatever runs there may close the handle
// the call is using; the call then fails as a call on a closed handle fails.

// An opaque handle to a session, connection, request or opened URL; 0 is no handle.
using InternetHandle = std::uintptr_t;

// Access types for InternetOpen.
constexpr std::int32_t INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr std::int32_t INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr std::int32_t INTERNET_OPEN_TYPE_PROXY = 3;

// Service for InternetConnect.
constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;

// Request flags.
constexpr std::uint32_t INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr std::uint32_t INTERNET_FLAG_EXISTING_CONNECT = 0x20000000u;

// Information levels for HttpQueryInfo.
constexpr std::uint32_t HTTP_QUERY_STATUS_CODE = 19;
constexpr std::uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;

// Options for InternetSetOption on a session, in milliseconds (a 32-bit unsigned value): how long a server
// may take to accept, and how long a response may then stay silent. Silence counts from the end of the
// connect allowance, so a request waits at most the two added up.
constexpr std::uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr std::uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

// What made the last failing call fail, as InternetGetLastResponseInfo reports it.
constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_INTERNET_TIMEOUT = 12002;
constexpr std::uint32_t ERROR_INTERNET_INVALID_URL = 12005;
constexpr std::uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr std::uint32_t ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr std::uint32_t ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr std::uint32_t ERROR_INTERNET_CONNECTION_ABORTED = 12030;

// Move methods for InternetSetFilePointer.
constexpr std::uint32_t FILE_BEGIN = 0;
constexpr std::uint32_t FILE_CURRENT = 1;

class InternetLayer {
public:
    virtual ~InternetLayer() = default;

    // A session; 0 when it cannot be opened.
    virtual InternetHandle InternetOpen(const char* agent, std::int32_t accessType, const char* proxy,
                                        const char* proxyBypass, std::uint32_t flags) = 0;

    // A connection to a server ("host" or "host:port"); no network traffic yet. Port 0 means the default.
    virtual InternetHandle InternetConnect(InternetHandle session, const char* serverName,
                                           std::uint16_t serverPort, const char* userName,
                                           const char* password, std::uint32_t service, std::uint32_t flags,
                                           std::uintptr_t context) = 0;

    // A request on a connection; sent by HttpSendRequest.
    virtual InternetHandle HttpOpenRequest(InternetHandle connection, const char* verb,
                                           const char* objectName, const char* version, const char* referrer,
                                           const char* const* acceptTypes, std::uint32_t flags,
                                           std::uintptr_t context) = 0;

    // Sends the request and returns once the response headers have arrived or the request failed.
    virtual bool HttpSendRequest(InternetHandle request, const char* headers, std::uint32_t headersLength,
                                 const void* optional, std::uint32_t optionalLength) = 0;

    // Copies the requested information and a terminating NUL into the buffer and sets *bufferLength to the
    // length without the NUL. When it does not fit, fails, leaves the buffer alone and sets *bufferLength to
    // the size needed.
    virtual bool HttpQueryInfo(InternetHandle request, std::uint32_t infoLevel, void* buffer,
                               std::uint32_t* bufferLength, std::uint32_t* index) = 0;

    // Sends a GET for the whole URL and returns once the response headers have arrived; 0 when it failed.
    virtual InternetHandle InternetOpenUrl(InternetHandle session, const char* url, const char* headers,
                                           std::uint32_t headersLength, std::uint32_t flags,
                                           std::uintptr_t context) = 0;

    // Moves the read position of an opened URL; returns the new position, or -1.
    virtual std::int32_t InternetSetFilePointer(InternetHandle file, std::int32_t distanceToMove,
                                                std::int32_t* distanceToMoveHigh, std::uint32_t moveMethod,
                                                std::uintptr_t context) = 0;

    // Reads up to bytesToRead bytes of the body; *bytesRead is 0 at its end.
    virtual bool InternetReadFile(InternetHandle file, void* buffer, std::uint32_t bytesToRead,
                                  std::uint32_t* bytesRead) = 0;

    // Sets an option of a session; requests opened from it afterwards use it.
    virtual bool InternetSetOption(InternetHandle session, std::uint32_t option, const void* buffer,
                                   std::uint32_t bufferLength) = 0;

    // The error code and the transport's own words for the last call that failed (0 and no text when none
    // has). The text and a NUL go into the buffer as for HttpQueryInfo; when they do not fit, fails and sets
    // *bufferLength to the size needed.
    virtual bool InternetGetLastResponseInfo(std::uint32_t* error, char* buffer,
                                             std::uint32_t* bufferLength) = 0;

    // Closes a handle and every handle opened from it.
    virtual bool InternetCloseHandle(InternetHandle handle) = 0;
};

// The process-wide layer on libcurl.
InternetLayer& DefaultInternetLayer();
