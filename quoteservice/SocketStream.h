#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

// How long a connection is kept open for its client's next request.
inline constexpr std::chrono::seconds ConnectionIdleTimeout{30};

// Appends what arrives on the socket to inbox; false when the peer closed, failed or stayed silent.
bool ReadMore(int socket, std::string& inbox, std::chrono::milliseconds timeout);

// Sends every byte unless the peer goes away; true when all went out.
bool SendAll(int socket, const char* data, std::size_t size);

// The HTTP library's view of one client connection: first what the connection has already read (pending),
// then the socket. A wait longer than timeout ends the read.
class SocketStream : public httplib::Stream {
public:
    SocketStream(int socket, std::string& pending, std::chrono::milliseconds timeout)
        : socket_(socket), pending_(pending), timeout_(timeout) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* data, size_t size) override;
    ssize_t write(const char* data, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    int socket_;
    std::string& pending_;
    std::chrono::milliseconds timeout_;
};
