// The lines of the message data, gathered into large pieces for the socket: a send of a large
// attachment costs a socket call per piece instead of one per line.
#include "mail/Inetmail/SendMail.h"

#include "platform/messages/MessageQueue.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace mail {

void SendMail::AppendDataLine(const char* text, std::size_t count, bool oneLine)
{
    // The pump that runs between lines happens whenever anything is due, after the lines before
    // it have been handed over, so handlers see the same order of events and the same bytes sent
    // as line by line.
    if (Stopped())
        return;
    if (platform::messages::MessagesDue()) {
        FlushBatch();
        platform::messages::ProcessMessages();
        if (Stopped())
            return;
    }
    const bool dotFirst = Transparency.PassLine(text, count);
    if (Batch.Full()) {
        // Full only while a flush further up is pumping: this line cannot wait behind it.
        OutgoingLines alone(OutgoingLines::kMostLine + 3);
        alone.Append(text, count, dotFirst, oneLine);
        Transmit(alone.data(), alone.size(), true);
        return;
    }
    Batch.Append(text, count, dotFirst, oneLine);
    if (Batch.Full())
        FlushBatch();
}

void SendMail::FlushBatch()
{
    RaiseLineEvents();
    // Lines that a send made while this one pumps adds are handed over after its own.
    if (FlushingBatch)
        return;
    FlushingBatch = true;
    while (!Batch.empty() && !Stopped()) {
        Batch.swap(BatchInFlight);
        Transmit(BatchInFlight.data(), BatchInFlight.size(), true);
        BatchInFlight.clear();
    }
    if (Stopped())
        Batch.clear();
    FlushingBatch = false;
}

void SendMail::HandOverBatch()
{
    // Before the socket closes: the lines sent must reach it, as far as it takes bytes now.
    if (FlushingBatch || Batch.empty() || Socket == platform::winsock::kINVALID_SOCKET) {
        Batch.clear();
        return;
    }
    std::string wire(Batch.data(), Batch.size());
    Batch.clear();
    // Nothing goes out in plain text.
    if (Session.Tls().Active())
        wire = Session.Tls().SealLast(wire.data(), wire.size());
    const char* bytes = wire.data();
    std::size_t count = wire.size();
    while (count > 0) {
        const auto chunk = static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
        const std::int32_t accepted = Send(bytes, chunk);
        if (accepted <= 0)
            break;
        bytes += accepted;
        count -= static_cast<std::size_t>(accepted);
    }
}

} // namespace mail
