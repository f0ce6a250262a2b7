// Listing the bans of the active script and taking them back, as transcripts: what a scripted
// server says and what the client must answer, and what the application reads at OnDone.
#include "tests/mail/SievePeer.h"

#include "mail/ManageSieve/BanBlock.h"
#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>

namespace mail::sieve {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Action = ManageSieve::Action;
using Step = ManageSieve::Step;

// Runs a session in three moves: ReachListScriptsTo brings it to LISTSCRIPTS, GiveTheActiveScript
// answers that and GETSCRIPT, and EndWithLogout sees it to its close. Between the last two a test
// plays whatever storing it expects.
class SieveUnbanDialogueTest : public SievePeerTest {
protected:
    void SetUp() override
    {
        // The base comes first, so that the OnDone it leaves in place is the one wrapped below and
        // still called at the end.
        SievePeerTest::SetUp();
        // What the application reads once a session has ended.
        client.OnDone = [this, recorded = client.OnDone](platform::component::TComponent* sender) {
            // Read inside the callback, because queued requests start further sessions. `actions`
            // gathers one entry a session, while `banned` keeps just the last session's list.
            actions.push_back(client.CurrentAction());
            banned = client.Banned();
            recorded(sender);
        };
    }

    // The addresses go unused for ListBans, so tests that run with either action can pass them
    // regardless. Any action but ListBans and Unban becomes a ban.
    void ReachListScriptsTo(Action action, const std::vector<std::string>& addresses = {})
    {
        ReachListScripts("PLAIN", [&] {
            if (action == Action::ListBans)
                client.ListBans();
            else if (action == Action::Unban)
                client.Unban(addresses);
            else
                client.Ban(addresses);
        });
    }

    // The active script "rules", which the client asks for and is given.
    void GiveTheActiveScript(const std::string& script)
    {
        // The active script stands second, so a client that took the first name instead of the
        // ACTIVE mark would ask for "vacation".
        Reply("\"vacation\"\r\n\"rules\" ACTIVE\r\nOK\r\n");
        ASSERT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
        // Literal ends with the script's last byte; the CR LF added here ends the line that
        // carries it, so that OK starts a line of its own.
        Reply(Literal(script) + "\r\nOK \"Getscript completed.\"\r\n");
    }

    // The client must wait for the answer to LOGOUT, report done and then close. Tests also call
    // this after a refusal or an unreadable block, since neither cuts the session short.
    void EndWithLogout()
    {
        EXPECT_EQ(ClientLine(), "LOGOUT");
        Reply("OK \"Logout completed.\"\r\n");
        ASSERT_TRUE(WaitForDone());
        EXPECT_EQ(ClientLine(), "<closed>");
    }

    // Looks for substrings because a command can carry more on its line, as PUTSCRIPT does with
    // the script's name.
    void ExpectNothingStored()
    {
        EXPECT_THAT(sent, Not(Contains(HasSubstr("CHECKSCRIPT"))));
        EXPECT_THAT(sent, Not(Contains(HasSubstr("PUTSCRIPT"))));
        EXPECT_THAT(sent, Not(Contains(HasSubstr("SETACTIVE"))));
    }

