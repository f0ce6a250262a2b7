// The ManageSieve session as a transcript: what a scripted server says and what the client must
// answer, byte for byte, in plain text and under TLS.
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

class SieveDialogueTest : public SievePeerTest {};

TEST_F(SieveDialogueTest, TheActiveScriptGainsTheBlockAndIsStoredUnderItsOwnName)
{
    ReachListScripts();
    // A name sent as a literal, and the active one among several.
    Reply("\"vacation\"\r\n{5}\r\nrules ACTIVE\r\n\"old\"\r\nOK \"Listscripts completed.\"\r\n");
    EXPECT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    Reply(Literal(kUserScript) + "\r\nOK \"Getscript completed.\"\r\n");
    const std::string expected = AddToBlock(kUserScript, {"spam@example.org"}).script;
    ASSERT_THAT(expected, HasSubstr("\"spam@example.org\""));
    EXPECT_EQ(ClientScript("CHECKSCRIPT"), expected);
    Reply("OK (WARNINGS) \"line 2: nothing much\"\r\n");
    EXPECT_EQ(ClientScript("PUTSCRIPT \"rules\""), expected);
    Reply("OK \"Putscript completed.\"\r\n");
    // Still the active one: no SETACTIVE.
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK \"Logout completed.\"\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(ClientLine(), "<closed>");
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_THAT(events, Contains("info 4 rules"));
    EXPECT_THAT(events, Not(Contains(HasSubstr("info 5"))));
    EXPECT_EQ(client.ScriptName(), "rules");
    using Step = ManageSieve::Step;
    EXPECT_THAT(steps, ElementsAre(Step::Greeting, Step::StartTls, Step::Handshake, Step::TlsCapabilities,
                                   Step::Authenticate, Step::ListScripts, Step::GetScript, Step::CheckScript,
                                   Step::PutScript, Step::Logout, Step::Idle));
    // The password never appears in what the client shows.
    EXPECT_THAT(sent, Contains("AUTHENTICATE \"PLAIN\" ********"));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("AHVzZXIAc2VjcmV0"))));
}

TEST_F(SieveDialogueTest, WithoutAnActiveScriptOneOfItsOwnIsMadeAndActivated)
{
    ReachListScripts();
    Reply("\"drafts\"\r\nOK\r\n");
    const std::string expected = AddToBlock("", {"spam@example.org"}).script;
    EXPECT_EQ(ClientScript("CHECKSCRIPT"), expected);
    Reply("OK\r\n");
    EXPECT_EQ(ClientScript("PUTSCRIPT \"gorvane\""), expected);
    Reply("OK\r\n");
    EXPECT_EQ(ClientLine(), "SETACTIVE \"gorvane\"");
    Reply("OK\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_THAT(events, Contains("info 5 gorvane"));
}

TEST_F(SieveDialogueTest, AnInactiveScriptOfItsOwnIsFetchedEditedAndActivated)
{
    ReachListScripts();
    const std::string earlier = AddToBlock("", {"first@example.org"}).script;
    Reply("\"gorvane\"\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "GETSCRIPT \"gorvane\"");
    Reply(Literal(earlier) + "\r\nOK\r\n");
    const std::string expected = AddToBlock(earlier, {"spam@example.org"}).script;
    EXPECT_THAT(BannedAddresses(expected), ElementsAre("first@example.org", "spam@example.org"));
    EXPECT_EQ(ClientScript("CHECKSCRIPT"), expected);
    Reply("OK\r\n");
    EXPECT_EQ(ClientScript("PUTSCRIPT \"gorvane\""), expected);
    Reply("OK\r\n");
    EXPECT_EQ(ClientLine(), "SETACTIVE \"gorvane\"");
}

TEST_F(SieveDialogueTest, AnAddressAlreadyBannedStoresNothing)
{
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    Reply(Literal(AddToBlock(kUserScript, {"SPAM@example.org"}).script) + "\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_THAT(events, Contains("info 6 spam@example.org"));
}

TEST_F(SieveDialogueTest, AScriptTheServerRefusesIsNeverStoredAndItsReasonIsShown)
{
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    Reply(Literal(kUserScript) + "\r\nOK\r\n");
    ClientScript("CHECKSCRIPT");
    Reply("NO \"line 3: unknown command 'fileinto'\"\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 8 line 3: unknown command 'fileinto'"));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("PUTSCRIPT"))));
}

TEST_F(SieveDialogueTest, AScriptTheBlockEditorDoesNotUnderstandIsNeitherCheckedNorStored)
{
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    Reply(Literal("require \"fileinto\"\r\nfileinto \"Lists\";\r\n") + "\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 13 Line 1: the require command does not end with \";\""));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("CHECKSCRIPT"))));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("PUTSCRIPT"))));
}

