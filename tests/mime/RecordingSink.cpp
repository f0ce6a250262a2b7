#include "tests/mime/RecordingSink.h"

#include <algorithm>

namespace mime {
namespace {

constexpr std::string_view kLine = "line ";
constexpr std::string_view kProgress = "progress ";

} // namespace

void RecordingSink::SendLine(std::string_view text)
{
    events.push_back(std::string(kLine) + std::string(text));
}

void RecordingSink::AttachmentBegin(const std::string& path)
{
    events.push_back("begin " + path);
}

void RecordingSink::AttachmentSize(std::int64_t bytes)
{
    events.push_back("size " + std::to_string(bytes));
    if (onSize)
        onSize(bytes);
}

void RecordingSink::AttachmentProgress(std::int64_t bytesEncoded)
{
    events.push_back(std::string(kProgress) + std::to_string(bytesEncoded));
    if (onProgress)
        onProgress(bytesEncoded);
}

std::vector<std::string> RecordingSink::Lines() const
{
    std::vector<std::string> lines;
    for (const std::string& event : events) {
        if (event.starts_with(kLine))
            lines.push_back(event.substr(kLine.size()));
    }
    return lines;
}

std::vector<std::string> RecordingSink::DataLines() const
{
    std::vector<std::string> lines = Lines();
    auto headerEnd = std::find(lines.begin(), lines.end(), std::string());
    if (headerEnd == lines.end())
        return {};
    return {headerEnd + 1, lines.end()};
}

std::vector<std::int64_t> RecordingSink::Progress() const
{
    std::vector<std::int64_t> progress;
    for (const std::string& event : events) {
        if (event.starts_with(kProgress))
            progress.push_back(std::stoll(event.substr(kProgress.size())));
    }
    return progress;
}

} // namespace mime
