// Fuzz target for the mailbox check: whatever bytes it takes as a mailbox must be safe between
// "RCPT TO:<" and ">": printable, in UTF-8, within the lengths, and without a character that
// ends or splits a path outside a quoted local part. Run over its corpus and mutations of it
// by the test suite.
#include "mail/Inetmail/Mailbox.h"
#include "platform/ansi/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool promise)
{
    if (!promise)
        std::abort();
}

bool Splits(char c)
{
    return std::string_view("<>, \"\\").find(c) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::optional<mail::Mailbox> mailbox = mail::Mailbox::Parse(input);
    if (!mailbox)
        return 0;
    const std::string_view local = mailbox->LocalPart();
    const std::string_view domain = mailbox->Domain();
    Check(mailbox->Text() == input);
    Check(input.size() <= 254 && !local.empty() && local.size() <= 64 && !domain.empty());
    Check(input.substr(local.size(), 1) == "@");
    Check(platform::ansi::IsUtf8(input));
    bool highByte = false;
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        Check(byte >= 0x20 && byte != 0x7F);
        highByte = highByte || byte >= 0x80;
    }
    Check(mailbox->NeedsSmtpUtf8() == highByte);
    const bool quoted = local.front() == '"';
    Check(!quoted || (local.size() >= 2 && local.back() == '"'));
    for (const char c : quoted ? std::string_view() : local)
        Check(!Splits(c) && c != '@');
    for (const char c : domain)
        Check(!Splits(c) && c != '@');
    return 0;
}