TEST_F(SieveDialogueTest, AQuotaRefusalOfPutScriptIsShownWithItsCode)
{
    ReachListScripts();
    Reply("OK\r\n");
    ClientScript("CHECKSCRIPT");
    Reply("OK\r\n");
    ClientScript("PUTSCRIPT \"gorvane\"");
    Reply("NO (QUOTA/MAXSIZE) \"Script is too large.\"\r\n");
    // Not activated: nothing new was stored.
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("BYE \"Logging out\"\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 8 Script is too large. [QUOTA/MAXSIZE]"));
}

TEST_F(SieveDialogueTest, ARefusedLoginEndsWithTheServersText)
{
    StartBan({"spam@example.org"});
    Reply(kGreeting);
    ASSERT_EQ(ClientLine(), "STARTTLS");
    Reply("OK\r\n");
    ASSERT_TRUE(StartTls());
    Reply("\"SASL\" \"PLAIN LOGIN\"\r\nOK\r\n");
    ASSERT_THAT(ClientLine(), HasSubstr("AUTHENTICATE \"PLAIN\""));
    Reply("NO (AUTH-TOO-WEAK) \"Authentication failed.\"\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 7 Authentication failed. [AUTH-TOO-WEAK]"));
}

TEST_F(SieveDialogueTest, ALoginTooLongForAQuotedStringGoesAsALiteral)
{
    client.setPassword(std::string(800, 'p'));
    StartBan({"spam@example.org"});
    Reply(kGreeting);
    ASSERT_EQ(ClientLine(), "STARTTLS");
    Reply("OK\r\n");
    ASSERT_TRUE(StartTls());
    Reply("\"SASL\" \"PLAIN\"\r\nOK\r\n");
    // "\0user\0" and 800 bytes: 806 bytes, 1076 in Base64.
    ASSERT_EQ(ClientLine(), "AUTHENTICATE \"PLAIN\" {1076+}");
    const std::string response = ClientBytes(1076);
    EXPECT_TRUE(response.starts_with("AHVzZXIAcHBw")) << response.substr(0, 20);
    EXPECT_EQ(ClientLine(), "");
    Reply("OK\r\n");
    EXPECT_EQ(ClientLine(), "LISTSCRIPTS");
}

TEST_F(SieveDialogueTest, WhatCameWithTheYesToStartTlsCountsForNothing)
{
    StartBan({"spam@example.org"});
    Reply(kGreeting);
    ASSERT_EQ(ClientLine(), "STARTTLS");
    // Capabilities injected in plain text behind the yes must not stand for those under TLS.
    Reply("OK \"go\"\r\n\"SASL\" \"PLAIN\"\r\nOK \"injected\"\r\n");
    ASSERT_TRUE(StartTls());
    Reply("\"SASL\" \"SCRAM-SHA-1\"\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 6 The server does not offer PLAIN: it offers scram-sha-1"));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("AUTHENTICATE"))));
}

// Only what RFC 4422's grammar names a mechanism is offered: up to 20 letters, digits, "-" and "_".
struct SaslCase {
    const char* name;
    const char* sasl;
    const char* offered;
};

class SieveSaslOffer : public SievePeerTest, public testing::WithParamInterface<SaslCase> {};

TEST_P(SieveSaslOffer, OnlyNamesOfMechanismsAreOffers)
{
    StartBan({"spam@example.org"});
    Reply(kGreeting);
    ASSERT_EQ(ClientLine(), "STARTTLS");
    Reply("OK\r\n");
    ASSERT_TRUE(StartTls());
    Reply(std::string("\"SASL\" \"") + GetParam().sasl + "\"\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(),
                ElementsAre(std::string("error 6 The server does not offer PLAIN: it offers ") + GetParam().offered));
}

INSTANTIATE_TEST_SUITE_P(
    Sieve, SieveSaslOffer,
    testing::Values(SaslCase{"TwentyCharactersAtMost", "SCRAM-SHA-256-PLUS-X SCRAM-SHA-256-PLUS-XY", "scram-sha-256-plus-x"},
                    SaslCase{"NoOtherCharacters", "PL@IN CRAM-MD5", "cram-md5"}),
    [](const testing::TestParamInfo<SaslCase>& info) { return std::string(info.param.name); });

// A script's name goes as a quoted string up to the 1024 octets that one may hold (RFC 5804,
// section 4), and as a literal beyond.
struct NameCase {
    const char* name;
    std::size_t length;
    bool quoted;
};

class SieveScriptName : public SievePeerTest, public testing::WithParamInterface<NameCase> {};

