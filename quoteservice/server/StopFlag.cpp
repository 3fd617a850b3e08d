/*
 * Guards one flag with a mutex and wakes all waiters when it is raised. The waits test the flag
 * itself, so a raise that came before them still counts.
 */
#include "StopFlag.h"

void StopFlag::Raise() {
    {
        std::lock_guard lock(mutex_);
        raised_ = true;
    }
    changed_.notify_all();
}

bool StopFlag::IsRaised() const {
    std::lock_guard lock(mutex_);
    return raised_;
}

bool StopFlag::Sleep(std::chrono::milliseconds duration) const {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, duration, [this] { return raised_; });
}

void StopFlag::WaitUntilRaised() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return raised_; });
}
