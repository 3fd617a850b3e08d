/*
 * Opens listening sockets, accepts clients and finds out whether a connection's far end belongs to
 * this process. For that check the connection's two addresses are looked up, swapped, in the
 * kernel's socket table, and the inode found there is sought among this process's open
 * descriptors. A failure to open throws, while a failure during the check counts as a peer from
 * elsewhere. The descriptors returned belong to the caller, who must close them.
 */
#include "Listener.h"

#include "common/Errors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

int OpenListener(const std::string& bindAddress, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Checked before the socket exists, so this throw has nothing to close. Host names are refused
    // too.
    if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) {
        throw ConversionError("--bind needs an IPv4 address, not \"" + bindAddress + "\"");
    }
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a restarted program bind its port while old connections on it are still in TIME_WAIT.
    const int reuse = 1;
    if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 128) != 0) {
        // Read before close, which may overwrite errno.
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
    // After a bind to port 0 this is the port the system picked.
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

namespace {

// How /proc/net/tcp spells an IPv4 address and port: the address as the 32-bit number it is in memory.
std::string TableAddress(const sockaddr_in& address) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", address.sin_addr.s_addr, ntohs(address.sin_port));
    return text;
}

// The inode of the TCP socket with exactly that local and remote address; empty when there is none.
std::string SocketInode(const std::string& local, const std::string& remote) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, localField, remoteField, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> localField >> remoteField >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        // Both fields must match, because our own end of the connection is listed as well, with
        // the two addresses reversed.
        if (localField == local && remoteField == remote) {
            return inode;
        }
    }
    return {};
}

bool HoldsSocket(const std::string& inode) {
    DIR* files = opendir("/proc/self/fd");
    if (!files) {
        return false;
    }
    const std::string wanted = "socket:[" + inode + "]";
    bool found = false;
    while (const dirent* entry = readdir(files)) {
        char target[64] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminator, so the text is built from the length it returns. Entries
        // that are not links, such as "..", fail here and are passed over.
        const auto length = readlink(path.c_str(), target, sizeof target - 1);
        if (length > 0 && wanted == std::string(target, static_cast<std::size_t>(length))) {
            found = true;
            break;
        }
    }
    closedir(files);
    return found;
}

} // namespace

bool PeerIsThisProcess(int client) {
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t localLength = sizeof local;
    socklen_t peerLength = sizeof peer;
    if (getsockname(client, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        getpeername(client, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        local.sin_family != AF_INET || peer.sin_family != AF_INET) {
        return false;
    }
    // The far end's socket has our peer address as its own and ours as its remote one.
    const auto inode = SocketInode(TableAddress(peer), TableAddress(local));
    // The table shows inode 0 for a socket no longer tied to an open file, such as one in
    // TIME_WAIT.
    return !inode.empty() && inode != "0" && HoldsSocket(inode);
}
