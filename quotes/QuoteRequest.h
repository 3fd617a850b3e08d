#pragma once

#include "core/QuoteRecord.h"
#include "quotes/QuoteEndpoint.h"

#include <QString>

// The address of one symbol's quote at the endpoint. The symbol is percent-encoded (letters, digits and
// "-._~" stay), so a blank, "&", "#" or "+" in it reaches the service as part of that one symbol.
QString QuoteUrl(const QuoteEndpoint& endpoint, const QString& symbol);

// Where reply files go: the directory named by TEMP, or the system's temporary directory when TEMP is
// unset or empty.
QString QuoteReplyDirectory();

// How long one request may wait: the internet layer's own allowance, or a short one for a service that has
// just failed to answer or refused the connection.
enum class QuoteAllowance { Full, Short };

// What one request came to. Only a whole, well-formed quote line for the symbol asked for is fresh; the
// record is then filled from it. Otherwise reason says in plain words what happened instead.
struct QuoteResult {
    QuoteRecord record;
    bool fresh = false;
    QString reason;
    // The service did not answer in time or refused the connection: the next requests may as well be short.
    bool serviceDown = false;
};

// Fetches and reads one symbol's quote from the endpoint. Each call writes the reply to a file of its own,
// readable by the user alone, and removes it before returning; while a ReplyFileReuse lives, the file is
// kept for the next call instead. Never fails.
QuoteResult GetQuote(const QString& symbol, const QuoteEndpoint& endpoint,
                     QuoteAllowance allowance = QuoteAllowance::Full);

// Ends every request still waiting, as a closing program needs; each reports itself as cancelled.
void CancelQuoteRequests();
