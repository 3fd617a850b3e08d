#pragma once

#include <QStringList>

// The two requests a row of the refresh asks for, through libcurl alone: a HEAD with HTTP/1.0 and the header
// lines the downloader's carries, then a GET, of each quote URL in turn on one reused easy handle, so its
// connection is kept as the downloader's is. The wall seconds of all the pairs; -1 when a request failed.
double BarePairSeconds(const QStringList& quoteUrls);
