#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a part writer needs from the message it writes into.
namespace mime {

class PartSink {
public:
    virtual ~PartSink() = default;

    // True once the send has been cancelled; a writer stops at its next check.
    virtual bool Cancelled() const = 0;
    // Sends one line; the sink adds the CR LF.
    virtual void SendLine(std::string_view text) = 0;

    virtual void AttachmentBegin(const std::string& path) = 0;
    virtual void AttachmentSize(std::int64_t bytes) = 0;
    virtual void AttachmentProgress(std::int64_t bytesEncoded) = 0;
};

} // namespace mime
