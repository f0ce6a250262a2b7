/*
 * Checks a message that was written beforehand and completes the send options from its header. The
 * text is searched for a zero byte, split into lines and parsed; then the sender is filled in if
 * missing, and on request the recipients are gathered. Each step that fails returns a translated
 * sentence, and an empty string means success. The options are changed along the way, so after a
 * refusal they may already hold a sender or some of the recipients, and the caller has to stop
 * there.
 */
#include "tools/mailsend/ReadyMessageInput.h"

#include "mail/Inetmail/AddressListMailboxes.h"
#include "mail/Inetmail/Mailbox.h"
#include "mail/Inetmail/ReadyMessage.h"
#include "mail/Inetmail/Recipient.h"
#include "platform/ansi/TextCase.h"
#include "platform/files/TextLines.h"
#include "tools/mailsend/EventLine.h"

#include "platform/translation/Translatable.h"
#include "platform/translation/Translate.h"

#include <algorithm>

namespace tools::mailsend {
namespace {

using platform::translation::Substitute;
using platform::translation::Translate;

std::string Sentence(const char* source, const std::string& name, std::size_t line = 0)
{
    const std::string sentence = Translate("mailsend", source);
    return line != 0 ? Substitute(sentence, {name, std::to_string(line)}) : Substitute(sentence, {name});
}

// Each fault needs its own case: one without would end in the empty string, which the caller
// passes on as success.
std::string FaultSentence(const mail::ReadyMessageParts& parts, const std::string& name)
{
    using Fault = mail::ReadyMessageFault;
    switch (parts.fault) {
    case Fault::None:
        break;
    case Fault::NoHeaderSection:
        return Sentence(QT_TRANSLATE_NOOP("mailsend", "the message from %1 does not begin with a header field"), name);
    case Fault::NotAField:
        return Sentence(QT_TRANSLATE_NOOP("mailsend", "line %2 of the message from %1 is neither a header field nor "
                                                      "the continuation of one"),
                        name, parts.faultLine);
    case Fault::ZeroByte:
        return Sentence(QT_TRANSLATE_NOOP("mailsend", "line %2 of the message from %1 holds a zero byte"), name,
                        parts.faultLine);
    case Fault::OverlongLine:
        return Sentence(QT_TRANSLATE_NOOP("mailsend", "line %2 of the message from %1 is longer than 998 octets, the "
                                                      "most a server must take"),
                        name, parts.faultLine);
    case Fault::HeaderNotUtf8:
        return Sentence(QT_TRANSLATE_NOOP("mailsend", "line %2 of the message from %1 holds 8-bit header text that "
                                                      "is not UTF-8"),
                        name, parts.faultLine);
    }
    return {};
}

// The same mailbox, whatever the case of its domain (RFC 5321 2.4: only the local part may
// tell case apart).
std::string Key(std::string_view mailbox)
{
    const std::size_t at = mailbox.rfind('@');
    if (at == std::string_view::npos)
        return std::string(mailbox);
    return std::string(mailbox.substr(0, at + 1)) + platform::ansi::LowerCase(mailbox.substr(at + 1));
}

} // namespace

std::string TakeReadyMessage(const std::string& text, const std::string& name, Options& options,
                             std::vector<std::string>& lines)
{
    // The lines would end short at a zero byte: such a message is refused, naming the line that
    // holds it, the last of the text before it with one more character.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) {
        const std::size_t line = platform::files::SplitTextLines(text.substr(0, zero) + "x").size();
        return Sentence(QT_TRANSLATE_NOOP("mailsend", "line %2 of the message from %1 holds a zero byte"), name, line);
    }
    // The parsed fields are read back through these same lines further down, so the lines must
    // stay as they are until the end.
    lines = platform::files::SplitTextLines(text);
    const mail::ReadyMessageParts parts = mail::ReadReadyMessage(lines);
    if (parts.fault != mail::ReadyMessageFault::None)
        return FaultSentence(parts, name);
    // Required even when the command line gives the sender, or a Sender field would supply it.
    if (!mail::FindField(parts, "From"))
        return Sentence(QT_TRANSLATE_NOOP("mailsend", "the message from %1 has no From field"), name);

    // A sender from the command line wins, and then neither field is read for an address.
    if (options.fromAddress.empty()) {
        const mail::ReadyField* field = mail::FindField(parts, "Sender");
        if (!field)
            field = mail::FindField(parts, "From");
        // The field can't be null here, as the check above has already found a From field.
        const std::vector<std::string> mailboxes = mail::AddressListMailboxes(mail::FieldValue(lines, *field));
        // Only the first mailbox counts when the field lists several. A Sender field without a
        // usable one is refused by its own name, with no second try at From.
        if (mailboxes.empty() || !mail::Mailbox::Parse(mailboxes.front())) {
            const std::string sentence = Translate(
                "mailsend", "the %1 field of the message from %2 holds no mailbox such as name@example.org to send "
                            "from: give one with --from");
            return Substitute(sentence, {field->name, name});
        }
        options.fromAddress = mailboxes.front();
    }

    // Without that option the message's recipient fields are left unread, and main checks whether
    // the command line named anyone.
    if (!options.recipientsFromMessage)
        return {};
    // Holds the comparison keys of the recipients so far, starting with those of the command line,
    // so that a mailbox given in both places isn't added again.
    std::vector<std::string> known;
    if (!options.toAddress.empty())
        known.push_back(Key(options.toAddress));
    for (const std::vector<std::string>* list : {&options.listTo, &options.listCc, &options.listBcc})
        for (const std::string& entry : *list)
            known.push_back(Key(mail::SplitRecipient(entry).Mailbox));
    // Walks through all the fields instead of looking one up by name, so that a repeated To, Cc or
    // Bcc field counts too.
    for (const mail::ReadyField& field : parts.fields) {
        if (!mail::IsNamed(field, "To") && !mail::IsNamed(field, "Cc") && !mail::IsNamed(field, "Bcc"))
            continue;
        for (const std::string& mailbox : mail::AddressListMailboxes(mail::FieldValue(lines, field))) {
            // One bad mailbox refuses the whole message instead of being skipped, so no recipient
            // is dropped silently.
            if (!mail::Mailbox::Parse(mailbox)) {
                std::string shown;
                AppendEscapedText(shown, mailbox);
                const std::string sentence = Translate(
                    "mailsend", "the %1 field of the message from %2 holds \"%3\", which is no mailbox such as "
                                "name@example.org");
                return Substitute(sentence, {field.name, name, shown});
            }
            std::string key = Key(mailbox);
            if (std::find(known.begin(), known.end(), key) != known.end())
                continue;
            known.push_back(std::move(key));
            options.listTo.push_back(mailbox);
        }
    }
    // The command line's recipients count here as well, so a message without any recipient field
    // passes if one was given there.
    if (known.empty())
        return Sentence(QT_TRANSLATE_NOOP("mailsend", "the message from %1 names no recipient in a To, Cc or Bcc field, "
                                                      "and the command line names none"),
                        name);
    return {};
}

} // namespace tools::mailsend
