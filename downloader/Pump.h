#pragma once

#include <functional>

// Lets pending window messages run while the downloader works or waits on the network, so the window stays
// live. By default it sends every event posted so far and processes every pending Qt event, user input
// included, unless it did the latter less than a fifth of a millisecond ago (nothing when there is no
// application object). Anything may happen inside: callers re-check what they rely on afterwards.
void PumpMessages();

// Replaces what PumpMessages does and returns the previous hook; an empty hook restores the default.
// Tests use it to act at an exact pump point.
using PumpHook = std::function<void()>;
PumpHook SetPumpHook(PumpHook hook);
