#pragma once

#include "platform/messages/MessageTypes.h"

#include <functional>

// The thread's message queue. What the loop serves: messages posted from any thread (the
// sockets library's resolver posts from its own), the ticks of window timers, watched
// descriptors, and, where a program with windows has installed its toolkit's driver
// (EventDriver.h), the window system's own events. Everything is delivered in order on the
// user-interface thread, also inside nested loops of modal dialogs.
namespace platform::messages {

// Queues a message; safe from any thread. False for the null window.
bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers the messages that are pending and lets the user interface handle its own events,
// then returns. Cheap enough to call once per line of a long send: the window system's own
// events are looked at every few milliseconds, not at every call.
void ProcessMessages();

// True when ProcessMessages would do more than return: a message is pending or the window
// system's turn has come. A loop that runs per line calls this and pumps only then; the clock
// is read at one call in every few, which leaves the window system a little later at most.
bool MessagesDue();

// Sleeps until something arrives for this thread (a posted message, a timer, a watched
// descriptor, input) and handles it. Returns at once when a message is pending.
void WaitMessage();

// Delivers messages until QuitMessageLoop is called, and returns the code it was given: the
// whole of a program that has no windows of its own.
int RunMessageLoop();
// Ends RunMessageLoop once the message being handled returns; a second call before it has
// returned changes nothing. User-interface thread only.
void QuitMessageLoop(int exitCode);

// Drops the queued messages that the predicate picks. User-interface thread only.
struct PostedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
void DiscardPosted(const std::function<bool(const PostedMessage&)>& predicate);

// Work that must be done before the thread goes to sleep (for example, writing out data
// gathered for a socket). Runs every time the event loop is about to wait.
int AddWaitHook(std::function<void()> hook);
// A removed hook never runs again, even when another hook removes it during a walk.
void RemoveWaitHook(int id);

} // namespace platform::messages
