// quote-server: the CSV quote service as a program of its own, for a shared quote host, the demo run, the
// tests and the benchmarks.

#include "common/Errors.h"
#include "quoteservice/server/Connection.h"
#include "quoteservice/server/Connections.h"
#include "quoteservice/server/Listener.h"
#include "quoteservice/server/Options.h"
#include "quoteservice/server/QuoteService.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>

namespace {

constexpr int UsageFailure = 2;

// SIGINT and SIGTERM arrive as readable data here instead of interrupting a thread.
int OpenSignalChannel() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return signalfd(-1, &stopSignals, SFD_CLOEXEC);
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
void Run(const ServerOptions& options, int listener, int stopSignals, QuoteService& service) {
    Connections connections([&service](int socket) { ServeConnection(socket, service); });
    const auto deadline = options.lifetime ? std::chrono::steady_clock::now() + *options.lifetime
                                           : std::chrono::steady_clock::time_point::max();
    pollfd watched[3] = {{listener, POLLIN, 0}, {stopSignals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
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
            if (const int client = AcceptClient(listener); client >= 0) {
                connections.Start(client);
            }
        }
    }
    service.Shutdown();
    close(listener);
    connections.StopAll();
    close(stopSignals);
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    // A delay stands for a distant service's answer time: without this the kernel may let every wait run
    // about 50 µs long. The connection threads take the setting from this one.
    prctl(PR_SET_TIMERSLACK, 1UL);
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
        const int stopSignals = OpenSignalChannel();
        const int listener = OpenListener(options.bindAddress, options.port);
        std::printf("listening on %s:%u\n", options.bindAddress.c_str(), BoundPort(listener));
        std::fflush(stdout);
        Run(options, listener, stopSignals, service);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "quote-server: " << error.what() << "\n";
        return UsageFailure;
    }
}
