/*
 * Opens the server's IPv4 listening socket, tells which port it got and accepts clients on it.
 * Sockets are made close-on-exec, so a program executed from this process does not inherit them.
 * The descriptors returned belong to the caller.
 */
#include "Listener.h"

#include "common/Errors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

int OpenListener(const std::string& bindAddress, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) {
        throw ConversionError("--bind needs an IPv4 address, not \"" + bindAddress + "\"");
    }
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    // Runs left to right and stops at the first failure, so errno belongs to that step. The reuse
    // option has to precede bind; it lets a restarted server take a port whose old connections
    // still linger.
    if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 128) != 0) {
        // Copied before close, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        if (listener >= 0) {
            close(listener);
        }
        throw FileError("cannot listen on " + bindAddress + ":" + std::to_string(port) + ": " + reason);
    }
    return listener;
}

std::uint16_t BoundPort(int listener) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // With port 0 the kernel picks the port during bind, so the real number has to be asked for.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

int AcceptClient(int listener) {
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) {
        // Replies go out in several small writes; without this each waits for the client's delayed ACK.
        const int noDelay = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    }
    return client;
}
