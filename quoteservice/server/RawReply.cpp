/*
 * Builds and sends the replies that break HTTP on purpose or end a connection early. MakeRawReply
 * turns a fault and a quote line into status line, headers, body, byte count and ending without
 * touching the socket; WriteRawReply then carries that out. Content-Length, where present, states
 * the whole body, while bodyBytesSent says how much of it really goes out. A false result from
 * WriteRawReply tells the connection loop to stop, and the socket is closed by its owner
 * afterwards.
 */
#include "RawReply.h"

#include "quoteservice/HttpText.h"
#include "quoteservice/SocketStream.h"

#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

const std::string NotFoundPage = "<html><head><title>404 File Not Found</title></head>"
                                 "<body><h1>File Not Found</h1></body></html>\r\n";

// An error page whose commas cut it into more fields than a quote line has.
const std::string CommaPage = "<html><body><p>Sorry, this page, the one you asked for, is not here, not now, "
                              "not later, not ever, so, please, go back.</p></body></html>\r\n";

// Up to the middle of the line's last field: the line's break and at least one digit stay unsent.
std::size_t InsideLastField(const std::string& line) {
    const auto comma = line.rfind(',');
    if (comma == std::string::npos) {
        return line.size() / 2;
    }
    const auto end = line.find_first_of("\r\n", comma);
    const auto fieldLength = (end == std::string::npos ? line.size() : end) - comma - 1;
    // For "A,12.50" plus its line break the comma is at 1 and the field is 5 long, so 1 + 1 + 2 =
    // 4 bytes go out: "A,12".
    return comma + 1 + fieldLength / 2;
}

// Lets the peer's kernel take what was sent before the reset, so the client sees the partial body first.
void WaitUntilSent(int socket, const StopFlag& stop) {
    // At most 200 waits of 10 ms, about 2 seconds, so a peer that stops reading cannot hold the
    // thread for long. A raised stop flag ends the wait sooner.
    for (int attempt = 0; attempt < 200; ++attempt) {
        int unsent = 0;
        if (ioctl(socket, SIOCOUTQ, &unsent) != 0 || unsent == 0 ||
            !stop.Sleep(std::chrono::milliseconds(10))) {
            return;
        }
    }
}

} // namespace

// Has to name the same kinds as the switch in MakeRawReply. A kind missing here would reach the
// library, whose handler would treat it as an ordinary quote.
bool NeedsRawReply(FaultMode::Kind kind) {
    using Kind = FaultMode::Kind;
    return kind == Kind::NotFound || kind == Kind::ShortBody || kind == Kind::Reset || kind == Kind::Drip ||
           kind == Kind::NoContentLength || kind == Kind::NoBlankAfterColon || kind == Kind::CutLastField ||
           kind == Kind::CommaPage;
}

std::string RawReply::HeadText() const {
    std::string text = statusLine + "\r\n";
    for (const auto& [name, value] : headers) {
        text += name + separator + value + "\r\n";
    }
    return text + "\r\n";
}

