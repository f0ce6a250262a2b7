#pragma once

#include "platform/messages/MessageTypes.h"

#include <functional>
#include <ostream>
#include <vector>

namespace messagestest {

// One message as a window received it.
struct Delivered {
    platform::messages::HWND window = 0;
    platform::messages::UINT message = 0;
    platform::messages::WPARAM wParam = 0;
    platform::messages::LPARAM lParam = 0;

    bool operator==(const Delivered&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Delivered& delivered);

// A hidden window that writes every message it receives into a log, which several windows
// may share so that the order across windows shows. The window goes with the object.
class RecordingWindow {
public:
    explicit RecordingWindow(std::vector<Delivered>& log);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    platform::messages::HWND Handle() const { return handle_; }
    bool Post(platform::messages::UINT message, platform::messages::WPARAM wParam = 0,
              platform::messages::LPARAM lParam = 0) const;
    // Destroys the window now; safe from inside its own procedure.
    void Destroy();

    // Runs inside the procedure after the message is logged; may answer through Result.
    std::function<void(platform::messages::Message&)> OnMessage;

private:
    std::vector<Delivered>& log_;
    platform::messages::HWND handle_ = 0;
};

} // namespace messagestest
