#pragma once

#include <cstdint>
#include <string>

// A listening TCP socket on an IPv4 address. Throws ConversionError for an address that is not IPv4,
// FileError when the port cannot be had.
int OpenListener(const std::string& bindAddress, std::uint16_t port);

std::uint16_t BoundPort(int listener);

// The next client, with TCP_NODELAY set; -1 when none could be accepted.
int AcceptClient(int listener);

// Whether the far end of an accepted loopback connection is a socket this process holds open: the kernel's
// table of TCP sockets gives the far end's socket, and this process's open files must hold it.
bool PeerIsThisProcess(int client);