    // Built with AddToBlock, so the tests hold whatever form the block takes; the order of the
    // addresses here is the order a list must give back.
    const std::string twoBans = AddToBlock(kUserScript, {"spam@example.org", "other@example.org"}).script;
    std::vector<Action> actions;
    std::vector<std::string> banned;
};

TEST_F(SieveUnbanDialogueTest, TheBansOfTheActiveScriptAreListedAndNothingIsStored)
{
    ReachListScriptsTo(Action::ListBans);
    GiveTheActiveScript(twoBans);
    EndWithLogout();
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_THAT(actions, ElementsAre(Action::ListBans));
    EXPECT_THAT(banned, ElementsAre("spam@example.org", "other@example.org"));
    EXPECT_EQ(client.ScriptName(), "rules");
    // The whole list of commands, so anything sent beyond reading the script would fail here. The
    // login's secret is masked in it.
    EXPECT_THAT(sent, ElementsAre("STARTTLS", "AUTHENTICATE \"PLAIN\" ********", "LISTSCRIPTS", "GETSCRIPT \"rules\"",
                                  "LOGOUT"));
    EXPECT_THAT(steps, ElementsAre(Step::Greeting, Step::StartTls, Step::Handshake, Step::TlsCapabilities,
                                   Step::Authenticate, Step::ListScripts, Step::GetScript, Step::Logout, Step::Idle));
}

TEST_F(SieveUnbanDialogueTest, AScriptWithoutABlockListsNone)
{
    ReachListScriptsTo(Action::ListBans);
    GiveTheActiveScript(kUserScript);
    EndWithLogout();
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_THAT(banned, IsEmpty());
}

// The block's first line is there but no end follows. The error names the line in the script, the
// bans stay empty rather than half read, and the session still logs out in order.
TEST_F(SieveUnbanDialogueTest, ABlockThatCannotBeReadIsSaidSoAndListsNone)
{
    ReachListScriptsTo(Action::ListBans);
    GiveTheActiveScript("# Gorvane: rejected senders. This block is rewritten by Gorvane.\r\nkeep;\r\n");
    EndWithLogout();
    EXPECT_THAT(Errors(), ElementsAre("error 13 Line 1: Gorvane's block begins here but never ends"));
    EXPECT_THAT(banned, IsEmpty());
}

// One address is in the block and one is not: the unknown one is reported with info 7 and does not
// keep the other from being taken out.
TEST_F(SieveUnbanDialogueTest, TakingOneOfTwoOutStoresTheScriptWithTheOther)
{
    ReachListScriptsTo(Action::Unban, {"spam@example.org", "nobody@example.org"});
    GiveTheActiveScript(twoBans);
    // As if only the other had ever been banned.
    const std::string expected = AddToBlock(kUserScript, {"other@example.org"}).script;
    // Compared byte for byte with a script that never held the removed address, so no trace of it
    // may remain. The same bytes must pass CHECKSCRIPT and then PUTSCRIPT.
    EXPECT_EQ(ClientScript("CHECKSCRIPT"), expected);
    Reply("OK\r\n");
    EXPECT_EQ(ClientScript("PUTSCRIPT \"rules\""), expected);
    Reply("OK \"Putscript completed.\"\r\n");
    // Still the active one: no SETACTIVE.
    EndWithLogout();
    EXPECT_THAT(Errors(), IsEmpty());
    // The address not found is told before the script is stored; info 4 with the script's name
    // follows once PUTSCRIPT has its OK.
    EXPECT_THAT(events, ElementsAre("info 0 127.0.0.1", HasSubstr("info 1 TLSv1.3"), "info 2 user",
                                    "info 7 nobody@example.org", "info 4 rules", "done"));
    EXPECT_THAT(actions, ElementsAre(Action::Unban));
    EXPECT_THAT(steps, ElementsAre(Step::Greeting, Step::StartTls, Step::Handshake, Step::TlsCapabilities,
                                   Step::Authenticate, Step::ListScripts, Step::GetScript, Step::CheckScript,
                                   Step::PutScript, Step::Logout, Step::Idle));
}

// The address matches whatever its case. With no ban left the block goes altogether, and the
// user's script must come back to the byte, line ends included.
TEST_F(SieveUnbanDialogueTest, TakingTheLastOutStoresTheUsersScriptAsItWas)
{
    ReachListScriptsTo(Action::Unban, {"SPAM@Example.ORG"});
    GiveTheActiveScript(AddToBlock(kUserScript, {"spam@example.org"}).script);
    EXPECT_EQ(ClientScript("CHECKSCRIPT"), kUserScript);
    Reply("OK\r\n");
    EXPECT_EQ(ClientScript("PUTSCRIPT \"rules\""), kUserScript);
    Reply("OK\r\n");
    EndWithLogout();
    EXPECT_THAT(Errors(), IsEmpty());
}

// Nothing in the block changes, so the client goes from GETSCRIPT straight to LOGOUT. Both
// addresses share one info event, joined by a comma.
TEST_F(SieveUnbanDialogueTest, AnAddressNotBannedIsSaidSoAndNothingIsStored)
{
    ReachListScriptsTo(Action::Unban, {"nobody@example.org", "none@example.org"});
    GiveTheActiveScript(twoBans);
    EndWithLogout();
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_THAT(events, Contains("info 7 nobody@example.org, none@example.org"));
    ExpectNothingStored();
}

// Without an active script no ban acts, even one in an inactive script of the program's own.
class SieveWithoutActiveScript : public SieveUnbanDialogueTest, public testing::WithParamInterface<Action> {};

// Neither name in the list is marked ACTIVE, so the client has no script to fetch and logs out at
// once. That is an info event, not an error, and ScriptName stays empty.
TEST_P(SieveWithoutActiveScript, ThereIsNothingToListOrTakeOut)
{
    ReachListScriptsTo(GetParam(), {"spam@example.org"});
    Reply("\"gorvane\"\r\n\"drafts\"\r\nOK\r\n");
    EndWithLogout();
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_THAT(events, Contains("info 8 user"));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("GETSCRIPT"))));
    ExpectNothingStored();
    EXPECT_THAT(banned, IsEmpty());
    EXPECT_EQ(client.ScriptName(), "");
}

