#pragma once

// What the stand-in sockets libraries tell their test: an ordinal beyond the interface's
// takes the function that each of them calls with "startup", "cleanup" and, when the
// library is released, "released".
namespace net::fakes {

using Record = void (*)(const char* event);
using SetRecord = void (*)(Record record);

constexpr unsigned kSetRecordOrdinal = 1000;

} // namespace net::fakes
