#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// Hands an answer from any thread to done on context's thread, through its event loop (never before the
// asker's call returns); once context is gone, the answer is dropped. Made on context's thread while it
// lives. One shape for every asynchronous call of the program's own service.
template <typename Answer>
std::function<void(Answer)> DeliverOn(QObject* context, std::function<void(const Answer&)> done) {
    // Whether the context still lives, told across threads: its destruction waits for a hand-over under
    // way, and whatever it was handed then goes with its other pending events.
    struct Watch {
        std::mutex mutex;
        QObject* context = nullptr;
        QMetaObject::Connection destroyed;

        ~Watch() { QObject::disconnect(destroyed); }
    };
    auto watch = std::make_shared<Watch>();
    if (context) {
        watch->context = context;
        // Without a receiver the slot runs where the context is destroyed, while it is.
        watch->destroyed =
            QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<Watch>(watch)] {
                if (const auto alive = weak.lock()) {
                    std::lock_guard lock(alive->mutex);
                    alive->context = nullptr;
                }
            });
    }
    return [watch, done = std::move(done)](Answer answer) {
        std::lock_guard lock(watch->mutex);
        if (!watch->context) {
            return;
        }
        QMetaObject::invokeMethod(
            watch->context, [watch, done, answer = std::move(answer)] { done(answer); },
            Qt::QueuedConnection);
    };
}
