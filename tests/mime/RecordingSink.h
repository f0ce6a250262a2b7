#pragma once

#include "mime/PartSink.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mime {

// A part sink that writes down everything a part writer does, as "begin <path>",
// "line <text>", "size <n>" and "progress <n>", and sends nothing anywhere. Unlike the mail
// sender's sink it goes on recording lines after a cancellation, so a writer that does not
// stop shows.
class RecordingSink : public PartSink {
public:
    bool Cancelled() const override { return cancelled; }
    void SendLine(std::string_view text) override;
    void AttachmentBegin(const std::string& path) override;
    void AttachmentSize(std::int64_t bytes) override;
    void AttachmentProgress(std::int64_t bytesEncoded) override;

    // The lines sent, header lines included, and the data lines: those after the first empty one.
    std::vector<std::string> Lines() const;
    std::vector<std::string> DataLines() const;
    std::vector<std::int64_t> Progress() const;

    std::vector<std::string> events;
    bool cancelled = false;
    // Run after the size and after each progress is recorded, with the number just reported.
    std::function<void(std::int64_t)> onSize;
    std::function<void(std::int64_t)> onProgress;
};

} // namespace mime
