/*
 * Builds the translated sentences about bans from the results of the check, the rule files and the
 * Sieve session. These functions only make text: they write no rule and decide nothing, so the
 * caller chooses which one fits and adds the full stop where it prints or shows a line. Where the
 * kind of ban matters, a whole address, a domain and a mere text get different wording, because
 * they catch different amounts of mail.
 */
#include "app/ban/BanText.h"

#include "app/Captions.h"
#include "app/ban/BanClients.h"

#include <QCoreApplication>

namespace gorvane::ban {
namespace {

// Exists for tr() and its context "BanText". The functions outside the class name that context
// themselves in translate(), and the two must stay equal for one translation to serve both.
class BanText {
    Q_DECLARE_TR_FUNCTIONS(BanText)
public:
    static QString Refusal(const rules::BanCheck& check);
};

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QString BanText::Refusal(const rules::BanCheck& check)
{
    // What the detail holds depends on the refusal: the length found for the two length cases, the
    // character at fault for the code page and the Netscape separator. Cases that need no detail
    // leave it out.
    const QString detail = Utf8(check.detail);
    switch (check.refusal) {
    case rules::BanRefusal::Empty:
        return tr("No address was given, so no rule was written");
    case rules::BanRefusal::NotUtf8:
        return tr("The address is not UTF-8 text (%1), so no rule was written").arg(detail);
    case rules::BanRefusal::ControlCharacter:
        return tr("The address holds a line break, a tab or another control character (%1), so no rule was written")
            .arg(detail);
    case rules::BanRefusal::Quote:
        return tr("The address holds a double quote, which would end the rule's text, so no rule was written");
    case rules::BanRefusal::TooLong:
        // Here %1 is the length found and %2 the limit.
        return tr("The address is %1 characters long, and no mail address is longer than %2, so no rule was written")
            .arg(detail)
            .arg(rules::kMaxBanCharacters);
    case rules::BanRefusal::TooLongForPegasus:
        // The places are the other way round here: %1 is the limit and %2 the length found. The
        // order of the arg() calls follows the sentence, so changing one means changing the other.
        return tr("Pegasus Mail's rule holds an address of at most %1 characters, and this one has %2, so no rule "
                  "was written")
            .arg(rules::kMaxPegasusBanCharacters)
            .arg(detail);
    case rules::BanRefusal::NotInCodePage:
        return tr("The rule file can't hold the character %1 of this address, so no rule was written").arg(detail);
    case rules::BanRefusal::NetscapeSeparator:
        return tr("A Netscape rule can't hold the character %1 in its address: Netscape would read what follows as a "
                  "condition of its own, so no rule was written")
            .arg(detail);
    case rules::BanRefusal::NetscapeBackslash:
        return tr("A Netscape rule can't hold a backslash in its address: Netscape would read it with the character "
                  "after it as another one, so no rule was written");
    case rules::BanRefusal::TrailingBackslash:
        return tr("Thunderbird can't read a filter for an address that ends in a backslash, so no rule was written");
    case rules::BanRefusal::SieveNeedsAddress:
        return tr("The Sieve filter on the server bans whole addresses only, such as name@example.org, so no rule "
                  "was written");
    }
    // Reached for a refusal that has no case above. A new one needs its own case, or RunBanCommand
    // would throw an empty message.
    return {};
}

} // namespace

QString RefusalText(const rules::BanCheck& check)
{
    return BanText::Refusal(check);
}

QString TextBanQuestion(const rules::BanAddress& ban)
{
    // One arg() call fills both %1, so the text "shop" is named twice: once as the rule's text,
    // once as what a sender must contain.
    return QCoreApplication::translate("BanText",
                                       "A rule for \"%1\" deletes every mail whose sender contains \"%1\". Write it anyway?")
        .arg(Utf8(ban.Text()));
}

// RunBanCommand throws this before it reads the settings, so nothing has been written when the
// user sees it.
QString TextBanRefusal(const rules::BanAddress& ban)
{
    return QCoreApplication::translate("BanText",
                                       "\"%1\" is neither an address nor a domain: a rule for it would delete every mail "
                                       "whose sender contains \"%1\". Give --force to write it anyway")
        .arg(Utf8(ban.Text()));
}

QString DoneCaption(const rules::BanAddress& ban)
{
    const QString title = QString::fromLatin1(captions::kTitle);
    switch (ban.Kind()) {
    case rules::BanKind::Address:
        return QString::fromLatin1(captions::kDone);
    case rules::BanKind::Domain:
        // Both values go in with one arg() call, which fills the places in a single pass: a "%2"
        // inside the title would stay as it is. Chained calls would replace it with the domain.
        return QCoreApplication::translate("BanText", "%1- Done! Banned the whole domain %2").arg(title, Utf8(ban.Domain()));
    case rules::BanKind::Text:
        break;
    }
    // The text kind ends up here through its break. The words warn that the rule reaches every
    // sender containing the text.
    return QCoreApplication::translate("BanText", "%1- Done! Banned every sender whose address contains \"%2\"")
        .arg(title, Utf8(ban.Text()));
}

QString BannedLine(const rules::BanAddress& ban)
{
    const QString client = QString::fromLatin1(NameOf(ban.Client()).shown);
    // A domain ban is told by Domain() and the others by Text(), so the line matches what the rule
    // catches.
    switch (ban.Kind()) {
    case rules::BanKind::Address:
        return QCoreApplication::translate("BanText", "Banned %1 in %2").arg(Utf8(ban.Text()), client);
    case rules::BanKind::Domain:
        return QCoreApplication::translate("BanText", "Banned the whole domain %1 in %2").arg(Utf8(ban.Domain()), client);
    case rules::BanKind::Text:
        break;
    }
    return QCoreApplication::translate("BanText", "Banned every sender whose address contains \"%1\" in %2")
        .arg(Utf8(ban.Text()), client);
}

QString AlreadyBannedText(const rules::AlreadyBanned& banned)
{
    return QCoreApplication::translate("BanText", "%1 is banned already: %2 holds a rule for it, so no rule was written")
        .arg(Utf8(banned.address()), Utf8(banned.path()));
}

// The addresses come as one string ready to print, unlike the vectors that AddressList joins.
QString SieveAlreadyBannedText(const std::string& addresses)
{
    return QCoreApplication::translate("BanText", "%1 is banned already in the Sieve filter on the server, so nothing "
                                                  "was stored")
        .arg(Utf8(addresses));
}

// One address stands alone without a separator, and an empty list gives an empty text, so callers
// check for that before they build a sentence around it.
QString AddressList(const std::vector<std::string>& addresses)
{
    QStringList shown;
    for (const std::string& address : addresses)
        shown << Utf8(address);
    return shown.join(QStringLiteral(", "));
}

QString UnbannedLine(const rules::RulesRemoved& removed)
{
    // The names come from what was taken out of the file, not from what was asked for, so an
    // address that had no rule there isn't claimed as removed.
    std::vector<std::string> addresses;
    for (const rules::FoundBan& ban : removed.removed)
        addresses.push_back(ban.address);
    return QCoreApplication::translate("BanText", "Took the ban on %1 out of %2")
        .arg(AddressList(addresses), Utf8(removed.path));
}

QString SieveUnbannedLine(const std::vector<std::string>& addresses)
{
    return QCoreApplication::translate("BanText", "Took the ban on %1 out of the Sieve filter on the server")
        .arg(AddressList(addresses));
}

// The address may be several in one string: the Bans window passes the "a, b" that the Sieve
// client reported.
QString NotBannedText(const std::string& address, rules::BanClient client)
{
    return QCoreApplication::translate("BanText", "%1 is not banned in %2: no rule of Gorvane's there names it")
        .arg(Utf8(address), QString::fromLatin1(NameOf(client).shown));
}

// The user is the login name on the mail server, since the active script belongs to that account.
QString NoActiveScriptText(const std::string& user)
{
    return QCoreApplication::translate("BanText", "No Sieve script is active on the server for %1, so no ban acts there")
        .arg(Utf8(user));
}

} // namespace gorvane::ban
