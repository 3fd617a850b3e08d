#include "PeerCheck.h"

#include <arpa/inet.h>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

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
    return !inode.empty() && inode != "0" && HoldsSocket(inode);
}
