#include "tools/mailsend/Options.h"

#include "mail/Inetmail/Mailbox.h"
#include "mail/Inetmail/Recipient.h"
#include "platform/ansi/Ansi.h"
#include "tools/mailsend/EventLine.h"

#include "platform/translation/Translatable.h"
#include "platform/translation/Translate.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <utility>

namespace tools::mailsend {
namespace {

constexpr std::string_view kUsage =
    "usage: mailsend --server HOST [options]\n"
    "  --server HOST          the SMTP server, a host name or a dotted address (required)\n"
    "  --port N               its port, 1-65535 (default 25)\n"
    "  --from ADDR            the sender's mailbox\n"
    "  --from-name TEXT       the sender's display name\n"
    "  --to ADDR              the primary recipient's mailbox\n"
    "  --to-name TEXT         the primary recipient's display name\n"
    "  --list-to ENTRY        a further recipient, \"mailbox\" or \"mailbox|name\" (repeatable)\n"
    "  --cc ENTRY             a carbon-copy recipient, the same way (repeatable)\n"
    "  --bcc ENTRY            a blind-copy recipient, the same way (repeatable)\n"
    "  --subject TEXT         the subject\n"
    "  --body FILE            the message text, one line per line of the file (- for standard input)\n"
    "  --message FILE         a whole message, sent as it stands (- for standard input): see below\n"
    "  -t                     send also to the message's To, Cc and Bcc (--message, or standard input)\n"
    "  -f ADDR                the same as --from\n"
    "  -i, -oi                taken for sendmail's callers, and ignored: an input ends only at its end\n"
    "  ADDR                   a further recipient's mailbox, as sendmail takes them (repeatable)\n"
    "  --attach PATH          a file to attach (repeatable)\n"
    "  --header LINE          an extra header line, \"Name: value\" (repeatable)\n"
    "  --timeout-connect S    seconds allowed for the connect (default 0, no limit)\n"
    "  --timeout-lookup S     seconds allowed for the host-name look-up (default 0, no limit)\n"
    "  --timeout-dialogue S   seconds allowed for each reply of the server, twice that for the\n"
    "                         reply to the message, and for each piece of it to be taken\n"
    "                         (default 300, RFC 5321's five and ten minutes; 0, no limit)\n"
    "  --security MODE        none (default), starttls (STARTTLS, required) or tls (TLS from the\n"
    "                         first byte)\n"
    "  --user NAME            log in with this user name (only over an encrypted connection)\n"
    "  --password-file PATH   the file whose first line is the password; a file of its\n"
    "                         owner's alone (chmod 600), of at most 4 KiB\n"
    "  --trust-fingerprint FP trust the server's certificate with this SHA-256 fingerprint\n"
    "  --quiet                print only errors, refused recipients and the end of the send,\n"
    "                         and no progress\n"
    "  --help                 print this text\n"
    "  --version              print mailsend's version\n"
    "A message of --message or -t is sent with its lines ended by CR LF, a Date and a Message-ID added\n"
    "when it has none, and its Bcc fields taken out; the sender is --from, else its Sender's or\n"
    "From's address. --subject, --body, --attach, --header and the names are refused with it.\n"
    "Each event is printed on its own line: \"info CODE NAME TEXT\", \"error CODE NAME TEXT\",\n"
    "\"done\". What failed is said on standard error, and while standard error is a terminal\n"
    "(and standard output is not) a line there shows the progress of the message.\n"
    "Exit status: 0 sent; 64 bad arguments; 65 a message, sender or mailbox refused; 66 an\n"
    "input that cannot be read; 67 a recipient refused; 68 unknown host; 69 connection refused\n"
    "or service unavailable; 70 an internal error; 74 output or connection failed; 75 a 4xx\n"
    "reply, a timeout or a broken connection, to try again later; 76 not an SMTP reply or TLS\n"
    "failed; 77 login refused or certificate not trusted.\n";

// The options that take a text, and those that may be given again to add one more entry.
struct TextOption {
    std::string_view name;
    std::string Options::*field;
};
constexpr TextOption kTextOptions[] = {
    {"--server", &Options::server},   {"--from", &Options::fromAddress}, {"-f", &Options::fromAddress},
    {"--from-name", &Options::fromName},
    {"--to", &Options::toAddress},    {"--to-name", &Options::toName},   {"--subject", &Options::subject},
};

struct ListOption {
    std::string_view name;
    std::vector<std::string> Options::*field;
};
constexpr ListOption kListOptions[] = {
    {"--list-to", &Options::listTo}, {"--cc", &Options::listCc},          {"--bcc", &Options::listBcc},
    {"--attach", &Options::attachments}, {"--header", &Options::headers},
};

// The options that take a value which is not stored as it is given.
constexpr std::string_view kOtherValueOptions[] = {"--body", "--message", "--port", "--timeout-connect", "--timeout-lookup",
                                                   "--timeout-dialogue"};
// An argument quoted in a message stays on its one line, as an event's text does.
std::string EscapedText(std::string_view text)
{
    std::string out;
    AppendEscapedText(out, text);
    return out;
}

// Those of submission, which are not stored as they are given either.
constexpr std::string_view kSubmissionOptions[] = {"--security", "--user", "--password-file", "--trust-fingerprint"};

// False when the value is not one that the option takes.
bool SubmissionOption(std::string_view name, std::string_view value, Options& options, std::string& message)
{
    if (name == "--security") {
        if (value == "none")
            options.security = Options::Security::None;
        else if (value == "starttls")
            options.security = Options::Security::StartTls;
        else if (value == "tls")
            options.security = Options::Security::Tls;
        else {
            message = "--security needs none, starttls or tls, not \"" + EscapedText(value) + "\"";
            return false;
        }
    } else if (name == "--user") {
        options.user = std::string(value);
    } else if (name == "--password-file") {
        options.passwordPath = std::string(value);
    } else {
        std::size_t digits = 0;
        for (char c : value) {
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex && c != ':') {
                digits = 0;
                break;
            }
            digits += hex ? 1 : 0;
        }
        if (digits != 64) {
            message = "--trust-fingerprint needs the 64 hexadecimal digits of a SHA-256, pairs may be joined by \":\"";
            return false;
        }
        options.trustFingerprint = std::string(value);
    }
    return true;
}

// Why the value of an option of the envelope is not one, in a line; empty when it is. The
// sender may stay empty, the null reverse path.
std::string MailboxProblem(std::string_view name, const std::string& value)
{
    const bool entry = name == "--list-to" || name == "--cc" || name == "--bcc";
    const bool from = name == "--from" || name == "-f";
    if (!entry && !from && name != "--to")
        return {};
    const std::string mailbox = entry ? mail::SplitRecipient(value).Mailbox : value;
    if ((from && mailbox.empty()) || mail::Mailbox::Parse(mailbox))
        return {};
    const char* text = entry ? QT_TRANSLATE_NOOP("mailsend", "%1 needs a mailbox such as name@example.org, "
                                                             "optionally followed by \"|\" and a name, not \"%2\"")
                             : QT_TRANSLATE_NOOP("mailsend", "%1 needs a mailbox such as name@example.org, not \"%2\"");
    return platform::translation::Substitute(platform::translation::Translate("mailsend", text),
                                             {name, EscapedText(value)});
}

template <typename Table>
auto Find(const Table& table, std::string_view name) -> decltype(&table[0])
{
    for (const auto& row : table)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Digits only: no sign, no space, no fraction, no hexadecimal.
std::optional<long long> ParseWhole(std::string_view text, long long maximum)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || stop != end || value > maximum)
        return std::nullopt;
    return value;
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    ParsedArguments Run()
    {
        while (next_ < arguments_.size() && result_.message.empty()) {
            if (!Option(arguments_[next_++]))
                break;
        }
        if (result_.message.empty() && !help_ && !version_ && result_.options.server.empty())
            Fail("--server is required");
        if (result_.message.empty() && !help_ && !version_)
            TakeReadyMessageMode();
        if (!result_.message.empty())
            result_.outcome = ParsedArguments::Outcome::Invalid;
        else if (help_)
            result_.outcome = ParsedArguments::Outcome::Help;
        else
            result_.outcome = version_ ? ParsedArguments::Outcome::Version : ParsedArguments::Outcome::Send;
        return std::move(result_);
    }

private:
    // False once the arguments are found invalid.
    bool Option(std::string_view argument)
    {
        std::string_view name = argument;
        std::optional<std::string_view> attached;
        if (auto equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            attached = argument.substr(equals + 1);
        }
        Options& options = result_.options;

        given_.push_back(name);
        if (name == "--quiet" || name == "--help" || name == "--version") {
            if (attached)
                return Fail(std::string(name) + " takes no value");
            (name == "--quiet" ? options.quiet : name == "--help" ? help_ : version_) = true;
            return true;
        }
        if (name == "-t") {
            options.recipientsFromMessage = true;
            return true;
        }
        if (name == "-i" || name == "-oi")
            return true;

        const TextOption* text = Find(kTextOptions, name);
        const ListOption* list = Find(kListOptions, name);
        const bool submission = std::ranges::find(kSubmissionOptions, name) != std::end(kSubmissionOptions);
        if (!text && !list && !submission &&
            std::ranges::find(kOtherValueOptions, name) == std::end(kOtherValueOptions)) {
            // A bare mailbox is a further recipient, as sendmail's callers name them.
            if (!argument.starts_with("-") && mail::Mailbox::Parse(platform::ansi::TextFromBytes(argument))) {
                options.listTo.push_back(platform::ansi::TextFromBytes(argument));
                return true;
            }
            return Fail((argument.starts_with("-") ? "unknown option " : "unexpected argument ") +
                        EscapedText(argument));
        }

        std::string_view value;
        if (attached) {
            value = *attached;
        } else if (next_ < arguments_.size()) {
            value = arguments_[next_++];
        } else {
            return Fail(std::string(name) + " needs a value");
        }

        // Texts are UTF-8, or Windows-1252 when their bytes are not UTF-8; paths stay the bytes
        // they were given as.
        if (submission) {
            std::string message;
            if (!SubmissionOption(name, value, options, message))
                return Fail(std::move(message));
        } else if (text) {
            options.*(text->field) = platform::ansi::TextFromBytes(value);
            if (std::string problem = MailboxProblem(name, options.*(text->field)); !problem.empty())
                return Fail(std::move(problem));
        } else if (list) {
            const bool path = list->field == &Options::attachments;
            (options.*(list->field)).push_back(path ? std::string(value) : platform::ansi::TextFromBytes(value));
            if (std::string problem = MailboxProblem(name, (options.*(list->field)).back()); !problem.empty())
                return Fail(std::move(problem));
        } else if (name == "--body") {
            options.bodyPath = std::string(value);
        } else if (name == "--message") {
            options.messagePath = std::string(value);
        } else if (name == "--port") {
            auto port = ParseWhole(value, 65535);
            if (!port || *port == 0)
                return Fail("--port needs a number from 1 to 65535, not \"" + EscapedText(value) + "\"");
            options.port = static_cast<std::uint16_t>(*port);
        } else {
            auto seconds = ParseWhole(value, std::numeric_limits<std::int32_t>::max());
            if (!seconds)
                return Fail(std::string(name) + " needs a whole number of seconds, 0 or more, not \"" +
                            EscapedText(value) + "\"");
            std::int32_t& field = name == "--timeout-connect"  ? options.timeoutConnect
                                  : name == "--timeout-lookup" ? options.timeoutLookup
                                                               : options.timeoutDialogue;
            field = static_cast<std::int32_t>(*seconds);
        }
        return true;
    }

    // A ready message is sent as it stands: nothing of the options' own layout goes with it.
    void TakeReadyMessageMode()
    {
        Options& options = result_.options;
        if (!options.messagePath && !options.recipientsFromMessage)
            return;
        if (!options.messagePath)
            options.messagePath = "-";
        for (std::string_view layout : {"--subject", "--body", "--attach", "--header", "--from-name", "--to-name"}) {
            if (std::ranges::find(given_, layout) == given_.end())
                continue;
            const std::string sentence = platform::translation::Translate(
                "mailsend", "%1 cannot be given with --message or -t, which send a message as it stands");
            Fail(platform::translation::Substitute(sentence, {layout}));
            return;
        }
    }

    bool Fail(std::string message)
    {
        result_.message = std::move(message);
        return false;
    }

    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
    bool help_ = false;
    bool version_ = false;
    // The options given, by name.
    std::vector<std::string_view> given_;
    ParsedArguments result_;
};

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& arguments)
{
    return Parser(arguments).Run();
}

std::string_view UsageText()
{
    return kUsage;
}

} // namespace tools::mailsend
