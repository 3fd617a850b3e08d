#pragma once

#include "QuoteHost.h"
#include "QuoteRecord.h"

#include <QString>

// The address of one symbol's quote. The symbol is percent-encoded (letters, digits and "-._~" stay), so a
// blank, "&", "#" or "+" in it reaches the service as part of that one symbol.
QString QuoteUrl(const QString& symbol);

// Where reply files go: the directory named by TEMP, or the system's temporary directory when TEMP is
// unset or empty.
QString QuoteReplyDirectory();

// Fetches and reads one symbol's quote. Each call writes the reply to a new file of its own, readable by
// the user alone, and removes it before returning. Never fails: what could not be fetched or read stays 0,
// and a record with an empty Symbol means no quote line came back.
QuoteRecord GetQuote(const QString& symbol);
