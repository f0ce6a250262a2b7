#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a ManageSieve server sends (RFC 5804, section 4), cut into lines of tokens as it arrives:
// atoms, quoted strings and literals ("{n}" or "{n+}", a line end and n octets), and the
// parentheses of a response code. A literal's octets may hold line ends; they belong to the
// line they are in.
namespace mail::sieve {

struct Token {
    enum class Kind { Atom, String, Open, Close };
    Kind kind;
    std::string text;
    bool operator==(const Token&) const = default;
};
using Line = std::vector<Token>;

// The end of a command's answer: "OK", "NO" or "BYE", an optional response code and an
// optional human-readable text.
struct Response {
    enum class Kind { Ok, No, Bye };
    Kind kind = Kind::Ok;
    // The code's first atom, upper case ("QUOTA/MAXSIZE", "NONEXISTENT"); empty for none.
    std::string code;
    std::string text;
};

// Fills `response` and answers true when `line` is an OK, NO or BYE (in any case).
bool ReadResponse(const Line& line, Response& response);

// Reads on where the last call stopped, so every byte is looked at once however the server
// cuts its lines, and a literal's octets go straight into their token.
class ResponseReader {
public:
    // No line, literals aside, is longer than kMaxLine; no literal is longer than kMaxLiteral.
    // Dovecot stores scripts of up to 1 MB unless told otherwise, and a script a person keeps
    // is a few kilobytes: 4 MiB leaves room for any real one.
    static constexpr std::size_t kMaxLine = 8192;
    static constexpr std::size_t kMaxLiteral = 4 * 1024 * 1024;
    // A whole response, its data lines and literals and its closing OK, NO or BYE: room for the
    // largest script and its framing, and for a list of thousands of names, yet a server can
    // make the client hold no more than this.
    static constexpr std::size_t kMaxResponse = 2 * kMaxLiteral;

    enum class Status { Line, NeedMore, Bad };

    void Feed(const char* bytes, std::size_t count);
    // Takes the next whole line. Bad: the server broke the syntax or a limit (see Problem);
    // the reader is of no further use then.
    Status Next(Line& line);
    const std::string& Problem() const { return problem_; }
    // Forgets what was fed and not taken, and the response it was part of.
    void Clear();
    // The bytes read so far, each counted once; the reader's work grows with this alone.
    std::size_t Examined() const { return examined_; }

private:
    // Where in the syntax the next byte falls.
    enum class State {
        Between,       // between tokens
        Atom,          // in an atom, the last token
        Quoted,        // in a quoted string, the last token
        QuotedEscape,  // after a backslash in it
        LiteralLength, // the digits after "{"
        LiteralClose,  // after the "+": "}" must follow
        LiteralCr,     // after the "}": CR must follow
        LiteralLf,     // then LF
        Literal,       // the literal's octets, the last token
        LineEnd,       // after a CR outside a string: LF must follow
    };

    // Takes one byte outside a literal; Line when it ends the line.
    Status Step(char c);
    Status Fail(const std::string& problem);
    Status EndLine(Line& line);

    std::string buffer_;
    std::size_t at_ = 0;
    State state_ = State::Between;
    Line line_;
    // Bytes of this line outside its literals, and of this response in all.
    std::size_t plainBytes_ = 0;
    std::size_t responseBytes_ = 0;
    // The length being read after "{", then the octets of the literal still to come.
    std::size_t literal_ = 0;
    bool literalDigits_ = false;
    std::size_t examined_ = 0;
    std::string problem_;
};

} // namespace mail::sieve
