#include "tools/mailsend/OutputBuffer.h"

namespace tools::mailsend {

OutputBuffer::OutputBuffer(std::FILE* stream, std::size_t threshold) : stream_(stream), threshold_(threshold)
{
    text_.reserve(threshold_ + 4096);
}

OutputBuffer::~OutputBuffer()
{
    Flush();
}

void OutputBuffer::Commit()
{
    if (text_.size() >= threshold_)
        WriteOut();
}

bool OutputBuffer::Flush()
{
    WriteOut();
    if (std::fflush(stream_) != 0)
        failed_ = true;
    return !failed_;
}

bool OutputBuffer::WriteOut()
{
    // After a failed write (a closed pipe, a full disk) the rest is dropped rather than kept
    // growing.
    if (!text_.empty() && !failed_ && std::fwrite(text_.data(), 1, text_.size(), stream_) != text_.size())
        failed_ = true;
    text_.clear();
    return !failed_;
}

} // namespace tools::mailsend
