#pragma once

// What runs the message layer's loop on a system: it sleeps until something arrives (a posted
// message, a timer's due time, a watched descriptor, the window system's own input) and hands
// it to the portable part through platform/messages/Delivery.h. The plain loop (posix/) serves
// programs without windows; a program with windows installs one that rides on its toolkit's
// loop, so that a modal dialog's nested loop delivers messages too.
namespace platform::messages {

class EventDriver {
public:
    virtual ~EventDriver() = default;

    // From any thread: a message was queued, so the loop must come round and deliver it.
    virtual void Wake() = 0;
    // Handles what has already arrived, without sleeping.
    virtual void Poll() = 0;
    // Sleeps until something arrives, then handles it.
    virtual void Wait() = 0;
    // The earliest timer's due time or the set of watched descriptors has changed.
    virtual void TimersChanged() = 0;
    virtual void WatchesChanged() = 0;
};

// Puts a driver in place of the current one, user-interface thread only; null puts the plain
// loop back. Timers and watches carry over. The driver must live until it is replaced.
void InstallEventDriver(EventDriver* driver);
// Puts the plain loop back only when `driver` is the one installed, so that a driver that ends
// after another took its place leaves that one in place.
void UninstallEventDriver(EventDriver* driver);
// The installed driver; null while the plain loop runs.
EventDriver* InstalledEventDriver();

} // namespace platform::messages
