#pragma once

#include "app/rules/BanAddress.h"

#include <string>
#include <vector>

// The command line of `gorvane ban`, `bans` and `unban`: an address where the subcommand takes
// one, `--client NAME` (or `--client=NAME`), and `--force` where it is allowed.
namespace gorvane::ban {

struct BanArguments {
    std::string address;
    rules::BanClient client = rules::BanClient::Pegasus; // as the main window starts
    bool force = false;
};

struct BanArgumentsForm {
    bool takesAddress = true;
    bool takesForce = false;
};

// Throws BadArguments (app/CommandLine.h) for a command line the form does not allow.
BanArguments ParseBanArguments(const std::vector<std::string>& arguments, const BanArgumentsForm& form);

} // namespace gorvane::ban
