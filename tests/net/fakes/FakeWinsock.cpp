// A stand-in for the sockets library: every entry point of the interface exists (but one,
// in one build), and only startup and cleanup do anything, which they tell the test.
#include "platform/loader/OrdinalExport.h"
#include "platform/winsock/Api.h"
#include "tests/net/fakes/FakeLog.h"

#include <cstring>

namespace {

using namespace platform::winsock;

net::fakes::Record record = nullptr;
int startups = 0;

void Tell(const char* event)
{
    if (record != nullptr)
        record(event);
}

void SetRecord(net::fakes::Record function)
{
    record = function;
}

int Startup(WORD, WSADATA* data)
{
    Tell("startup");
    ++startups;
#if defined(FAKE_STARTUP_FAILS_ONCE)
    if (startups == 1)
        return kWSASYSNOTREADY;
#endif
    std::memset(data, 0, sizeof *data);
    data->wVersion = 0x0101;
    return 0;
}

[[maybe_unused]] int Cleanup()
{
    Tell("cleanup");
    return 0;
}

int Unused()
{
    return kSOCKET_ERROR;
}

__attribute__((destructor)) void Released()
{
    Tell("released");
}

} // namespace

extern "C" __attribute__((visibility("default"))) void* GORVANE_ORDINAL_EXPORT(unsigned ordinal)
{
    if (ordinal == net::fakes::kSetRecordOrdinal)
        return reinterpret_cast<void*>(&SetRecord);
    if (ordinal == 115)
        return reinterpret_cast<void*>(&Startup);
    if (ordinal == 116) {
#if defined(FAKE_LACKS_CLEANUP)
        return nullptr;
#else
        return reinterpret_cast<void*>(&Cleanup);
#endif
    }
    for (const auto known : kOrdinals)
        if (known == ordinal)
            return reinterpret_cast<void*>(&Unused);
    return nullptr;
}
