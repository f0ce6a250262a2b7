#pragma once

#include <string>
#include <string_view>

namespace mail {

// A recipient entry is a mailbox, optionally followed by "|" and a display name.
struct Recipient {
    std::string Mailbox;
    std::string Name;
};

// The mailbox is the text before the first "|", the name the text after it, at most 999
// characters; an entry without "|" is a mailbox with no name.
Recipient SplitRecipient(std::string_view entry);

} // namespace mail
