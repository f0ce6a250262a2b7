#pragma once

#include "platform/loader/Loader.h"
#include "platform/winsock/EntryTable.h"

#include <cstdint>

namespace winsocktest {

// The sockets library as its users reach it: loaded by its Windows name and bound by ordinal
// into a table of typed entry points. The library is released when the table goes.
class Winsock : public platform::winsock::EntryTable {
public:
    Winsock();
    ~Winsock();
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;

    // True when the library loaded and offered an entry point for every ordinal of the table.
    bool Complete() const { return complete_; }
    // What the library offers under any ordinal, for checking which ones exist.
    void* EntryPoint(std::uint16_t ordinal) const;

private:
    platform::loader::HMODULE module_ = 0;
    bool complete_ = true;
};

} // namespace winsocktest
