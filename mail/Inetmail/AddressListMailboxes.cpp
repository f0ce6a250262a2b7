#include "mail/Inetmail/AddressListMailboxes.h"

namespace mail {
namespace {

// Walks a value once, keeping for each entry the text outside comments, and the text of its
// angle address when it has one.
class Walker {
public:
    explicit Walker(std::string_view value) : value_(value) {}

    std::vector<std::string> Run()
    {
        for (std::size_t i = 0; i < value_.size(); ++i) {
            const char c = value_[i];
            if (c == '"') {
                i = CopyQuoted(i, '"');
            } else if (c == '[') {
                i = CopyQuoted(i, ']');
            } else if (c == '(') {
                i = SkipComment(i);
            } else if (c == '\\') {
                // A quoted pair outside quotes is obsolete, and is kept as it stands.
                Add(value_.substr(i, 2));
                ++i;
            } else if (c == '<' && !inAngle_) {
                inAngle_ = true;
                hasAngle_ = true;
                angle_.clear();
            } else if (c == '>' && inAngle_) {
                inAngle_ = false;
            } else if (c == ':' && !inAngle_) {
                // What came before was the group's name.
                text_.clear();
            } else if ((c == ',' || c == ';') && !inAngle_) {
                EndEntry();
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                // White space is no part of a bare address, quoted strings aside.
            } else {
                Add(value_.substr(i, 1));
            }
        }
        EndEntry();
        return std::move(mailboxes_);
    }

private:
    void Add(std::string_view text) { (inAngle_ ? angle_ : text_) += text; }

    // Copies a quoted string or a domain literal with its delimiters; the index of its end.
    std::size_t CopyQuoted(std::size_t start, char close)
    {
        std::size_t i = start + 1;
        for (; i < value_.size() && value_[i] != close; ++i)
            if (value_[i] == '\\' && i + 1 < value_.size())
                ++i;
        Add(value_.substr(start, std::min(i + 1, value_.size()) - start));
        return i;
    }

    // Comments nest, and may hold quoted pairs.
    std::size_t SkipComment(std::size_t start)
    {
        int depth = 0;
        std::size_t i = start;
        for (; i < value_.size(); ++i) {
            if (value_[i] == '\\')
                ++i;
            else if (value_[i] == '(')
                ++depth;
            else if (value_[i] == ')' && --depth == 0)
                break;
        }
        return i;
    }

    // A route is domains, which may be address literals with colons of their own, up to a
    // colon; it holds no quoted string, so a quote before that colon shows there is no route.
    static std::string WithoutRoute(const std::string& mailbox)
    {
        bool literal = false;
        for (std::size_t i = 0; i < mailbox.size(); ++i) {
            const char c = mailbox[i];
            if (c == '"')
                return mailbox;
            if (c == '[' || c == ']')
                literal = c == '[';
            else if (c == ':' && !literal)
                return mailbox.substr(i + 1);
        }
        return {};
    }

    void EndEntry()
    {
        std::string mailbox = hasAngle_ ? angle_ : text_;
        // "<@relay.example:user@example.org>": the obsolete route goes.
        if (hasAngle_ && mailbox.starts_with('@'))
            mailbox = WithoutRoute(mailbox);
        if (!mailbox.empty())
            mailboxes_.push_back(std::move(mailbox));
        text_.clear();
        angle_.clear();
        hasAngle_ = inAngle_ = false;
    }

    std::string_view value_;
    std::string text_;
    std::string angle_;
    bool inAngle_ = false;
    bool hasAngle_ = false;
    std::vector<std::string> mailboxes_;
};

} // namespace

std::vector<std::string> AddressListMailboxes(std::string_view value)
{
    return Walker(value).Run();
}

} // namespace mail
