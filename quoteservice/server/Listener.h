#pragma once

#include <cstdint>
#include <string>

// A listening TCP socket on an IPv4 address. Throws ConversionError for an address that is not IPv4,
// FileError when the port cannot be had.
int OpenListener(const std::string& bindAddress, std::uint16_t port);

std::uint16_t BoundPort(int listener);

// The next client, with TCP_NODELAY set; -1 when none could be accepted.
int AcceptClient(int listener);
