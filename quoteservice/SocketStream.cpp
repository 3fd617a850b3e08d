/*
 * Moves bytes between a connected socket and the HTTP library, with waits bounded by poll. Reads
 * drain the caller's pending buffer before touching the socket, and refill that same buffer
 * through ReadMore; writes go straight to SendAll. The stream neither owns nor closes the socket,
 * and pending must outlive it because only a reference is held.
 */
#include "SocketStream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

constexpr int ReadChunk = 4096;

using AddressOf = int (*)(int, sockaddr*, socklen_t*);

std::pair<std::string, int> Address(int socket, AddressOf query) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    query(socket, reinterpret_cast<sockaddr*>(&address), &length);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return {text, ntohs(address.sin_port)};
}

// Waits for input; false on timeout or error. Shutting the socket down wakes it.
bool WaitReadable(int socket, std::chrono::milliseconds timeout) {
    pollfd watched{socket, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&watched, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    // A hang-up or socket error also counts as ready; the recv that follows then reports it.
    return ready > 0;
}

} // namespace

bool ReadMore(int socket, std::string& inbox, std::chrono::milliseconds timeout) {
    if (!WaitReadable(socket, timeout)) {
        return false;
    }
    char buffer[ReadChunk];
    ssize_t received = 0;
    do {
        received = recv(socket, buffer, sizeof buffer, 0);
    } while (received < 0 && errno == EINTR);
    // Zero means the peer closed its side in good order, so nothing more will come.
    if (received <= 0) {
        return false;
    }
    inbox.append(buffer, static_cast<std::size_t>(received));
    return true;
}

bool SendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE. A
        // send may take only part of the data, hence the loop.
        const auto sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool SocketStream::is_readable() const {
    return !pending_.empty() || WaitReadable(socket_, timeout_);
}

bool SocketStream::is_writable() const {
    pollfd watched{socket_, POLLOUT, 0};
    return poll(&watched, 1, static_cast<int>(timeout_.count())) > 0 && (watched.revents & POLLOUT) != 0;
}

ssize_t SocketStream::read(char* data, size_t size) {
    if (pending_.empty() && !ReadMore(socket_, pending_, timeout_)) {
        return -1;
    }
    // Hands out at most what is buffered; with 100 bytes pending and room for 40, the other 60
    // wait for the next read.
    const auto count = std::min(size, pending_.size());
    std::memcpy(data, pending_.data(), count);
    pending_.erase(0, count);
    return static_cast<ssize_t>(count);
}

ssize_t SocketStream::write(const char* data, size_t size) {
    return SendAll(socket_, data, size) ? static_cast<ssize_t>(size) : -1;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    std::tie(ip, port) = Address(socket_, getpeername);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    std::tie(ip, port) = Address(socket_, getsockname);
}
