#include "tests/platform/messages/RecordingWindow.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"

namespace messagestest {

using namespace platform::messages;

std::ostream& operator<<(std::ostream& out, const Delivered& delivered)
{
    return out << "{window " << delivered.window << ", message " << delivered.message << ", wParam "
               << delivered.wParam << ", lParam " << delivered.lParam << "}";
}

RecordingWindow::RecordingWindow(std::vector<Delivered>& log) : log_(log)
{
    handle_ = AllocateHWnd([this](Message& message) {
        log_.push_back({handle_, message.Msg, message.WParam, message.LParam});
        if (OnMessage)
            OnMessage(message);
    });
}

RecordingWindow::~RecordingWindow()
{
    Destroy();
}

bool RecordingWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return PostWindowMessage(handle_, message, wParam, lParam);
}

void RecordingWindow::Destroy()
{
    DeallocateHWnd(handle_);
}

} // namespace messagestest
