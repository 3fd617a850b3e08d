/*
 * Serves one client connection, request after request, on a single socket. Bytes gather in one
 * string, inbox, which ServeConnection owns: ReadHead fills it until a head is complete, then the
 * request is either answered here with a raw reply or passed to the HTTP library, which reads it
 * back out of inbox through ConnectionStream. What inbox holds beyond the current request is kept
 * for the next turn of the loop, so each path that goes on must take its own request out first.
 */
#include "Connection.h"

#include "quoteservice/RawReply.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace {

// A request head larger than this is refused.
constexpr std::size_t MaxHeadSize = 16 * 1024;
constexpr int ReadChunk = 4096;

std::pair<std::string, int> Address(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return {text, ntohs(address.sin_port)};
}

// Waits for input; false on timeout or error. The server's stop shuts the socket down, which wakes this.
bool WaitReadable(int socket, std::chrono::milliseconds timeout) {
    pollfd watched{socket, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&watched, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    // A hang-up or socket error also makes poll return above 0; the recv that follows then tells
    // which it was.
    return ready > 0;
}

// Appends what arrives on the socket to inbox; false when the peer closed, failed or stayed silent.
bool ReadMore(int socket, std::string& inbox, std::chrono::milliseconds timeout) {
    if (!WaitReadable(socket, timeout)) {
        return false;
    }
    char buffer[ReadChunk];
    ssize_t received = 0;
    do {
        received = recv(socket, buffer, sizeof buffer, 0);
    } while (received < 0 && errno == EINTR);
    // Zero means the peer closed its side, a negative value an error; in both cases inbox is left
    // as it was.
    if (received <= 0) {
        return false;
    }
    inbox.append(buffer, static_cast<std::size_t>(received));
    return true;
}

// The library reads its request from here: first what the connection already holds, then the socket.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int socket, std::string& inbox) : socket_(socket), inbox_(inbox) {}

    bool is_readable() const override {
        // Bytes already taken off the socket no longer show up in poll, so inbox has to be asked
        // first.
        return !inbox_.empty() || WaitReadable(socket_, QuoteService::IdleTimeout);
    }
    bool is_writable() const override {
        pollfd watched{socket_, POLLOUT, 0};
        // poll also wakes for errors and hang-ups, hence the separate test for POLLOUT.
        return poll(&watched, 1, static_cast<int>(QuoteService::IdleTimeout.count() * 1000)) > 0 &&
               (watched.revents & POLLOUT) != 0;
    }
    ssize_t read(char* data, size_t size) override {
        if (inbox_.empty() && !ReadMore(socket_, inbox_, QuoteService::IdleTimeout)) {
            return -1;
        }
        // May give fewer bytes than asked for; the library has to call again for more. What it
        // does not take stays in inbox.
        const auto count = std::min(size, inbox_.size());
        std::memcpy(data, inbox_.data(), count);
        inbox_.erase(0, count);
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* data, size_t size) override {
        return SendAll(socket_, data, size) ? static_cast<ssize_t>(size) : -1;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        std::tie(ip, port) = Address(address);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        std::tie(ip, port) = Address(address);
    }
    socket_t socket() const override { return socket_; }

private:
    int socket_;
    // Borrowed, not copied: what the library reads disappears from the caller's string, which must
    // outlive the stream.
    std::string& inbox_;
};

// Waits for a whole request head; its length (blank line included), or nothing when the connection ends.
std::optional<std::size_t> ReadHead(int socket, std::string& inbox) {
    for (;;) {
        // The search comes before the size test, so a complete head is not refused for the bytes
        // of later requests behind it. For "GET / HTTP/1.1" and its blank line the match is at 14
        // and the result is 18.
        const auto end = inbox.find("\r\n\r\n");
        if (end != std::string::npos) {
            return end + 4;
        }
        if (inbox.size() > MaxHeadSize || !ReadMore(socket, inbox, QuoteService::IdleTimeout)) {
            return std::nullopt;
        }
    }
}

} // namespace

std::string PeerName(int socket) {
    std::string ip;
    int port = 0;
    std::string inbox;
    ConnectionStream(socket, inbox).get_remote_ip_and_port(ip, port);
    return ip + ":" + std::to_string(port);
}

void ServeConnection(int socket, QuoteService& service) {
    const auto peer = PeerName(socket);
    std::string inbox;
    while (!service.Stop().IsRaised()) {
        const auto headSize = ReadHead(socket, inbox);
        if (!headSize) {
            // ReadHead gives nothing for an oversized head as well as for a closed or silent
            // connection. A failed read adds nothing to inbox, so its size tells them apart, and
            // only the oversized head gets a reply.
            if (inbox.size() > MaxHeadSize) {
                WriteRawReply(socket, BadRequestReply(), service.Stop());
            }
            return;
        }
        // The four bytes of the closing blank line are left out of what is parsed.
        const auto head = ParseRequestHead(std::string_view(inbox).substr(0, *headSize - 4));
        if (!head) {
            WriteRawReply(socket, BadRequestReply(), service.Stop());
            return;
        }
        if (const auto refusal = service.Refusal(*head)) {
            WriteRawReply(socket, *refusal, service.Stop());
            return;
        }
        const bool keepAlive = head->WantsKeepAlive();
        if (QuoteService::IsQuoteRequest(*head)) {
            service.Counts().CountQuoteRequest(head->method, peer);
            const auto plan = service.Plan(head->Symbol());
            if (!service.Stop().Sleep(plan.delay)) {
                return;
            }
            // A plan with a fixed body skips both fault branches and is answered by the library
            // below.
            if (!plan.fixedBody && plan.fault.kind == FaultMode::Kind::Hang) {
                service.Stop().WaitUntilRaised();
                return;
            }
            if (!plan.fixedBody && NeedsRawReply(plan.fault.kind)) {
                // The library does not see this request, so its head is removed here; otherwise
                // the next turn would find the same head and answer it again.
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
        // The library parses the rewritten head, not the client's own bytes. Only the head is
        // swapped; anything after it stays in place behind the new text.
        inbox.replace(0, *headSize, head->Normalised());
        ConnectionStream stream(socket, inbox);
        bool closed = false;
        if (!service.Http().Answer(stream, !keepAlive, closed) || closed) {
            return;
        }
    }
}
