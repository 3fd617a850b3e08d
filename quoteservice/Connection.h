#pragma once

#include "quoteservice/QuoteService.h"

#include <string>

// Answers the requests of one client connection until the client or the server ends it. Does not close the
// socket.
void ServeConnection(int socket, QuoteService& service);

// "ADDR:PORT" of the socket's far end.
std::string PeerName(int socket);
