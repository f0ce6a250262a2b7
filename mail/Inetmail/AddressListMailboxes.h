#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The mailboxes of an address field's value (To, Cc, Bcc), each its bare address
// (local-part@domain) as an envelope carries it: display names, comments, group names and the white space around them
// are dropped, a group gives its members (an empty group none), and of the obsolete forms a
// route before the address is dropped too. An entry that holds no address gives its text
// without comments and white space, for the caller to find that it is no mailbox; empty
// entries give nothing. Encoded words are not decoded: they stand only in names.
std::vector<std::string> AddressListMailboxes(std::string_view value);

} // namespace mail
