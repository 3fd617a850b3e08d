#pragma once

#include <QDebug>
#include <QLoggingCategory>
#include <exception>
#include <utility>

// Runs one step whose failure must not stop what it is part of: whatever it throws is caught, noted with its
// reason in category and reported as false, and the caller goes on.
template <typename Step>
bool Guarded(const QLoggingCategory& category, const char* what, Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const std::exception& failure) {
        qCInfo(category).nospace() << what << " failed: " << failure.what();
    } catch (...) {
        qCInfo(category).nospace() << what << " failed for a reason it did not give";
    }
    return false;
}

// Guards many steps of one kind under one description: guarded([&] { ... }).
class StepGuard {
public:
    StepGuard(const QLoggingCategory& category, const char* what) : category_(category), what_(what) {}

    template <typename Step> bool operator()(Step&& step) const noexcept {
        return Guarded(category_, what_, std::forward<Step>(step));
    }

private:
    const QLoggingCategory& category_;
    const char* what_;
};
