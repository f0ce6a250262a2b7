#pragma once

#include <cstdint>
#include <functional>

// The shapes of window messages: what a hidden window receives and what a poster hands over.
namespace platform::messages {

using HWND = std::uintptr_t; // 0 is no window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT kQueryEndSessionMessage = 0x0011;
constexpr UINT kTimerMessage = 0x0113;
constexpr UINT kUserMessage = 0x0400;

// One message as a window procedure sees it; the procedure writes its answer into Result.
struct Message {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

using WindowProcedure = std::function<void(Message&)>;

constexpr std::uint16_t LoWord(LPARAM value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HiWord(LPARAM value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }
constexpr LPARAM MakeLong(std::uint16_t low, std::uint16_t high)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(high) << 16) | low);
}

} // namespace platform::messages
