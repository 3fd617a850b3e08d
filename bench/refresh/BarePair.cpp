#include "BarePair.h"

#include "common/CurlStart.h"

#include <QElapsedTimer>
#include <curl/curl.h>
#include <memory>

namespace {

size_t dropBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The header lines the downloader's HEAD carries: an HTTP/1.0 request keeps its connection only when it asks,
// and the information request asks past caches.
curl_slist* headLines() {
    curl_slist* lines = nullptr;
    for (const char* line : {"Connection: Keep-Alive", "Cache-Control: no-cache", "Pragma: no-cache"}) {
        lines = curl_slist_append(lines, line);
    }
    return lines;
}

bool perform(CURL* easy, bool head, curl_slist* headHeaders) {
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, head ? headHeaders : nullptr);
    curl_easy_setopt(easy, CURLOPT_NOBODY, head ? 1L : 0L);
    if (!head) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     head ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_1_1));
    long status = 0;
    return curl_easy_perform(easy) == CURLE_OK &&
           curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

} // namespace

double BarePairSeconds(const QStringList& quoteUrls) {
    if (StartLibcurl() != CURLE_OK) {
        return -1;
    }
    const std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headHeaders(headLines(), curl_slist_free_all);
    if (!easy || !headHeaders) {
        return -1;
    }
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &dropBody);
    QElapsedTimer clock;
    clock.start();
    for (const QString& url : quoteUrls) {
        const QByteArray address = url.toLatin1();
        curl_easy_setopt(easy.get(), CURLOPT_URL, address.constData());
        if (!perform(easy.get(), true, headHeaders.get()) || !perform(easy.get(), false, headHeaders.get())) {
            return -1;
        }
    }
    return double(clock.nsecsElapsed()) / 1e9;
}
