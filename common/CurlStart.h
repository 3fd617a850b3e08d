#pragma once

#include <curl/curl.h>

// libcurl's global start, made once for the whole program whichever of its users comes first, and undone at
// exit after the last of them: the result of curl_global_init.
CURLcode StartLibcurl();
