// A ManageSieve server that means harm or breaks the protocol: it trickles, floods, sends what
// GETSCRIPT never returns, or keeps the line open after LOGOUT. The session must end soon,
// hold little, and never store a script it did not read whole.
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

class SieveHostileServerTest : public SievePeerTest {
protected:
    // Answers a LOGOUT, if one comes, and waits for the end of the session.
    void EndPolitely()
    {
        if (ClientLine() == "LOGOUT")
            Reply("OK\r\n");
        ASSERT_TRUE(WaitForDone());
    }

    void ExpectNothingStored()
    {
        EXPECT_THAT(sent, Not(Contains(HasSubstr("PUTSCRIPT"))));
        EXPECT_THAT(sent, Not(Contains(HasSubstr("CHECKSCRIPT"))));
        EXPECT_THAT(sent, Not(Contains(HasSubstr("SETACTIVE"))));
    }
};

TEST_F(SieveHostileServerTest, CapabilitiesTrickledALineAtATimeStillTimeOut)
{
    client.setTimeoutReply(2);
    StartBan({"spam@example.org"});
    // Each line well inside the guard, the whole greeting never.
    constexpr int kLines = 40;
    int lines = 0;
    for (; lines < kLines && done == 0; ++lines) {
        Reply("\"SIEVE\" \"fileinto\"\r\n");
        testsupport::RunFor(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(WaitForDone());
    EXPECT_LT(lines, kLines / 2) << "the session lasted as long as the trickle";
    EXPECT_THAT(Errors(), ElementsAre("error 1 No reply from the server within 2 s"));
    EXPECT_THAT(sent, IsEmpty());
}

TEST_F(SieveHostileServerTest, AScriptListTrickledUnderTlsTimesOut)
{
    client.setTimeoutReply(2);
    ReachListScripts();
    int lines = 0;
    for (; lines < 40 && done == 0; ++lines) {
        Reply("\"s" + std::to_string(lines) + "\"\r\n");
        testsupport::RunFor(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(WaitForDone());
    EXPECT_LT(lines, 20);
    EXPECT_THAT(Errors(), ElementsAre("error 1 No reply from the server within 2 s"));
    ExpectNothingStored();
}

struct FloodCase {
    const char* name;
    std::string line; // one line of the list, sent again and again
    const char* error;
    friend void PrintTo(const FloodCase& flood, std::ostream* out) { *out << flood.name; }
};

class SieveFlood : public SieveHostileServerTest, public testing::WithParamInterface<FloodCase> {};

TEST_P(SieveFlood, AnEndlessScriptListIsRefusedEarly)
{
    ReachListScripts();
    constexpr std::size_t kFlood = 256u << 20;
    const std::size_t taken = Stream(GetParam().line, kFlood);
    ASSERT_TRUE(WaitForDone());
    // What the client took before it closed: its limit and what the system buffers hold.
    EXPECT_LT(taken, kFlood / 8);
    EXPECT_THAT(Errors(), ElementsAre(GetParam().error));
    ExpectNothingStored();
}

INSTANTIATE_TEST_SUITE_P(
    Sieve, SieveFlood,
    testing::Values(FloodCase{"ShortNames", "\"a-script-name\"\r\n", "error 11 LISTSCRIPTS: more than 1024 scripts"},
                    FloodCase{"LongNamesAsLiterals", Literal(std::string(65536, 'n')) + "\r\n",
                              "error 11 A response longer than 8388608 bytes"},
                    FloodCase{"LiteralsOnOneEndlessLine", Literal(std::string(65536, 'n')) + " ",
                              "error 11 A response longer than 8388608 bytes"}),
    [](const testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

TEST_F(SieveHostileServerTest, AHugeScriptIsRefusedBeforeItComes)
{
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    ASSERT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    Reply("{1000000000}\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 11 A literal longer than 4194304 bytes"));
    EXPECT_EQ(ClientLine(), "<closed>");
    ExpectNothingStored();
}

TEST_F(SieveHostileServerTest, ALineOfManyLiteralsWithinTheLimitIsRead)
{
    ReachListScripts();
    // 100 names of 64 KiB on one line: 6.4 MB, under the limit of a response.
    std::string line;
    for (int i = 0; i < 100; ++i)
        line += Literal(std::string(65536, static_cast<char>('a' + i % 26))) + " ";
    line += "\r\nOK\r\n";
    ASSERT_EQ(Stream(line, line.size()), line.size());
    // None of them is active: the program's own script is made.
    const std::string check = ClientLine();
    EXPECT_TRUE(check.starts_with("CHECKSCRIPT {")) << check;
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(SieveHostileServerTest, TwoActiveScriptsEditNeither)
{
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\n\"other\" ACTIVE\r\nOK\r\n");
    EndPolitely();
    EXPECT_THAT(Errors(), ElementsAre("error 11 LISTSCRIPTS: more than one active script"));
    EXPECT_THAT(sent, Not(Contains(HasSubstr("GETSCRIPT"))));
    ExpectNothingStored();
}

struct GetScriptCase {
    const char* name;
    std::string reply;
    const char* error;
    friend void PrintTo(const GetScriptCase& script, std::ostream* out) { *out << script.name; }
};

class SieveMalformedScript : public SieveHostileServerTest, public testing::WithParamInterface<GetScriptCase> {};

// The user's rules must never give way to a block alone, nor to a script the server chose.
TEST_P(SieveMalformedScript, IsUnexpectedAndNothingIsStored)
{
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    ASSERT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    Reply(GetParam().reply);
    EndPolitely();
    EXPECT_THAT(Errors(), ElementsAre(GetParam().error));
    ExpectNothingStored();
}

INSTANTIATE_TEST_SUITE_P(
    Sieve, SieveMalformedScript,
    testing::Values(
        GetScriptCase{"OkAlone", "OK \"Getscript completed.\"\r\n", "error 11 GETSCRIPT: an OK without the script"},
        GetScriptCase{"TwoStrings", Literal(kUserScript) + "\r\n\"keep;\"\r\nOK\r\n",
                      "error 11 GETSCRIPT: more than one script"},
        GetScriptCase{"AStringAndNo", Literal(kUserScript) + "\r\nNO \"Script vanished.\"\r\n",
                      "error 11 GETSCRIPT: a NO after the script: Script vanished."},
        GetScriptCase{"TwoStringsOnALine", "\"keep;\" \"discard;\"\r\nOK\r\n",
                      "error 11 GETSCRIPT: a line that is not the script"},
        GetScriptCase{"AnAtom", "keep\r\nOK\r\n", "error 11 GETSCRIPT: a line that is not the script"}),
    [](const testing::TestParamInfo<GetScriptCase>& info) { return std::string(info.param.name); });

// The refusal of a script that is not there is the server's word, not a broken protocol.
TEST_F(SieveHostileServerTest, NoAloneToGetScriptIsTheServersRefusal)
{
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    ASSERT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    Reply("NO (NONEXISTENT) \"There is no script by that name\"\r\n");
    EndPolitely();
    EXPECT_THAT(Errors(), ElementsAre("error 9 GETSCRIPT: There is no script by that name [NONEXISTENT]"));
    ExpectNothingStored();
}

TEST_F(SieveHostileServerTest, AfterTheOkToLogoutTheClientClosesTheLineItself)
{
    // A guard far longer than the watchdog: only the client's own close ends this in time.
    client.setTimeoutReply(60);
    ReachListScripts();
    Reply("\"rules\" ACTIVE\r\nOK\r\n");
    ASSERT_EQ(ClientLine(), "GETSCRIPT \"rules\"");
    // The address is in the block already: nothing to store.
    Reply(Literal(AddToBlock(kUserScript, {"spam@example.org"}).script) + "\r\nOK\r\n");
    ASSERT_EQ(ClientLine(), "LOGOUT");
    Reply("OK \"Logout completed.\"\r\n");
    EXPECT_TRUE(testsupport::RunUntil([&] { return done > 0; }, std::chrono::seconds(10)));
    EXPECT_EQ(ClientLine(), "<closed>");
    EXPECT_THAT(Errors(), IsEmpty());
}

} // namespace
} // namespace mail::sieve
