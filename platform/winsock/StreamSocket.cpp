#include "platform/winsock/StreamSocket.h"

#include "platform/messages/MessageQueue.h"
#include "platform/winsock/Api.h"
#include "platform/winsock/ErrorMapping.h"
#include "platform/winsock/SocketTable.h"
#include "platform/winsock/System.h"

#include <cerrno>
#include <utility>

namespace platform::winsock {
namespace {

using platform::messages::DescriptorWatch;

// Sends of a few lines each are gathered up to this many bytes before the system sees them.
constexpr std::size_t kGatherLimit = 64 * 1024;

// Flags of send and recv that mean the same on the host.
constexpr int kOutOfBand = 0x1;
constexpr int kPeek = 0x2;
constexpr int kDontRoute = 0x4;

bool IsRemoteOutcome(int hostErrno)
{
    return hostErrno == ECONNREFUSED || hostErrno == ETIMEDOUT || hostErrno == ENETUNREACH ||
           hostErrno == EHOSTUNREACH;
}

} // namespace

StreamSocket::StreamSocket(std::uintptr_t handle, int descriptor) : handle_(handle), descriptor_(descriptor) {}

StreamSocket::~StreamSocket()
{
    readWatch_.reset();
    writeWatch_.reset();
    host::Close(descriptor_);
}

void StreamSocket::Post(long event, int error)
{
    if (window_ != 0 && (events_ & event))
        platform::messages::PostWindowMessage(window_, message_, handle_,
                                        platform::messages::MakeLong(static_cast<std::uint16_t>(event),
                                                                     static_cast<std::uint16_t>(error)));
}

int StreamSocket::Latch(int error)
{
    if (failure_ == 0)
        failure_ = error;
    return failure_;
}

void StreamSocket::WatchReads()
{
    readPosted_ = false;
    if (!readWatch_ || closePosted_ || state_ != State::Connected || !(events_ & (kFD_READ | kFD_CLOSE)))
        return;
    readWatch_->SetEnabled(true);
}

void StreamSocket::WatchWrites(bool enabled)
{
    if (writeWatch_)
        writeWatch_->SetEnabled(enabled);
}

int StreamSocket::SelectNotifications(HWND window, UINT message, long events)
{
    if (!nonBlocking_) {
        if (const int failed = host::MakeNonBlocking(descriptor_); failed < 0)
            return WinsockError(-failed);
        // Gathering makes few, large writes already; the host's wait for an acknowledgement
        // before a small segment would only hold back the last piece of each burst, such as
        // the end of a message, for the peer's delayed acknowledgement.
        host::SendWithoutDelay(descriptor_);
        nonBlocking_ = true;
        readWatch_ = std::make_unique<DescriptorWatch>(descriptor_, DescriptorWatch::Kind::Readable,
                                                       [this] { OnReadable(); });
        writeWatch_ = std::make_unique<DescriptorWatch>(descriptor_, DescriptorWatch::Kind::Writable,
                                                        [this] { OnWritable(); });
        readWatch_->SetEnabled(false);
        writeWatch_->SetEnabled(false);
    }
    window_ = window;
    message_ = message;
    events_ = events;

    // Conditions that hold already are reported at once.
    readWatch_->SetEnabled(false);
    if (state_ == State::Connecting) {
        WatchWrites(true);
    } else if (state_ == State::Connected) {
        Post(kFD_CONNECT, 0);
        if (!HasUnwrittenBytes())
            Post(kFD_WRITE, 0);
        WatchReads();
    }
    return 0;
}

int StreamSocket::Connect(std::uint32_t address, std::uint16_t port)
{
    if (state_ == State::Connecting)
        return nonBlocking_ ? kWSAEINVAL : kWSAEINPROGRESS;
    if (state_ == State::Connected)
        return kWSAEISCONN;
    // The host would connect to these; the interface refuses them.
    if (address == kINADDR_ANY || address == kINADDR_NONE || port == 0)
        return kWSAEADDRNOTAVAIL;

    int result = host::Connect(descriptor_, address, port);
    // The system answers the first connect after a failed one with ECONNABORTED; the
    // interface lets a caller simply try again on the same socket.
    if (state_ == State::ConnectFailed && result == -ECONNABORTED)
        result = host::Connect(descriptor_, address, port);
    const int hostErrno = result < 0 ? -result : 0;
    if (!nonBlocking_) {
        if (hostErrno != 0)
            return WinsockError(hostErrno);
        state_ = State::Connected;
        return 0;
    }
    if (hostErrno == 0 || hostErrno == EINPROGRESS) {
        // Also a connect that the system finished at once: its outcome comes as FD_CONNECT.
        state_ = State::Connecting;
        WatchWrites(true);
        return kWSAEWOULDBLOCK;
    }
    if (IsRemoteOutcome(hostErrno)) {
        // An outcome from the network comes as FD_CONNECT, however soon the system knew it.
        state_ = State::ConnectFailed;
        Post(kFD_CONNECT, WinsockError(hostErrno));
        return kWSAEWOULDBLOCK;
    }
    return WinsockError(hostErrno);
}

void StreamSocket::FinishConnect()
{
    WatchWrites(false);
    // The system keeps the outcome once; it is read here and nowhere else.
    const int hostErrno = host::TakePendingError(descriptor_);
    if (hostErrno != 0) {
        state_ = State::ConnectFailed;
        Post(kFD_CONNECT, WinsockError(hostErrno));
        return;
    }
    state_ = State::Connected;
    Post(kFD_CONNECT, 0);
    Post(kFD_WRITE, 0);
    WatchReads();
}

void StreamSocket::OnReadable()
{
    readWatch_->SetEnabled(false);
    if (state_ != State::Connected || closePosted_)
        return;
    // After the peer's FIN the descriptor stays readable for good: only bytes waiting make
    // it FD_READ; nothing waiting means the connection has ended.
    if (host::BytesToRead(descriptor_) > 0) {
        readPosted_ = true;
        Post(kFD_READ, 0);
        return;
    }
    // FD_CLOSE tells how the connection ended as it was seen: a peer that closed in order
    // did so, whatever our writes to it met afterwards (the reset that answers a late QUIT).
    if (!peerClosed_ && failure_ == 0) {
        const long ending = host::PeekEnd(descriptor_);
        if (ending > 0) {
            readPosted_ = true;
            Post(kFD_READ, 0);
            return;
        }
        if (ending == -EAGAIN) {
            readWatch_->SetEnabled(true);
            return;
        }
        if (ending == 0)
            peerClosed_ = true;
        else
            Latch(WinsockError(static_cast<int>(-ending)));
    }
    closePosted_ = true;
    Post(kFD_CLOSE, peerClosed_ ? 0 : failure_);
}

void StreamSocket::OnWritable()
{
    if (state_ == State::Connecting) {
        FinishConnect();
        return;
    }
    Flush();
    if (HasUnwrittenBytes() && failure_ == 0)
        return;
    WatchWrites(false);
    if (lingerDone_) {
        auto done = std::move(lingerDone_);
        done(); // destroys this object
        return;
    }
    if (writeWanted_ && failure_ == 0) {
        writeWanted_ = false;
        Post(kFD_WRITE, 0);
    }
}

void StreamSocket::Flush()
{
    while (HasUnwrittenBytes() && failure_ == 0) {
        const long sent = host::Send(descriptor_, gathered_.data() + written_, gathered_.size() - written_, 0);
        if (sent > 0) {
            written_ += static_cast<std::size_t>(sent);
        } else if (sent == -EAGAIN) {
            WatchWrites(true);
            return;
        } else {
            Latch(WinsockError(sent < 0 ? static_cast<int>(-sent) : EPIPE));
        }
    }
    gathered_.clear();
    written_ = 0;
}

void StreamSocket::Linger(std::function<void()> done)
{
    lingerDone_ = std::move(done);
    if (readWatch_)
        readWatch_->SetEnabled(false);
    window_ = 0;
    WatchWrites(true);
}

void StreamSocket::Gather(const char* data, std::size_t size)
{
    // Bytes already written are dropped once they are many, so a peer that keeps the buffer
    // from ever emptying cannot make it grow with everything sent.
    if (written_ > 0 && (written_ == gathered_.size() || written_ >= kGatherLimit)) {
        gathered_.erase(0, written_);
        written_ = 0;
    }
    gathered_.append(data, size);
    if (!queuedForFlush_)
        QueueForFlush(this);
}

int StreamSocket::SendBlocking(const char* data, int size, int flags, int& accepted)
{
    int total = 0;
    while (total < size) {
        const long sent = host::Send(descriptor_, data + total, static_cast<std::size_t>(size - total), flags);
        if (sent < 0)
            return Latch(WinsockError(static_cast<int>(-sent)));
        total += static_cast<int>(sent);
    }
    accepted = total;
    return 0;
}

int StreamSocket::Send(const char* data, int size, int flags, int& accepted)
{
    accepted = 0;
    if (failure_ != 0)
        return failure_;
    if (state_ != State::Connected)
        return kWSAENOTCONN;
    if (size < 0)
        return kWSAEINVAL;
    if (size > 0 && data == nullptr)
        return kWSAEFAULT;
    if (flags & ~(kOutOfBand | kDontRoute))
        return kWSAEOPNOTSUPP;
    if (size == 0)
        return 0;
    if (!nonBlocking_)
        return SendBlocking(data, size, flags, accepted);

    const auto count = static_cast<std::size_t>(size);
    if (flags == 0 && gathered_.size() - written_ + count <= kGatherLimit) {
        Gather(data, count);
        accepted = size;
        return 0;
    }
    Flush();
    if (failure_ != 0)
        return failure_;
    if (HasUnwrittenBytes()) {
        writeWanted_ = true;
        return kWSAEWOULDBLOCK;
    }
    if (flags == 0 && count <= kGatherLimit) {
        Gather(data, count);
        accepted = size;
        return 0;
    }
    const long sent = host::Send(descriptor_, data, count, flags);
    if (sent > 0) {
        accepted = static_cast<int>(sent);
        return 0;
    }
    if (sent == -EAGAIN) {
        writeWanted_ = true;
        WatchWrites(true);
        return kWSAEWOULDBLOCK;
    }
    return Latch(WinsockError(static_cast<int>(-sent)));
}

int StreamSocket::Receive(char* buffer, int size, int flags, int& received)
{
    received = 0;
    if (state_ != State::Connected)
        return failure_ != 0 ? failure_ : kWSAENOTCONN;
    if (size < 0)
        return kWSAEINVAL;
    if (size > 0 && buffer == nullptr)
        return kWSAEFAULT;
    if (flags & ~(kOutOfBand | kPeek))
        return kWSAEOPNOTSUPP;
    // A command still gathered would leave the peer with nothing to answer.
    Flush();
    if (nonBlocking_)
        WatchReads();
    if (size == 0)
        return 0;
    // Bytes that arrived before a reset are still handed out; the failure comes after them.
    const long got = host::Receive(descriptor_, buffer, static_cast<std::size_t>(size), flags);
    if (got > 0) {
        received = static_cast<int>(got);
        return 0;
    }
    if (got == 0) {
        // The end of the stream means an orderly close only when nothing failed before it:
        // after a reset the system answers 0 too.
        if (failure_ == 0)
            peerClosed_ = true;
        return failure_;
    }
    if (got == -EAGAIN)
        return failure_ != 0 ? failure_ : kWSAEWOULDBLOCK;
    return Latch(WinsockError(static_cast<int>(-got)));
}

int StreamSocket::LocalName(std::uint32_t& address, std::uint16_t& port) const
{
    address = 0;
    port = 0;
    if (const int failed = host::LocalAddress(descriptor_, &address, &port); failed < 0)
        return WinsockError(-failed);
    // The system names any socket; the interface names a bound one only.
    return address == 0 && port == 0 ? kWSAEINVAL : 0;
}

} // namespace platform::winsock