RawReply MakeRawReply(const FaultMode& fault, const std::string& line, std::time_t now, bool head,
                      bool keepAlive, const std::string& version) {
    using Kind = FaultMode::Kind;
    RawReply reply;
    reply.statusLine = "HTTP/1.1 200 OK";
    reply.body = line;
    reply.bodyBytesSent = line.size();
    const auto lastModified = std::make_pair(std::string("Last-Modified"), HttpDate(now));
    // Measures the body at the moment of the call, so a case that replaces the body must do that
    // before building its headers.
    const auto length = [&reply] {
        return std::make_pair(std::string("Content-Length"), std::to_string(reply.body.size()));
    };
    switch (fault.kind) {
    case Kind::NotFound:
        reply.statusLine = "HTTP/1.1 404 File Not Found";
        reply.body = NotFoundPage;
        reply.bodyBytesSent = reply.body.size();
        reply.headers = {{"Content-Type", "text/html"}, length()};
        break;
    case Kind::CommaPage:
        reply.statusLine = "HTTP/1.1 404 Not Found";
        reply.body = CommaPage;
        reply.bodyBytesSent = reply.body.size();
        reply.headers = {{"Content-Type", "text/html"}, length()};
        break;
    case Kind::CutLastField:
        reply.headers = {{"Content-Type", "text/csv"}, length(), lastModified};
        reply.bodyBytesSent = InsideLastField(line);
        reply.ending = RawReply::Ending::Close;
        break;
    case Kind::ShortBody:
    case Kind::Reset:
        reply.headers = {{"Content-Type", "text/csv"}, length(), lastModified};
        reply.bodyBytesSent = line.size() / 2;
        reply.ending = fault.kind == Kind::Reset ? RawReply::Ending::Reset : RawReply::Ending::Close;
        break;
    case Kind::Drip:
        reply.headers = {{"Content-Type", "text/csv"}, length(), lastModified};
        reply.drip = std::chrono::milliseconds(fault.amount);
        break;
    case Kind::NoContentLength:
        reply.headers = {{"Content-Type", "text/csv"}, lastModified};
        // With no length announced, the end of the connection is what marks the end of the body.
        reply.ending = RawReply::Ending::Close;
        break;
    case Kind::NoBlankAfterColon:
        reply.headers = {{"Content-Type", "text/csv"}, length(), lastModified};
        reply.separator = ":";
        break;
    default:
        break;
    }
    if (head) {
        // Without a body there is nothing to cut short or reset; only an unannounced length forces a close.
        reply.bodyBytesSent = 0;
        reply.drip = {};
        if (reply.ending == RawReply::Ending::Reset || fault.kind == Kind::ShortBody ||
            fault.kind == Kind::CutLastField) {
            reply.ending = RawReply::Ending::KeepOpen;
        }
    }
    // Comes after the HEAD rules, because those may have set the ending back to KeepOpen. A Reset
    // stays a Reset.
    if (!keepAlive) {
        reply.ending = reply.ending == RawReply::Ending::KeepOpen ? RawReply::Ending::Close : reply.ending;
    }
    // Written once the ending is final, so the header agrees with what happens to the socket.
    // HTTP/1.1 keeps connections open by default, but a 1.0 client has to be told.
    if (reply.ending != RawReply::Ending::KeepOpen) {
        reply.headers.emplace_back("Connection", "close");
    } else if (version == "HTTP/1.0") {
        reply.headers.emplace_back("Connection", "Keep-Alive");
    }
    return reply;
}

RawReply BadRequestReply() {
    RawReply reply;
    reply.statusLine = "HTTP/1.1 400 Bad Request";
    reply.headers = {{"Content-Length", "0"}, {"Connection", "close"}};
    reply.ending = RawReply::Ending::Close;
    return reply;
}

bool WriteRawReply(int socket, const RawReply& reply, const StopFlag& stop) {
    const auto head = reply.HeadText();
    if (!SendAll(socket, head.data(), head.size())) {
        return false;
    }
    if (reply.drip.count() > 0) {
        for (std::size_t i = 0; i < reply.bodyBytesSent; ++i) {
            // Pauses before each byte except the first: 60 bytes at 100 ms take 59 pauses, about
            // 5.9 seconds. With a drip of 0 the body goes out in one piece below.
            if ((i > 0 && !stop.Sleep(reply.drip)) || !SendAll(socket, reply.body.data() + i, 1)) {
                return false;
            }
        }
    } else if (!SendAll(socket, reply.body.data(), reply.bodyBytesSent)) {
        return false;
    }
    switch (reply.ending) {
    case RawReply::Ending::KeepOpen:
        return true;
    case RawReply::Ending::Close:
        // Ends just the sending direction: the client reads what was sent and then sees the end of
        // the stream.
        shutdown(socket, SHUT_WR);
        return false;
    case RawReply::Ending::Reset: {
        WaitUntilSent(socket, stop);
        // Lingering switched on with a time of zero makes the later close send a reset instead of
        // a normal ending. Such a close also discards unsent data, which is why the wait comes
        // first.
        const linger abortive{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        return false;
    }
    }
    return false;
}
