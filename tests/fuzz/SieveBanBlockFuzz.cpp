// Fuzz target for Gorvane's block in a Sieve script: for any script that the editor accepts,
// taking the block out of the edited script gives the user's bytes back, and the block then
// holds exactly its old addresses and the new ones; taking the new ones out again leaves the
// old ones, and taking every one out leaves the user's bytes. Built for libFuzzer with clang, and run
// over its corpus and mutations of it by the test suite.
// Input: the addresses to add, one a line, then a NUL byte, then the script; without a NUL
// the whole input is the script and one address is added.
#include "mail/ManageSieve/BanBlock.h"
#include "platform/ansi/TextCase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace mail::sieve;

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool Listed(const std::vector<std::string>& list, const std::string& address)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& known) {
        return platform::ansi::AsciiLower(known) == platform::ansi::AsciiLower(address);
    });
}

std::vector<std::string> Addresses(std::string_view head)
{
    std::vector<std::string> addresses;
    for (std::size_t at = 0; at <= head.size();) {
        std::size_t end = head.find('\n', at);
        if (end == std::string_view::npos)
            end = head.size();
        const std::string address(head.substr(at, end - at));
        // What the client lets through only.
        if (AddressProblem(address).empty())
            addresses.push_back(address);
        at = end + 1;
    }
    return addresses;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    std::vector<std::string> addresses = {"spam@example.org"};
    std::string script = input;
    if (nul != std::string::npos) {
        addresses = Addresses(std::string_view(input).substr(0, nul));
        script = input.substr(nul + 1);
    }

    const BanEdit edit = AddToBlock(script, addresses);
    const BlockSplit before = SplitBlock(script);
    if (!edit.problem.empty()) {
        Check(edit.script == script && edit.added.empty(), "a refused script is left as it was");
        return 0;
    }
    Check(before.problem.empty(), "an accepted script is understood");
    Check(!before.banned.empty() || before.rest == script, "a script without a block is all the user's");
    const BlockSplit clean = SplitBlock(before.rest);
    Check(clean.problem.empty() && clean.banned.empty() && clean.rest == before.rest,
          "what remains without the block holds no block");

    for (std::size_t i = 0; i < edit.added.size(); ++i) {
        Check(!Listed(before.banned, edit.added[i]), "an added address was not there before");
        Check(std::find(addresses.begin(), addresses.end(), edit.added[i]) != addresses.end(),
              "an added address was asked for");
        Check(!Listed(std::vector<std::string>(edit.added.begin(), edit.added.begin() + i), edit.added[i]),
              "an address is added once");
    }
    if (edit.added.empty()) {
        Check(edit.script == script, "a script that has every address stays as it was");
        return 0;
    }

    const BlockSplit after = SplitBlock(edit.script);
    Check(after.problem.empty(), "the edited script is understood");
    Check(after.rest == before.rest, "taking the block out gives the user's bytes back");
    std::vector<std::string> expected = before.banned;
    expected.insert(expected.end(), edit.added.begin(), edit.added.end());
    Check(after.banned == expected, "the block holds the old addresses and the new ones");
    Check(BannedAddresses(edit.script) == expected, "the addresses are read back");
    for (const std::string& address : addresses)
        Check(Listed(after.banned, address), "every address asked for is in the block");

    const BanEdit again = AddToBlock(edit.script, addresses);
    Check(again.problem.empty() && again.added.empty() && again.script == edit.script,
          "the same addresses again change nothing");

    const UnbanEdit back = RemoveFromBlock(edit.script, edit.added);
    Check(back.problem.empty() && back.removed == edit.added && back.absent.empty(),
          "the added addresses are taken out again");
    Check(BannedAddresses(back.script) == before.banned, "taking them out leaves the old addresses");
    Check(SplitBlock(back.script).rest == before.rest, "taking them out leaves the user's bytes");
    Check(!before.banned.empty() || back.script == script, "a script without a block comes back byte for byte");
    const UnbanEdit none = RemoveFromBlock(edit.script, expected);
    Check(none.problem.empty() && none.script == before.rest, "taking every address out leaves the user's bytes");
    return 0;
}
