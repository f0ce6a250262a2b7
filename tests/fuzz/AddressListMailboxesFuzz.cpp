// Fuzz target for the mailboxes of an address field, as mailsend -t takes its recipients. Any
// value gives entries that are never empty and keep nothing of a comment and no white space
// outside their quoted strings; and the input's lines that are bare addresses, each written into a
// list in a form its first byte picks (bare, named, quoted name, comments, a route, a group,
// folded), come back as exactly those mailboxes, in order. Built for libFuzzer with clang, and
// run over its corpus and mutations of it by the test suite.
#include "mail/Inetmail/AddressListMailboxes.h"
#include "mail/Inetmail/Mailbox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool promise)
{
    if (!promise)
        std::abort();
}

// Outside quoted strings, domain literals and quoted pairs, an entry holds no white space and
// nothing that begins a comment.
void CheckEntry(std::string_view entry)
{
    Check(!entry.empty());
    char close = 0;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '\\') {
            ++i;
        } else if (close != 0) {
            close = c == close ? 0 : close;
        } else if (c == '"' || c == '[') {
            close = c == '"' ? '"' : ']';
        } else {
            Check(c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '(');
        }
    }
}

bool IsAtext(char c)
{
    return static_cast<unsigned char>(c) >= 0x80 || std::string_view("()<>[]:;@\\,.\" ").find(c) == std::string_view::npos;
}

bool IsDotAtom(std::string_view text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos)
        return false;
    for (const char c : text)
        if (c != '.' && !IsAtext(c))
            return false;
    return true;
}

// A mailbox that can stand as a bare address: a dot-atom or a quoted local part, and a
// dot-atom domain or a domain literal.
bool IsBareAddress(const mail::Mailbox& mailbox)
{
    const std::string_view local = mailbox.LocalPart();
    const std::string_view domain = mailbox.Domain();
    return (local.front() == '"' || IsDotAtom(local)) && (domain.front() == '[' || IsDotAtom(domain));
}

std::string Written(std::string_view address, unsigned form)
{
    const std::string a(address);
    switch (form % 8) {
    case 0:
        return a;
    case 1:
        return "Jane Doe <" + a + ">";
    case 2:
        return "\"Doe, Jane <jane@x> (not a comment)\" <" + a + ">";
    case 3:
        return a + " (Jane (the \\) one))";
    case 4:
        return "(c) Jane (c) < " + a + " > (c)";
    case 5:
        return "<@relay.example.org,@hop.example.net:" + a + ">";
    case 6:
        return "Team: Jane\r\n <" + a + ">;";
    default:
        return "=?utf-8?Q?J=C3=B6rg?= <" + a + ">";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const std::string& entry : mail::AddressListMailboxes(input))
        CheckEntry(entry);

    std::string list;
    std::vector<std::string> expected;
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        const std::optional<mail::Mailbox> mailbox = mail::Mailbox::Parse(line.substr(1));
        if (!mailbox || !IsBareAddress(*mailbox))
            continue;
        const auto form = static_cast<unsigned char>(line.front());
        if (!list.empty())
            list += form % 3 == 0 ? ",\r\n\t" : form % 3 == 1 ? ", Nobody:;, " : ",";
        list += Written(mailbox->Text(), form);
        expected.push_back(mailbox->Text());
    }
    Check(mail::AddressListMailboxes(list) == expected);
    return 0;
}
