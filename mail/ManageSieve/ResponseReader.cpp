#include "mail/ManageSieve/ResponseReader.h"

#include <algorithm>

namespace mail::sieve {
namespace {

bool IsAtomChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F && c != '(' && c != ')' && c != '{' && c != '"' && c != '\\';
}

// OK, NO or BYE, in any case, first on the line: the last line of a response. The reader
// needs nothing but the standard library, so that it can be fuzzed on its own.
bool ResponseKind(const Line& line, Response::Kind& kind)
{
    if (line.empty() || line[0].kind != Token::Kind::Atom || line[0].text.size() > 3)
        return false;
    std::string word = line[0].text;
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (word == "ok")
        kind = Response::Kind::Ok;
    else if (word == "no")
        kind = Response::Kind::No;
    else if (word == "bye")
        kind = Response::Kind::Bye;
    else
        return false;
    return true;
}

bool IsResponse(const Line& line)
{
    Response::Kind kind;
    return ResponseKind(line, kind);
}

std::string ResponseTooLong()
{
    return "A response longer than " + std::to_string(ResponseReader::kMaxResponse) + " bytes";
}

} // namespace

bool ReadResponse(const Line& line, Response& response)
{
    if (!ResponseKind(line, response.kind))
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
    at_ = 0;
    state_ = State::Between;
    line_.clear();
    plainBytes_ = responseBytes_ = literal_ = 0;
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
    while (at_ < buffer_.size()) {
        if (state_ == State::Literal) {
            const std::size_t take = std::min(literal_, buffer_.size() - at_);
            line_.back().text.append(buffer_, at_, take);
            at_ += take;
            examined_ += take;
            literal_ -= take;
            if (literal_ == 0)
                state_ = State::Between;
            continue;
        }
        ++examined_;
        const Status status = Step(buffer_[at_++]);
        if (status == Status::Bad)
            return status;
        if (status == Status::Line)
            return EndLine(line);
    }
    buffer_.clear();
    at_ = 0;
    return Status::NeedMore;
}

ResponseReader::Status ResponseReader::EndLine(Line& line)
{
    if (IsResponse(line_))
        responseBytes_ = 0;
    line = std::move(line_);
    line_.clear();
    plainBytes_ = 0;
    state_ = State::Between;
    return Status::Line;
}

ResponseReader::Status ResponseReader::Step(char c)
{
    if (++responseBytes_ > kMaxResponse)
        return Fail(ResponseTooLong());
    // A byte of the line outside its literals and its line end.
    const auto plain = [this] {
        return ++plainBytes_ > kMaxLine ? Fail("A line longer than " + std::to_string(kMaxLine) + " bytes")
                                        : Status::NeedMore;
    };
    const auto malformed = [this] { return Fail("A malformed literal"); };
    switch (state_) {
    case State::LineEnd:
        return c == '\n' ? Status::Line : Fail("A CR without its LF");
    case State::Quoted:
    case State::QuotedEscape:
        if (c == '\r' || c == '\n')
            return Fail("A line end inside a quoted string");
        if (state_ == State::Quoted && c == '"')
            state_ = State::Between;
        else if (state_ == State::Quoted && c == '\\')
            state_ = State::QuotedEscape;
        else {
            line_.back().text.push_back(c);
            state_ = State::Quoted;
        }
        return plain();
    case State::LiteralLength:
        if (c >= '0' && c <= '9') {
            literal_ = literal_ * 10 + static_cast<std::size_t>(c - '0');
            literalDigits_ = true;
            if (literal_ > kMaxLiteral)
                return Fail("A literal longer than " + std::to_string(kMaxLiteral) + " bytes");
            return plain();
        }
        if (!literalDigits_ || (c != '+' && c != '}'))
            return malformed();
        state_ = c == '+' ? State::LiteralClose : State::LiteralCr;
        return plain();
    case State::LiteralClose:
        if (c != '}')
            return malformed();
        state_ = State::LiteralCr;
        return plain();
    case State::LiteralCr:
        if (c != '\r')
            return malformed();
        state_ = State::LiteralLf;
        return plain();
    case State::LiteralLf:
        if (c != '\n')
            return malformed();
        // Refused before its octets come: no room is taken for a response that cannot be kept.
        if (responseBytes_ + literal_ > kMaxResponse)
            return Fail(ResponseTooLong());
        line_.push_back({Token::Kind::String, {}});
        line_.back().text.reserve(literal_);
        state_ = literal_ > 0 ? State::Literal : State::Between;
        responseBytes_ += literal_;
        return plain();
    case State::Atom:
        if (IsAtomChar(c)) {
            line_.back().text.push_back(c);
            return plain();
        }
        state_ = State::Between;
        break;
    case State::Between:
    case State::Literal:
        break;
    }
    switch (c) {
    case '\n':
        return Status::Line;
    case '\r':
        state_ = State::LineEnd; // the LF may still come
        return Status::NeedMore;
    case ' ':
        return plain();
    case '(':
    case ')':
        line_.push_back({c == '(' ? Token::Kind::Open : Token::Kind::Close, {}});
        return plain();
    case '"':
        line_.push_back({Token::Kind::String, {}});
        state_ = State::Quoted;
        return plain();
    case '{':
        literal_ = 0;
        literalDigits_ = false;
        state_ = State::LiteralLength;
        return plain();
    default:
        if (!IsAtomChar(c))
            return Fail("An unexpected byte in a response");
        line_.push_back({Token::Kind::Atom, std::string(1, c)});
        state_ = State::Atom;
        return plain();
    }
}

} // namespace mail::sieve
