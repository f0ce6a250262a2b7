#include "mail/ManageSieve/ResponseReader.h"

#include "platform/ansi/TextCase.h"

namespace mail::sieve {
namespace {

bool IsAtomChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F && c != '(' && c != ')' && c != '{' && c != '"' && c != '\\';
}

} // namespace

bool ReadResponse(const Line& line, Response& response)
{
    if (line.empty() || line[0].kind != Token::Kind::Atom)
        return false;
    const std::string word = platform::ansi::AsciiLower(line[0].text);
    if (word == "ok")
        response.kind = Response::Kind::Ok;
    else if (word == "no")
        response.kind = Response::Kind::No;
    else if (word == "bye")
        response.kind = Response::Kind::Bye;
    else
        return false;
    response.code.clear();
    response.text.clear();
    std::size_t at = 1;
    if (at < line.size() && line[at].kind == Token::Kind::Open) {
        for (++at; at < line.size() && line[at].kind != Token::Kind::Close; ++at) {
            if (response.code.empty() && line[at].kind == Token::Kind::Atom) {
                response.code = line[at].text;
                for (char& c : response.code)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
            }
        }
        ++at;
    }
    if (at < line.size() && line[at].kind == Token::Kind::String)
        response.text = line[at].text;
    return true;
}

void ResponseReader::Feed(const char* bytes, std::size_t count)
{
    buffer_.append(bytes, count);
}

void ResponseReader::Clear()
{
    buffer_.clear();
    needed_ = 0;
}

ResponseReader::Status ResponseReader::Fail(const std::string& problem)
{
    problem_ = problem;
    Clear();
    return Status::Bad;
}

ResponseReader::Status ResponseReader::Next(Line& line)
{
    if (!problem_.empty())
        return Status::Bad;
    if (buffer_.size() < needed_)
        return Status::NeedMore;
    line.clear();
    std::size_t end = 0;
    const Status status = Parse(line, end);
    if (status == Status::Line) {
        buffer_.erase(0, end);
        needed_ = 0;
    }
    return status;
}

ResponseReader::Status ResponseReader::Parse(Line& line, std::size_t& end)
{
    // Bytes of the line outside its literals, which a server must not make endless.
    std::size_t plainBytes = 0;
    std::size_t at = 0;
    const auto tooLong = [&] { return plainBytes > kMaxLine; };
    const auto failTooLong = [&] { return Fail("A line longer than " + std::to_string(kMaxLine) + " bytes"); };
    while (at < buffer_.size()) {
        const char c = buffer_[at];
        if (c == '\n' || (c == '\r' && at + 1 < buffer_.size() && buffer_[at + 1] == '\n')) {
            end = at + (c == '\r' ? 2 : 1);
            return Status::Line;
        }
        if (c == '\r') {
            ++at; // the LF may still come
            if (at == buffer_.size())
                break;
            return Fail("A CR without its LF");
        }
        if (c == ' ') {
            ++at;
            ++plainBytes;
        } else if (c == '(' || c == ')') {
            line.push_back({c == '(' ? Token::Kind::Open : Token::Kind::Close, {}});
            ++at;
            ++plainBytes;
        } else if (c == '"') {
            std::string text;
            std::size_t i = at + 1;
            for (; i < buffer_.size() && buffer_[i] != '"'; ++i) {
                if (buffer_[i] == '\r' || buffer_[i] == '\n')
                    return Fail("A line end inside a quoted string");
                if (buffer_[i] == '\\' && ++i == buffer_.size())
                    break;
                text.push_back(buffer_[i]);
            }
            plainBytes += i - at;
            if (tooLong())
                return failTooLong();
            if (i >= buffer_.size())
                return Status::NeedMore;
            line.push_back({Token::Kind::String, std::move(text)});
            at = i + 1;
        } else if (c == '{') {
            std::size_t i = at + 1;
            std::size_t length = 0;
            for (; i < buffer_.size() && buffer_[i] >= '0' && buffer_[i] <= '9'; ++i) {
                length = length * 10 + static_cast<std::size_t>(buffer_[i] - '0');
                if (length > kMaxLiteral)
                    return Fail("A literal longer than " + std::to_string(kMaxLiteral) + " bytes");
            }
            if (i < buffer_.size() && buffer_[i] == '+')
                ++i;
            // "{", the digits, "}" and CR LF.
            if (i + 3 > buffer_.size())
                return Status::NeedMore;
            if (i == at + 1 || buffer_[i] != '}' || buffer_.compare(i + 1, 2, "\r\n") != 0)
                return Fail("A malformed literal");
            const std::size_t start = i + 3;
            if (buffer_.size() < start + length) {
                needed_ = start + length;
                return Status::NeedMore;
            }
            line.push_back({Token::Kind::String, buffer_.substr(start, length)});
            plainBytes += start - at;
            at = start + length;
        } else if (IsAtomChar(c)) {
            std::size_t i = at;
            while (i < buffer_.size() && IsAtomChar(buffer_[i]))
                ++i;
            line.push_back({Token::Kind::Atom, buffer_.substr(at, i - at)});
            plainBytes += i - at;
            at = i;
        } else {
            return Fail("An unexpected byte in a response");
        }
        if (tooLong())
            return failTooLong();
    }
    if (tooLong())
        return failTooLong();
    return Status::NeedMore;
}

} // namespace mail::sieve
