#pragma once

#include "quoteservice/server/QuoteService.h"

#include <string>

// Answers the requests of one client connection until the client or the server ends it. Does not close the
// socket.
void ServeConnection(int socket, QuoteService& service);
