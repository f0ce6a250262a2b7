#pragma once

#include <cstdio>
#include <string>

namespace tools::mailsend {

// Collects printed lines and hands them to a stream in large pieces: a send can print millions
// of lines, and a write per line would cost more than the send.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream, std::size_t threshold = 64 * 1024);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Append lines here, then call Commit.
    std::string& text() { return text_; }
    // Writes what has been collected once it has grown past the threshold.
    void Commit();
    // Writes everything collected and flushes the stream; false when writing failed.
    bool Flush();

private:
    bool WriteOut();

    std::FILE* stream_;
    std::size_t threshold_;
    std::string text_;
    bool failed_ = false;
};

} // namespace tools::mailsend