TEST_P(SieveScriptName, GoesQuotedUpToTheLengthOfAQuotedString)
{
    const std::string name(GetParam().length, 'n');
    ReachListScripts();
    Reply(Literal(name) + " ACTIVE\r\nOK\r\n");
    if (GetParam().quoted) {
        EXPECT_EQ(ClientLine(), "GETSCRIPT \"" + name + "\"");
        return;
    }
    EXPECT_EQ(ClientLine(), "GETSCRIPT {" + std::to_string(name.size()) + "+}");
    EXPECT_EQ(ClientBytes(name.size()), name);
    EXPECT_EQ(ClientLine(), "");
}

INSTANTIATE_TEST_SUITE_P(Sieve, SieveScriptName,
                         testing::Values(NameCase{"Exactly1024", 1024, true}, NameCase{"Of1025", 1025, false}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST_F(SieveDialogueTest, NoStartTlsNoLoginAndNoFallBackToPlainText)
{
    StartBan({"spam@example.org"});
    Reply("\"SASL\" \"PLAIN\"\r\n\"VERSION\" \"1.0\"\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 2 The server does not offer STARTTLS"));
}

TEST_F(SieveDialogueTest, WithoutSecurityTheCredentialsNeverGoOut)
{
    client.setSecurity(TSecurity::None);
    StartBan({"spam@example.org"});
    Reply("\"SASL\" \"PLAIN\"\r\n\"STARTTLS\"\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(),
                ElementsAre("error 5 The user name and password are sent only over an encrypted connection"));
    EXPECT_THAT(sent, ElementsAre("LOGOUT"));
}

TEST_F(SieveDialogueTest, ByeInTheGreetingEndsTheSessionWithItsTextAndCode)
{
    StartBan({"spam@example.org"});
    Reply("BYE (TRYLATER) \"Too many connections\"\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(ClientLine(), "<closed>");
    EXPECT_THAT(Errors(), ElementsAre("error 10 Too many connections [TRYLATER]"));
    EXPECT_THAT(sent, IsEmpty());
}

TEST_F(SieveDialogueTest, AServerThatClosesMidwayEndsTheSession)
{
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\n");
    testsupport::CloseDescriptor(peer);
    peer = -1;
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("error ")));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("PUTSCRIPT"))));
}

TEST_F(SieveDialogueTest, AnUntrustedCertificateEndsTheSessionBeforeTheLogin)
{
    client.setTrustedFingerprint("");
    StartBan({"spam@example.org"});
    Reply(kGreeting);
    ASSERT_EQ(ClientLine(), "STARTTLS");
    Reply("OK\r\n");
    StartTls();
    ASSERT_TRUE(WaitForDone());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("error 4 Certificate not trusted ("));
    EXPECT_FALSE(client.ServerCertificate().Fingerprint.empty());
    EXPECT_THAT(sent, ElementsAre("STARTTLS"));
}

TEST_F(SieveDialogueTest, AnAddressThatCannotGoInAScriptStartsNoSession)
{
    client.Ban({"a@x.example\r\n} keep; if true {"});
    EXPECT_THAT(events, ElementsAre("error 12 The address holds a control character: a@x.example\r\n} keep; if true {"));
    EXPECT_FALSE(client.Busy());
    EXPECT_FALSE(client.Connected);
}

TEST_F(SieveDialogueTest, ABanDuringASessionGoesInTheNextOne)
{
    ReachListScripts();
    client.Ban({"later@example.org"});
    Reply("OK\r\n");
    EXPECT_THAT(BannedAddresses(ClientScript("CHECKSCRIPT")), ElementsAre("spam@example.org"));
    Reply("NO \"refused\"\r\n");
    EXPECT_EQ(ClientLine(), "LOGOUT");
    Reply("OK\r\n");
    TakeNextConnection();
    ASSERT_GE(peer, 0) << "no second session";
    Reply("BYE \"not now\"\r\n");
    EXPECT_TRUE(testsupport::RunUntil([&] { return done == 2; }));
}

TEST_F(SieveDialogueTest, ASessionThatWaitedForTheRunningOneLogsInWithTheSamePassword)
{
    ReachListScripts();
    client.Ban({"later@example.org"});
    Reply("BYE \"going down\"\r\n");
    TakeNextConnection();
    ASSERT_GE(peer, 0) << "no second session";
    Reply(kGreeting);
    ASSERT_EQ(ClientLine(), "STARTTLS");
    Reply("OK\r\n");
    ASSERT_TRUE(StartTls());
    Reply("\"SASL\" \"PLAIN\"\r\n\"VERSION\" \"1.0\"\r\nOK\r\n");
    EXPECT_EQ(ClientLine(), "AUTHENTICATE \"PLAIN\" \"AHVzZXIAc2VjcmV0\"");
    Reply("BYE \"not now\"\r\n");
    EXPECT_TRUE(testsupport::RunUntil([&] { return done == 2; }));
}

} // namespace
} // namespace mail::sieve
