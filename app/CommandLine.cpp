#include "app/CommandLine.h"

#include "app/Captions.h"

#include <ostream>
#include <string_view>

namespace gorvane {
namespace {

constexpr int kExitShown = 0;
constexpr int kExitBadArguments = 2;

constexpr std::string_view kUsage =
    "Usage: gorvane [--help | --version]\n"
    "\n"
    "Adds a ban rule for a sender's address to the rule file of a mail client (Pegasus Mail,\n"
    "Eudora Pro, Netscape or Thunderbird) or to the Sieve filter on your mail server, and can\n"
    "mail the banned sender a notice. Everything is done in its window; besides the options of\n"
    "every Qt program (-style, -platform, ...) it takes:\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

} // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv, std::ostream& out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            out << kUsage;
            return kExitShown;
        }
        if (argument == "--version") {
            out << captions::kTitle << '\n';
            return kExitShown;
        }
    }
    return std::nullopt;
}

std::optional<int> RefuseOtherArguments(int argc, char** argv, std::ostream& err)
{
    if (argc <= 1)
        return std::nullopt;
    const std::string_view argument = argv[1];
    err << "gorvane: " << (argument.starts_with('-') ? "unknown option " : "unexpected argument ") << argument
        << "\n\n"
        << kUsage;
    return kExitBadArguments;
}

} // namespace gorvane
