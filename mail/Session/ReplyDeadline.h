#pragma once

#include "platform/messages/MessageTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace mail {

// The moment by which a send must next make progress, or be given up. Progress only moves the
// moment on, so that a line of data sent costs no timer call; one timer of a hidden window
// wakes at the moment first set and sleeps again until the one set since.
class ReplyDeadline {
public:
    explicit ReplyDeadline(std::function<void()> expired);
    ~ReplyDeadline();
    ReplyDeadline(const ReplyDeadline&) = delete;
    ReplyDeadline& operator=(const ReplyDeadline&) = delete;

    // Starts waiting for `limit`; a limit of 0 waits for ever.
    void Start(std::chrono::milliseconds limit);
    // Progress: from now on, `limit` more to wait. Nothing when not started.
    void Progress(std::chrono::milliseconds limit);
    void Stop();
    bool Running() const { return running_; }

private:
    void Tick();
    void SetTimerFor(std::chrono::steady_clock::duration wait);

    std::function<void()> expired_;
    platform::messages::HWND window_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    bool running_ = false;
};

// Counts the application's handlers running while it lives: their time (a box left open, say)
// is the user's, not the server's, so a deadline that falls due meanwhile starts again.
struct InHandler {
    explicit InHandler(std::int32_t& depth) : depth(depth) { ++depth; }
    ~InHandler() { --depth; }
    InHandler(const InHandler&) = delete;
    InHandler& operator=(const InHandler&) = delete;
    std::int32_t& depth;
};

} // namespace mail
