/*
 * Reads requests off one client socket, one at a time, and decides for each whether the HTTP
 * library or a hand-written reply answers it. Received bytes collect in an inbox that outlives the
 * single request, so what follows a head waits there for the next round. A quote request is first
 * counted, planned and delayed; a fault that needs raw bytes is then written straight to the
 * socket, and other requests go to the service's HTTP front.
 */
#include "Connection.h"

#include "quoteservice/SocketStream.h"
#include "quoteservice/server/RawReply.h"

namespace {

// A request head larger than this is refused.
constexpr std::size_t MaxHeadSize = 16 * 1024;

// Waits for a whole request head; its length (blank line included), or nothing when the connection ends.
std::optional<std::size_t> ReadHead(int socket, std::string& inbox) {
    for (;;) {
        const auto end = inbox.find("\r\n\r\n");
        if (end != std::string::npos) {
            return end + 4;
        }
        if (inbox.size() > MaxHeadSize || !ReadMore(socket, inbox, ConnectionIdleTimeout)) {
            return std::nullopt;
        }
    }
}

// "ADDR:PORT" of the socket's far end.
std::string PeerName(int socket) {
    std::string ip;
    int port = 0;
    std::string inbox;
    SocketStream(socket, inbox, ConnectionIdleTimeout).get_remote_ip_and_port(ip, port);
    return ip + ":" + std::to_string(port);
}

} // namespace

void ServeConnection(int socket, QuoteService& service) {
    const auto peer = PeerName(socket);
    std::string inbox;
    while (!service.Stop().IsRaised()) {
        const auto headSize = ReadHead(socket, inbox);
        if (!headSize) {
            // An inbox over the limit tells an oversized head from a connection that merely ended;
            // the latter gets no reply.
            if (inbox.size() > MaxHeadSize) {
                WriteRawReply(socket, BadRequestReply(), service.Stop());
            }
            return;
        }
        // Drops the four bytes of the closing blank line: a headSize of 40 hands 36 bytes to the
        // parser.
        const auto head = ParseRequestHead(std::string_view(inbox).substr(0, *headSize - 4));
        if (!head) {
            WriteRawReply(socket, BadRequestReply(), service.Stop());
            return;
        }
        const bool keepAlive = head->WantsKeepAlive();
        if (QuoteService::IsQuoteRequest(*head)) {
            service.Counts().CountQuoteRequest(head->method, peer);
            const auto plan = service.Plan(head->Symbol());
            if (!service.Stop().Sleep(plan.delay)) {
                return;
            }
            if (!plan.fixedBody && plan.fault.kind == FaultMode::Kind::Hang) {
                service.Stop().WaitUntilRaised();
                return;
            }
            if (!plan.fixedBody && NeedsRawReply(plan.fault.kind)) {
                // The library does not read this request, so its head is removed here; left in
                // place, it would be parsed and answered again next round.
                inbox.erase(0, *headSize);
                const auto line = service.NextLine(head->Symbol());
                const auto reply = MakeRawReply(plan.fault, line, std::time(nullptr), head->method == "HEAD",
                                                keepAlive, head->version);
                if (!WriteRawReply(socket, reply, service.Stop())) {
                    return;
                }
                continue;
            }
        }
        // The library reads the request from the inbox through the stream, so the head is
        // rewritten in place and any bytes behind it stay put.
        inbox.replace(0, *headSize, head->Normalised());
        SocketStream stream(socket, inbox, ConnectionIdleTimeout);
        bool closed = false;
        if (!service.Http().Answer(stream, !keepAlive, closed) || closed) {
            return;
        }
    }
}
