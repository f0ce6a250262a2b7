#include "tests/platform/winsock/PeerSocket.h"

#include "tests/support/Loopback.h"

#include <poll.h>
#include <sys/socket.h>

#include <utility>

namespace winsocktest {
namespace {

// Long enough for any machine, short enough that a broken test still ends.
constexpr int kQuietMilliseconds = 10000;

PeerSocket::Ending ReadUntilEnd(int descriptor)
{
    PeerSocket::Ending ending;
    char buffer[65536];
    pollfd entry{descriptor, POLLIN, 0};
    while (::poll(&entry, 1, kQuietMilliseconds) > 0) {
        const ssize_t got = ::recv(descriptor, buffer, sizeof buffer, 0);
        if (got > 0) {
            ending.data.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        ending.closed = got == 0;
        break;
    }
    return ending;
}

} // namespace

PeerSocket::~PeerSocket()
{
    Close();
}

PeerSocket::PeerSocket(PeerSocket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

PeerSocket& PeerSocket::operator=(PeerSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

bool PeerSocket::Write(const std::string& data)
{
    return testsupport::WriteAll(descriptor_, data);
}

std::string PeerSocket::Read(std::size_t count)
{
    return testsupport::ReadSome(descriptor_, count);
}

bool PeerSocket::HasDataWaiting() const
{
    return testsupport::HasDataWaiting(descriptor_);
}

void PeerSocket::Close()
{
    if (descriptor_ >= 0)
        testsupport::CloseDescriptor(std::exchange(descriptor_, -1));
}

void PeerSocket::Reset()
{
    if (descriptor_ >= 0)
        testsupport::CloseWithReset(std::exchange(descriptor_, -1));
}

std::future<PeerSocket::Ending> PeerSocket::ReadToEndInBackground()
{
    return std::async(std::launch::async, ReadUntilEnd, descriptor_);
}

std::future<std::string> PeerSocket::ReadInBackground(std::size_t count)
{
    return std::async(std::launch::async, testsupport::ReadSome, descriptor_, count);
}

} // namespace winsocktest
