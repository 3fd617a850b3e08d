#include "BarePair.h"

#include <QElapsedTimer>
#include <curl/curl.h>
#include <memory>

namespace {

size_t dropBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

bool perform(CURL* easy, bool head) {
    curl_easy_setopt(easy, CURLOPT_NOBODY, head ? 1L : 0L);
    if (!head)
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     head ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_1_1));
    long status = 0;
    return curl_easy_perform(easy) == CURLE_OK &&
           curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

} // namespace

double BarePairSeconds(const QStringList& quoteUrls) {
    const std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy)
        return -1;
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &dropBody);
    QElapsedTimer clock;
    clock.start();
    for (const QString& url : quoteUrls) {
        const QByteArray address = url.toLatin1();
        curl_easy_setopt(easy.get(), CURLOPT_URL, address.constData());
        if (!perform(easy.get(), true) || !perform(easy.get(), false))
            return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}
