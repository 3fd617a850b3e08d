#pragma once

#include "core/ChartData.h"

#include <functional>

class QObject;

// Hands an answer from any thread to done on context's thread, through its event loop (never before the
// asker's call returns); once context is gone, the answer is dropped. Made on context's thread while it
// lives.
std::function<void(ChartAnswer)> DeliverOn(QObject* context, std::function<void(const ChartAnswer&)> done);
