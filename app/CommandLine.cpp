#include "app/CommandLine.h"

#include "app/Captions.h"
#include "app/ban/BanCommand.h"
#include "platform/files/ProgramFile.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// mailsend names its version from the project's; the title must name the same one.
static_assert(std::string_view(gorvane::captions::kTitle) == std::string_view("Gorvane v" GORVANE_VERSION));

namespace gorvane {
namespace {

constexpr int kExitShown = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

const char* const kUsage = QT_TRANSLATE_NOOP(
    "CommandLine",
    "Usage: gorvane [--help | --version]\n"
    "       gorvane ban ADDRESS [--client NAME] [--force]\n"
    "       gorvane bans [--client NAME]\n"
    "       gorvane unban ADDRESS [--client NAME]\n"
    "\n"
    "Adds a ban rule for a sender's address to the rule file of a mail client (Pegasus Mail,\n"
    "Eudora Pro, Netscape or Thunderbird) or to the Sieve filter on your mail server, and can\n"
    "mail the banned sender a notice. Without arguments everything is done in its window;\n"
    "besides the options of every Qt program (-style, -platform, ...) it takes:\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "  ban ADDRESS    add the rule that Reject! adds, with the stored options, and send no\n"
    "                 notice. ADDRESS is name@domain.tld, or @domain.tld or domain.tld for\n"
    "                 every sender of that domain.\n"
    "    --force      write a rule for a text that is neither an address nor a domain,\n"
    "                 which deletes every mail whose sender contains it\n"
    "  bans           list the bans that Gorvane wrote in the client's rules, one a line\n"
    "  unban ADDRESS  take Gorvane's ban on ADDRESS out of the client's rules, as Remove in\n"
    "                 the Bans window does\n"
    "    --client NAME  the mail client: pegasus (the default), eudora, netscape,\n"
    "                   thunderbird or sieve, or its name as the window lists it\n"
    "\n"
    "Exit status: 0 when done (a sender banned already is left as it is), 1 when the rules\n"
    "could not be read or changed, or hold no such ban, 2 for a command line it can't take.\n");

std::string Usage()
{
    return QCoreApplication::translate("CommandLine", kUsage).toStdString();
}

using SubcommandRun = int (*)(const std::vector<std::string>& arguments, std::ostream& out);

struct Subcommand {
    std::string_view name;
    SubcommandRun run;
};

constexpr Subcommand kSubcommands[] = {
    {"ban", ban::RunBanCommand},
    {"bans", ban::RunBansCommand},
    {"unban", ban::RunUnbanCommand},
};

// Qt's documented options of QGuiApplication and QApplication (each also with two dashes, as
// Qt takes them), and whether the next argument is the option's value.
struct QtOption {
    std::string_view name;
    bool takesValue;
};

constexpr QtOption kQtOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},   {"qwindowtitle", true},  {"session", true},
    {"display", true},    {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"reverse", false},   {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

// Those that Qt also takes as "-name=value".
constexpr std::string_view kQtJoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

// How many arguments, from argv[at] on, a Qt option takes; 0 when it is none of Qt's.
int QtOptionLength(int argc, char** argv, int at)
{
    std::string_view argument = argv[at];
    if (!argument.starts_with('-'))
        return 0;
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    for (const QtOption& option : kQtOptions) {
        if (argument == option.name)
            return option.takesValue ? (at + 1 < argc ? 2 : 0) : 1;
    }
    for (std::string_view joined : kQtJoinedOptions) {
        if (argument.starts_with(joined))
            return 1;
    }
    return 0;
}

int Refuse(std::string_view argument, std::ostream& err)
{
    const bool option = argument.starts_with('-');
    err << "gorvane: "
        << QCoreApplication::translate("CommandLine", option ? "unknown option %1" : "unexpected argument %1")
               .arg(QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size())))
               .toStdString()
        << "\n\n"
        << Usage();
    return kExitBadArguments;
}

} // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv, std::ostream& out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            out << Usage();
            return kExitShown;
        }
        if (argument == "--version") {
            out << captions::kTitle << '\n';
            return kExitShown;
        }
    }
    return std::nullopt;
}

std::optional<int> RunSubcommand(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    if (argc < 2)
        return std::nullopt;
    const std::string_view name = argv[1];
    const Subcommand* subcommand = nullptr;
    for (const Subcommand& candidate : kSubcommands) {
        if (candidate.name == name)
            subcommand = &candidate;
    }
    if (!subcommand)
        return std::nullopt;

    // The Sieve client's session and the keyring need an event loop; nothing needs a display.
    QCoreApplication application(argc, argv);
    std::string exeName = platform::files::ProgramFile();
    platform::ui::Application::SetExeName(exeName.empty() ? QCoreApplication::applicationFilePath().toStdString()
                                                           : std::move(exeName));
    const std::string prefix = "gorvane " + std::string(name) + ": ";
    try {
        return subcommand->run(std::vector<std::string>(argv + 2, argv + argc), out);
    } catch (const BadArguments& error) {
        err << prefix << error.what() << "\n\n" << Usage();
        return kExitBadArguments;
    } catch (const std::exception& error) {
        // The full stop that the error report adds, unless the message ends in one already.
        const std::string_view message = error.what();
        err << prefix << message << (message.ends_with('.') ? "\n" : ".\n");
        return kExitFailed;
    }
}

std::optional<int> RefuseBeforeDisplay(int argc, char** argv, std::ostream& err)
{
    for (int i = 1; i < argc;) {
        const int length = QtOptionLength(argc, argv, i);
        if (length == 0)
            return Refuse(argv[i], err);
        i += length;
    }
    return std::nullopt;
}

std::optional<int> RefuseOtherArguments(int argc, char** argv, std::ostream& err)
{
    if (argc <= 1)
        return std::nullopt;
    return Refuse(argv[1], err);
}

} // namespace gorvane