INSTANTIATE_TEST_SUITE_P(Sieve, SieveWithoutActiveScript, testing::Values(Action::ListBans, Action::Unban),
                         [](const testing::TestParamInfo<Action>& info) {
                             return std::string(info.param == Action::ListBans ? "ListBans" : "Unban");
                         });

// The error is the server's text, followed by its response code in brackets if it sent one: NO
// (TRYLATER) "Storage is busy." becomes "Storage is busy. [TRYLATER]".
struct RefusalCase {
    const char* name;
    bool atCheck; // refused at CHECKSCRIPT, else at PUTSCRIPT
    std::string reply;
    const char* error;
    // GoogleTest finds this by the argument's type and prints the case's name; without it a
    // failure would show the struct's raw bytes.
    friend void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }
};

class SieveUnbanRefused : public SieveUnbanDialogueTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SieveUnbanRefused, TheStoredScriptStaysAsItWasAndTheReasonIsShown)
{
    const RefusalCase& c = GetParam();
    ReachListScriptsTo(Action::Unban, {"spam@example.org"});
    GiveTheActiveScript(twoBans);
    // Read only to get past the command and its literal; the script's content is checked in the
    // tests above.
    ClientScript("CHECKSCRIPT");
    if (!c.atCheck) {
        Reply("OK\r\n");
        ClientScript("PUTSCRIPT \"rules\"");
    }
    Reply(c.reply);
    EndWithLogout();
    EXPECT_THAT(Errors(), ElementsAre(c.error));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("SETACTIVE"))));
    // Only a refusal at CHECKSCRIPT must keep PUTSCRIPT from being sent; in the other case it is
    // the command refused.
    if (c.atCheck) {
        EXPECT_THAT(sent, Not(Contains(HasSubstr("PUTSCRIPT"))));
    }
    // info 4 tells that a script was stored, so it must not appear after a refusal.
    EXPECT_THAT(events, Not(Contains(HasSubstr("info 4"))));
}

