// Scripts of the shapes that the block editor accepts, judged by Pigeonhole's sieve-test: the
// edited script discards the banned sender before anything else, and does with other mail what
// the user's script did; a sender taken back out of the block fares as before the ban.
#include "mail/ManageSieve/BanBlock.h"
#include "tests/e2e/DovecotServer.h"
#include "tests/e2e/TestCertificates.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

namespace {

using e2e::DovecotServer;
using testing::ElementsAre;

// One shape below puts this line inside a user's comment and inside a text: string. There it is
// the user's own text, so the editor must not take it for the start of a block.
const std::string kBegin = "# Gorvane: rejected senders. This block is rewritten by Gorvane.";

std::string Message(const std::string& from, const std::string& subject)
{
    return "From: <" + from + ">\r\nTo: alice@example.org\r\nSubject: " + subject +
           "\r\nMessage-ID: <1@example.org>\r\n\r\nbody\r\n";
}

// The name becomes the suffix of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits or underscores.
struct Shape {
    const char* name;
    std::string script;
};

// The subject decides what this rule does: "lists" is filed in Lists, while "hello" falls through
// to Sieve's implicit keep. A script that uses the rule has to require "fileinto" first.
const std::string kRule = "if header :contains \"subject\" \"lists\" { fileinto \"Lists\"; }";

const std::vector<Shape> kShapes = {
    {"RequireAcrossLinesWithComments",
     "require [\n  \"fileinto\", # to sort\n  \"envelope\" /* later */ ]\n;\n" + kRule + "\n"},
    {"TwoRequiresOnOneLine", "require \"fileinto\"; require \"envelope\";\r\n" + kRule + "\r\n"},
    {"ACommentAcrossLinesAfterTheRequire", "require \"fileinto\"; /* sorted\n   below */\n" + kRule + "\n"},
    {"MarkersInAUsersCommentAndString",
     "require [\"fileinto\", \"vacation\"];\n/*\n" + kBegin + "\nif address :is \"from\" [\"a@x\"] { discard; }\n*/\n" +
         kRule + "\nvacation :days 1 text:\n" + kBegin + "\n..and more\n.\n;\n"},
    {"OnlyRequiresWithoutAFinalLineEnd", "require \"fileinto\"; # nothing yet"},
    {"NoRequire", "# mine\r\nkeep;\r\n"},
};

class SieveBlockJudgeTest : public testing::TestWithParam<Shape> {
protected:
    // Runs once for the suite, so the shapes share one server. A reason why Dovecot cannot run
    // goes to why_ and a failed step to setupError_; SetUp turns them into a skip or a failure
    // before a test body touches server_, which the early returns leave null.
    static void SetUpTestSuite()
    {
        why_ = DovecotServer::WhyItCannotRun();
        if (!why_.empty())
            return;
        folder_ = std::make_unique<testsupport::TempDir>();
        std::filesystem::create_directories(*folder_ / "certificates");
        e2e::TestCertificates certificates;
        setupError_ = certificates.MakeAuthority(*folder_ / "certificates");
        if (setupError_.empty())
            setupError_ = certificates.MakeServer("dovecot", "localhost");
        if (!setupError_.empty())
            return;
        server_ = std::make_unique<DovecotServer>();
        setupError_ = server_->Start(*folder_ / "dovecot", certificates.CertificateFile("dovecot"),
                                     certificates.KeyFile("dovecot"), {{"alice", "alice's secret", {}}});
    }
    static void TearDownTestSuite()
    {
        // The server goes first, because its files lie in the folder.
        server_.reset();
        folder_.reset();
    }
    void SetUp() override
    {
        if (!why_.empty())
            GTEST_SKIP() << why_;
        ASSERT_EQ(setupError_, "");
    }

    static inline std::string why_;
    static inline std::string setupError_;
    static inline std::unique_ptr<testsupport::TempDir> folder_;
    static inline std::unique_ptr<DovecotServer> server_;
};

TEST_P(SieveBlockJudgeTest, TheBannedSenderIsDiscardedAndOtherMailFaresAsBefore)
{
    const std::string& script = GetParam().script;
    const mail::sieve::BanEdit edit = mail::sieve::AddToBlock(script, {"spammer@bad.example"});
    ASSERT_EQ(edit.problem, "");
    // The subject also matches kRule, so a block placed after the user's rule would show a
    // fileinto here. ElementsAre wants the discard as the sole action.
    EXPECT_THAT(server_->Actions(edit.script, Message("spammer@bad.example", "lists")), ElementsAre(" * discard"));
    for (const char* subject : {"lists", "hello"}) {
        // The unedited script sets the expectation, so no action has to be spelled out for each
        // shape.
        const std::vector<std::string> before = server_->Actions(script, Message("friend@good.example", subject));
        ASSERT_FALSE(before.empty());
        // Without this check, two runs that fail with the same error would count as equal below.
        EXPECT_THAT(before[0], testing::Not(testing::StartsWith("error"))) << before[0];
        EXPECT_EQ(server_->Actions(edit.script, Message("friend@good.example", subject)), before) << subject;
    }
}

TEST_P(SieveBlockJudgeTest, ASenderTakenBackFaresAsBeforeAndTheOtherIsStillDiscarded)
{
    const std::string& script = GetParam().script;
    const mail::sieve::BanEdit ban = mail::sieve::AddToBlock(script, {"spammer@bad.example", "other@bad.example"});
    ASSERT_EQ(ban.problem, "");
    const mail::sieve::UnbanEdit unban = mail::sieve::RemoveFromBlock(ban.script, {"spammer@bad.example"});
    ASSERT_EQ(unban.problem, "");
    EXPECT_THAT(server_->Actions(unban.script, Message("other@bad.example", "lists")), ElementsAre(" * discard"));
    // The subject "lists" makes the rule act in the shapes that have it, so a leftover discard or
    // a damaged rule would show.
    EXPECT_EQ(server_->Actions(unban.script, Message("spammer@bad.example", "lists")),
              server_->Actions(script, Message("spammer@bad.example", "lists")));
}

INSTANTIATE_TEST_SUITE_P(Shapes, SieveBlockJudgeTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

} // namespace
