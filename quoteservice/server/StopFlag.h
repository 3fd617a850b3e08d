#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Raised once when the server is to stop; every wait in the server ends early when it is.
class StopFlag {
public:
    void Raise();
    bool IsRaised() const;
    // Waits for the given time; false when the flag was raised meanwhile.
    bool Sleep(std::chrono::milliseconds duration) const;
    void WaitUntilRaised() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool raised_ = false;
};
