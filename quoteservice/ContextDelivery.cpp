#include "ContextDelivery.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

namespace {

// Whether the context still lives, told across threads: its destruction waits for a hand-over under way, and
// whatever it was handed then goes with its other pending events.
struct Watch {
    std::mutex mutex;
    QObject* context = nullptr;
    QMetaObject::Connection destroyed;

    ~Watch() { QObject::disconnect(destroyed); }
};

} // namespace

std::function<void(ChartAnswer)> DeliverOn(QObject* context, std::function<void(const ChartAnswer&)> done) {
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
    return [watch, done = std::move(done)](ChartAnswer answer) {
        std::lock_guard lock(watch->mutex);
        if (!watch->context) {
            return;
        }
        QMetaObject::invokeMethod(
            watch->context, [watch, done, answer = std::move(answer)] { done(answer); },
            Qt::QueuedConnection);
    };
}
