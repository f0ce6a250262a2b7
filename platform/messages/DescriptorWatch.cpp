#include "platform/messages/DescriptorWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <utility>

namespace platform::messages {

DescriptorWatch::DescriptorWatch(int descriptor, Kind kind, std::function<void()> callback)
    : notifier_(std::make_unique<QSocketNotifier>(
          descriptor, kind == Kind::Readable ? QSocketNotifier::Read : QSocketNotifier::Write)),
      callback_(std::make_shared<std::function<void()>>(std::move(callback)))
{
    // The connection holds the callback too, so it outlives a call that destroys this watch.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [callback = callback_] { (*callback)(); });
}

DescriptorWatch::~DescriptorWatch()
{
    // The callback may be what destroys this watch, from inside the notifier's own signal;
    // the notifier must outlive that call, so it goes when the event loop next runs.
    notifier_->setEnabled(false);
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    notifier_->setParent(application); // freed with the application if no loop runs again
    notifier_.release()->deleteLater();
}

void DescriptorWatch::SetEnabled(bool enabled)
{
    if (notifier_->isEnabled() != enabled)
        notifier_->setEnabled(enabled);
}

bool DescriptorWatch::IsEnabled() const
{
    return notifier_->isEnabled();
}

} // namespace platform::messages
