// quote-server: a local stand-in for the CSV quote service, for the demo run, the tests and the benchmarks.

#include "Connection.h"
#include "Connections.h"
#include "Errors.h"
#include "Options.h"
#include "QuoteService.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

constexpr int UsageFailure = 2;

// Throws ConversionError for an address that is not IPv4, FileError when the port cannot be had.
int OpenListener(const std::string& bindAddress, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) {
        throw ConversionError("--bind needs an IPv4 address, not \"" + bindAddress + "\"");
    }
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 128) != 0) {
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
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// SIGINT and SIGTERM arrive as readable data here instead of interrupting a thread.
int OpenSignalChannel() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

// False when standard input has reached its end.
bool DrainInput() {
    char buffer[512];
    ssize_t count = 0;
    do {
        count = read(STDIN_FILENO, buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    return count > 0;
}

// Accepts clients until a signal, the end of standard input (when asked for) or the lifetime ends the run.
void Run(const ServerOptions& options, int listener, int signals, QuoteService& service) {
    Connections connections([&service](int socket) { ServeConnection(socket, service); });
    const auto deadline = options.lifetime ? std::chrono::steady_clock::now() + *options.lifetime
                                           : std::chrono::steady_clock::time_point::max();
    pollfd watched[3] = {{listener, POLLIN, 0}, {signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const nfds_t watchedCount = options.stopOnStdinEof ? 3 : 2;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            break;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        const int timeout = options.lifetime ? static_cast<int>(std::min<long long>(left, 60'000)) : -1;
        if (poll(watched, watchedCount, timeout) < 0 && errno != EINTR) {
            break;
        }
        if (watched[1].revents != 0 || (watchedCount == 3 && watched[2].revents != 0 && !DrainInput())) {
            break;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // Replies go out in several small writes; without this each waits for the client's delayed
                // ACK.
                const int noDelay = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
                connections.Start(client);
            }
        }
    }
    service.Stop().Raise();
    close(listener);
    connections.StopAll();
    close(signals);
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << UsageText;
            return 0;
        }
        auto replies = options.repliesFile.empty() ? Replies() : Replies::Load(options.repliesFile);
        QuoteService service(options, std::move(replies));
        // Before the port is announced, so that a signal sent as soon as it is still stops the server
        // cleanly.
        const int signals = OpenSignalChannel();
        const int listener = OpenListener(options.bindAddress, options.port);
        std::printf("listening on %s:%u\n", options.bindAddress.c_str(), BoundPort(listener));
        std::fflush(stdout);
        Run(options, listener, signals, service);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "quote-server: " << error.what() << "\n";
        return UsageFailure;
    }
}
