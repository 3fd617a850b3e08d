#pragma once

#include "quoteservice/server/FaultMode.h"
#include "quoteservice/server/StopFlag.h"

#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

// A reply the HTTP library cannot produce (a reason phrase of our own, malformed headers, a body cut short,
// a reset), written byte for byte on the socket.
struct RawReply {
    enum class Ending { KeepOpen, Close, Reset };

    std::string statusLine;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string separator = ": ";
    std::string body;
    std::size_t bodyBytesSent = 0;
    std::chrono::milliseconds drip{0};
    Ending ending = Ending::KeepOpen;

    std::string HeadText() const;
};

bool NeedsRawReply(FaultMode::Kind kind);

// The reply for a fault that needs one; line is the quote line the body is made from. A HEAD request gets the
// same status line and headers without a body, on a connection kept open unless the headers close it.
RawReply MakeRawReply(const FaultMode& fault, const std::string& line, std::time_t now, bool head,
                      bool keepAlive, const std::string& version);

RawReply BadRequestReply();

// Writes the reply; true when the connection stays open for another request.
bool WriteRawReply(int socket, const RawReply& reply, const StopFlag& stop);
