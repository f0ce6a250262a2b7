// A library preloaded into a Qt Widgets program: once the first frame of any of its windows is
// whole (the window and all its children painted and handed to the screen) it writes the
// monotonic clock's nanoseconds to the descriptor named by FIRST_PAINT_FD and ends the program,
// so that start-up can be timed the same way for any program. The window's own paint comes
// before its children's, so the time is taken in the first event after it, not in it: a window
// of many controls is timed as far as its last one, as a person sees it.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    // Read before the program starts its work, so that nothing is looked up on the timed path.
    FirstPaint() : fd_(std::getenv("FIRST_PAINT_FD") ? std::atoi(std::getenv("FIRST_PAINT_FD")) : -1) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (seen_ || event->type() != QEvent::Paint)
            return false;
        const auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr || !widget->isWindow())
            return false;
        seen_ = true;
        QMetaObject::invokeMethod(this, [this] { Report(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Report() const
    {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const std::string text = std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) + "\n";
        if (fd_ >= 0)
            [[maybe_unused]] ssize_t written = ::write(fd_, text.data(), text.size());
        ::_exit(0);
    }

    int fd_;
    bool seen_ = false;
};

void Install()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
