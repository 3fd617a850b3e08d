#include <QApplication>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int PollMs = 50;
// Gives up after a minute; the test's own wait ends the program after that.
constexpr int MostPolls = 1200;

} // namespace

// Closes every shown top-level window as soon as the event loop runs, the way the user's close box would.
class CloserPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "closer.json")
public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("pellory-closer"), Qt::CaseInsensitive) != 0) {
            return nullptr;
        }
        auto* timer = new QTimer;
        timer->setInterval(PollMs);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, polls = 0]() mutable {
            bool closed = false;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && widget->isWindow()) {
                    widget->close();
                    closed = true;
                }
            }
            if (closed || ++polls >= MostPolls) {
                timer->stop();
            }
        });
        timer->start();
        return timer;
    }
};

#include "CloserPlugin.moc"