INSTANTIATE_TEST_SUITE_P(
    Sieve, SieveUnbanRefused,
    testing::Values(RefusalCase{"AtCheckScript", true, "NO \"line 2: unknown command 'fileinto'\"\r\n",
                                "error 8 line 2: unknown command 'fileinto'"},
                    RefusalCase{"AtPutScript", false, "NO (TRYLATER) \"Storage is busy.\"\r\n",
                                "error 8 Storage is busy. [TRYLATER]"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A server that trickles the script or sends one of its own making: for a list, no bans of its
// choosing reach the application; for an unban, nothing is stored.
class SieveHostileScript : public SieveUnbanDialogueTest, public testing::WithParamInterface<Action> {};

TEST_P(SieveHostileScript, ATrickledScriptTimesOut)
{
    // Set before the session begins, as the guard on each reply the server owes.
    client.setTimeoutReply(2);
    ReachListScriptsTo(GetParam(), {"spam@example.org"});
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    ASSERT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    // Each piece well inside the guard, the whole script never.
    Reply("{" + std::to_string(twoBans.size()) + "}\r\n");
    // Four bytes every 500 ms: if each piece restarted the 2 s guard, the session would last to
    // the script's end. Counted from the command, the guard runs out after about four pieces, some
    // 16 bytes, well under half of the script. The loop also stops at `done`, because writing to a
    // closed connection would fail the test.
    std::size_t given = 0;
    for (; given < twoBans.size() && done == 0; given += 4) {
        Reply(twoBans.substr(given, 4));
        testsupport::RunFor(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(WaitForDone());
    EXPECT_LT(given, twoBans.size() / 2) << "the session lasted as long as the trickle";
    EXPECT_THAT(Errors(), ElementsAre("error 1 No reply from the server within 2 s"));
    EXPECT_EQ(ClientLine(), "<closed>");
    EXPECT_THAT(banned, IsEmpty());
    ExpectNothingStored();
}

// The second literal is a well-formed script with a ban of its own. The whole answer is refused:
// not even the bans of the first script may reach the application.
TEST_P(SieveHostileScript, ASecondScriptIsUnexpected)
{
    ReachListScriptsTo(GetParam(), {"spam@example.org"});
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    ASSERT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    Reply(Literal(twoBans) + "\r\n" + Literal(AddToBlock("", {"forged@example.org"}).script) + "\r\nOK\r\n");
    // Not a word more to a server that breaks the protocol.
    ASSERT_TRUE(WaitForDone());
    // The connection closes with no LOGOUT before it, unlike after a NO, where the client still
    // takes its leave.
    EXPECT_EQ(ClientLine(), "<closed>");
    EXPECT_THAT(Errors(), ElementsAre("error 11 GETSCRIPT: more than one script"));
    EXPECT_THAT(banned, IsEmpty());
    ExpectNothingStored();
}

INSTANTIATE_TEST_SUITE_P(Sieve, SieveHostileScript, testing::Values(Action::ListBans, Action::Unban),
                         [](const testing::TestParamInfo<Action>& info) {
                             return std::string(info.param == Action::ListBans ? "ListBans" : "Unban");
                         });

// CR LF in an address could end a line of the script or the protocol. One such address refuses the
// whole request, the good one beside it included, before any connection is made, and no "done"
// follows because no session began.
TEST_F(SieveUnbanDialogueTest, AnAddressThatCannotBeInAScriptStartsNoSession)
{
    client.Unban({"spam@example.org", "a@x.example\r\n"});
    EXPECT_THAT(events, ElementsAre("error 12 The address holds a control character: a@x.example\r\n"));
    EXPECT_FALSE(client.Busy());
    EXPECT_FALSE(client.Connected);
}

TEST_F(SieveUnbanDialogueTest, RequestsDuringASessionRunInTheOrderAskedAndBansTogether)
{
    ReachListScripts();
    client.Unban({"spam@example.org"});
    client.ListBans();
    client.Ban({"first@example.org"});
    client.Ban({"second@example.org"});
    // Each round ends the running session with BYE and takes the next: round 0 ends the first and
    // awaits session 2. Sessions 2 and 3 are dismissed before they log in, and the queue must go
    // on regardless.
    for (int session = 0; session < 3; ++session) {
        Reply("BYE \"not now\"\r\n");
        TakeNextConnection();
        ASSERT_GE(peer, 0) << "no session " << session + 2;
    }
    LogIn();
    Reply("OK\r\n");
    EXPECT_THAT(BannedAddresses(ClientScript("CHECKSCRIPT")), ElementsAre("first@example.org", "second@example.org"));
    Reply("BYE \"not now\"\r\n");
    ASSERT_TRUE(testsupport::RunUntil([&] { return done == 4; }));
    EXPECT_THAT(actions, ElementsAre(Action::Ban, Action::Unban, Action::ListBans, Action::Ban));
}

} // namespace
} // namespace mail::sieve
