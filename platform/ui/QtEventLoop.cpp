#include "platform/ui/QtEventLoop.h"

#include "platform/messages/Delivery.h"
#include "platform/system/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

namespace platform::ui {
namespace {

namespace delivery = platform::messages::delivery;
using platform::messages::DescriptorWatch;

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class QtDriver final : public QObject, public platform::messages::EventDriver {
public:
    explicit QtDriver(QCoreApplication* application) : QObject(application)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            delivery::FireDueTimers();
            TimersChanged();
        });
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(application->thread()))
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                             [] { delivery::RunWaitHooks(); });
    }

    ~QtDriver() override
    {
        // The application goes first at the end of a run; the plain loop takes over whatever
        // runs after it.
        platform::messages::UninstallEventDriver(this);
    }

    void Wake() override { QCoreApplication::postEvent(this, new QEvent(kWakeEvent)); }
    void Poll() override { QCoreApplication::processEvents(); }
    void Wait() override { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

    void TimersChanged() override
    {
        const auto due = delivery::NextTimerDue();
        if (!due) {
            timer_.stop();
            return;
        }
        const std::int64_t left = *due - platform::system::MonotonicMilliseconds();
        timer_.start(static_cast<int>(left <= 0 ? 0 : left < kLongestWait ? left : kLongestWait));
    }

    void WatchesChanged() override
    {
        std::map<int, bool> wanted;
        for (const auto& watch : delivery::Watches()) {
            wanted[watch.id] = true;
            auto& notifier = notifiers_[watch.id];
            if (!notifier) {
                notifier = std::make_unique<QSocketNotifier>(
                    watch.descriptor,
                    watch.kind == DescriptorWatch::Kind::Readable ? QSocketNotifier::Read : QSocketNotifier::Write);
                QObject::connect(notifier.get(), &QSocketNotifier::activated, this,
                                 [id = watch.id] { delivery::RunWatch(id); });
            }
            if (notifier->isEnabled() != watch.enabled)
                notifier->setEnabled(watch.enabled);
        }
        for (auto it = notifiers_.begin(); it != notifiers_.end();) {
            if (wanted.contains(it->first)) {
                ++it;
                continue;
            }
            // The callback that ended this watch may be running inside the notifier's own
            // signal; the notifier goes when the loop next runs.
            it->second->setEnabled(false);
            it->second->setParent(this); // freed with the application if no loop runs again
            it->second.release()->deleteLater();
            it = notifiers_.erase(it);
        }
    }

    bool event(QEvent* event) override
    {
        if (event->type() != kWakeEvent)
            return QObject::event(event);
        delivery::OnWake();
        return true;
    }

private:
    static constexpr std::int64_t kLongestWait = 24 * 3600 * 1000;

    QTimer timer_;
    std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
};

} // namespace

void UseQtEventLoop()
{
    static QtDriver* driver = nullptr;
    QCoreApplication* application = QCoreApplication::instance();
    if (driver != nullptr || application == nullptr)
        return;
    driver = new QtDriver(application);
    QObject::connect(driver, &QObject::destroyed, [] { driver = nullptr; });
    platform::messages::InstallEventDriver(driver);
}

} // namespace platform::ui
