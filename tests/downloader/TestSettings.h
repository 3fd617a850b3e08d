#pragma once

#include "downloader/CurlInternetLayer.h"
#include "downloader/Pump.h"

#include <chrono>

// Restores the default pump and the default timeouts when a test ends, however it ends.
struct TestSettings {
    ~TestSettings() {
        SetPumpHook({});
        DefaultCurlLayer().setTimeouts(std::chrono::seconds(15), std::chrono::seconds(30));
    }
};
