#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// Hands an answer made on any thread to a callback on the thread of a context object, or drops it when the
// context is gone by then. The context's destruction waits for a hand-over under way, so nothing is posted to
// an object being destroyed, and Qt drops what was posted to it when it goes.
template <typename Answer>
std::function<void(Answer)> DeliveredOn(QObject* context, std::function<void(const Answer&)> done) {
    struct Target {
        std::mutex mutex;
        QObject* object = nullptr;
    };
    // Stops watching the context once neither the caller nor a posted answer can deliver any more.
    struct Watch {
        std::shared_ptr<Target> target;
        QMetaObject::Connection destroyed;
        ~Watch() { QObject::disconnect(destroyed); }
    };
    auto target = std::make_shared<Target>();
    target->object = context;
    auto watch = std::make_shared<Watch>();
    watch->target = target;
    // Runs on the thread that destroys the context, before its posted calls are dropped.
    watch->destroyed = QObject::connect(context, &QObject::destroyed, [target] {
        std::lock_guard lock(target->mutex);
        target->object = nullptr;
    });
    return [watch, done = std::move(done)](Answer answer) {
        std::lock_guard lock(watch->target->mutex);
        if (!watch->target->object) {
            return;
        }
        QMetaObject::invokeMethod(
            watch->target->object, [watch, done, answer = std::move(answer)] { done(answer); },
            Qt::QueuedConnection);
    };
}
