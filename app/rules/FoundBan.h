#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gorvane::rules {

// A ban that Gorvane wrote in a mail client's rule file, as a listing finds it there.
struct FoundBan {
    std::string address; // UTF-8, as the rule holds it
    std::int64_t start = 0; // where its first byte lies in the file
    std::int64_t size = 0;  // how many bytes it takes, up to where the file's next rule may begin
};

// What a removal took out of a rule file.
struct RulesRemoved {
    std::string path; // the rule file, as the remover built its path; empty when there is none
    std::vector<FoundBan> removed; // the bans taken out, in the file's order, where they stood
};

} // namespace gorvane::rules
