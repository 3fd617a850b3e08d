#include "CurlStart.h"

namespace {

struct Libcurl {
    CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    ~Libcurl() {
        if (started == CURLE_OK) {
            curl_global_cleanup();
        }
    }
    Libcurl() = default;
    Libcurl(const Libcurl&) = delete;
    Libcurl& operator=(const Libcurl&) = delete;
};

} // namespace

CURLcode StartLibcurl() {
    // A function's static: made once and thread-safe, and gone after everything made later at exit.
    static const Libcurl libcurl;
    return libcurl.started;
}
