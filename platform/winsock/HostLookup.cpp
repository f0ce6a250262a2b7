#include "platform/winsock/HostLookup.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/winsock/ErrorNumbers.h"
#include "platform/winsock/HostEntRecord.h"
#include "platform/winsock/Resolver.h"

#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace platform::winsock {
namespace {

namespace msg = platform::messages;

// What a look-up's thread posts to the library's own window when its answer is ready.
constexpr msg::UINT kAnswerReady = msg::kUserMessage;

struct Request {
    std::uintptr_t handle = 0;
    msg::HWND window = 0;
    msg::UINT message = 0;
    char* buffer = nullptr;
    int size = 0;
    std::string name;
    Resolver resolver;
    HostAnswer answer; // written by the look-up's thread before it posts
};

struct Lookups {
    std::uintptr_t next = 1;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Request>> pending;
    msg::HWND completions = 0; // the library's own window: answers arrive here first
};

Lookups& TheLookups()
{
    static Lookups lookups;
    return lookups;
}

void Complete(msg::Message& message)
{
    auto& pending = TheLookups().pending;
    const auto found = pending.find(message.WParam);
    if (found == pending.end())
        return; // cancelled
    const std::shared_ptr<Request> request = found->second;
    pending.erase(found);

    int error = request->answer.error;
    if (error == 0 && request->answer.addresses.empty())
        error = kWSANO_DATA;
    std::size_t length = 0;
    if (error == 0) {
        length = HostEntSize(request->answer);
        if (!WriteHostEnt(request->answer, request->buffer, static_cast<std::size_t>(request->size)))
            error = kWSAENOBUFS; // the length tells the size that was needed
    }
    const auto reportedLength = static_cast<std::uint16_t>(length > 0xFFFF ? 0xFFFF : length);
    msg::PostWindowMessage(request->window, request->message, request->handle,
                     msg::MakeLong(reportedLength, static_cast<std::uint16_t>(error)));
}

msg::HWND CompletionWindow()
{
    Lookups& lookups = TheLookups();
    if (lookups.completions == 0)
        lookups.completions = msg::AllocateHWnd(Complete);
    return lookups.completions;
}

} // namespace

std::uintptr_t StartHostLookup(msg::HWND window, msg::UINT message, const char* name, char* buffer, int size,
                               int& error)
{
    if (name == nullptr || buffer == nullptr || size < 0) {
        error = kWSAEFAULT;
        return 0;
    }
    Lookups& lookups = TheLookups();
    auto request = std::make_shared<Request>();
    request->handle = lookups.next++;
    request->window = window;
    request->message = message;
    request->buffer = buffer;
    request->size = size;
    request->name = name;
    request->resolver = CurrentResolver();
    const msg::HWND completions = CompletionWindow();
    try {
        std::thread([request, completions] {
            request->answer = request->resolver(request->name);
            msg::PostWindowMessage(completions, kAnswerReady, request->handle, 0);
        }).detach();
    } catch (const std::system_error&) {
        error = kWSAENOBUFS;
        return 0;
    }
    lookups.pending.emplace(request->handle, request);
    return request->handle;
}

int CancelHostLookup(std::uintptr_t handle)
{
    Lookups& lookups = TheLookups();
    if (lookups.pending.erase(handle) != 0)
        return 0;
    // A handle given out earlier has completed, or was cancelled before.
    return handle != 0 && handle < lookups.next ? kWSAEALREADY : kWSAEINVAL;
}

void CancelAllHostLookups()
{
    TheLookups().pending.clear();
}

} // namespace platform::winsock
