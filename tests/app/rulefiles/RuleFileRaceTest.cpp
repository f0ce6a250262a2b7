#include "tests/app/rulefiles/RuleFileCheck.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/File.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace rulefiles {
namespace {

using platform::files::File;
using testsupport::ReadFile;
using testsupport::WriteFile;

// One rule_appender run, its answers going to a file.
class Appender {
public:
    // With `churn`, the run bans and takes out again instead (RuleAppender.cpp).
    Appender(const Client& client, const std::string& folder, const std::string& tag, int count,
             const std::string& output, bool churn = false)
        : output_(output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string countText = std::to_string(count);
        const char* argv[] = {AppenderPath(), client.name, folder.c_str(), tag.c_str(), countText.c_str(),
                              churn ? "churn" : nullptr, nullptr};
        if (posix_spawn(&pid_, AppenderPath(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Appender() { Wait(); }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits until the run has answered for its first rule, so that a kill lands among the
    // appends rather than in the program's start.
    bool Answered() const
    {
        for (int i = 0; i < 20000; ++i) {
            struct stat status {};
            if (::stat(output_.c_str(), &status) == 0 && status.st_size > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    void Kill() const
    {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
    }
    // How the run ended: its exit status, or -signal.
    int Wait()
    {
        if (pid_ <= 0)
            return status_;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return status_;
    }
    std::set<std::string> acknowledged() const { return Acknowledged(ReadFile(output_)); }
    std::string output() const { return ReadFile(output_); }

private:
    std::string output_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// The file holds whole rules only after `prefix`, none twice, each acknowledged one among them;
// an unacknowledged one may be there, once, when its writer died before it could answer.
void ExpectEachAcknowledgedRuleOnce(const Client& client, const std::string& path, const std::string& prefix,
                                    const std::set<std::string>& acknowledged, std::size_t maybeMore)
{
    auto rules = RulesAfter(client, ReadFile(path), prefix);
    ASSERT_TRUE(rules) << "the file holds a torn rule";
    std::map<std::string, int> seen;
    for (const std::string& address : *rules)
        ++seen[address];
    for (const auto& [address, times] : seen)
        EXPECT_EQ(times, 1) << address;
    for (const std::string& address : acknowledged)
        EXPECT_EQ(seen.count(address), 1u) << address << " was acknowledged";
    EXPECT_LE(seen.size(), acknowledged.size() + maybeMore);
}

// The file holds whole rules only after `prefix`, none twice, and of a run that banned and
// took out again (`tag`) only those of a number whose removal did not end: at most one per run
// killed, and only those that a refusal named when the run ended by itself. No ban whose
// removal was acknowledged is there.
void ExpectWholeRulesAfterRemovals(const Client& client, const std::string& path, const std::string& prefix,
                                   const std::string& output, std::size_t mostLeft)
{
    auto rules = RulesAfter(client, ReadFile(path), prefix);
    ASSERT_TRUE(rules) << "the file holds a torn rule";
    const std::set<std::string> removed = Acknowledged(output);
    std::set<std::string> seen;
    for (const std::string& address : *rules) {
        EXPECT_TRUE(seen.insert(address).second) << address << " is there twice";
        EXPECT_EQ(removed.count(address), 0u) << address << " was acknowledged as taken out";
    }
    EXPECT_LE(seen.size(), mostLeft);
}

class RuleFileRaceTest : public testing::TestWithParam<Client> {
protected:
    RuleFileRaceTest()
    {
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
        WriteFile(path_, prefix_);
    }

    // Whole rules after what the file had.
    void ExpectEachAcknowledgedRuleOnce(const std::set<std::string>& acknowledged, std::size_t maybeMore)
    {
        rulefiles::ExpectEachAcknowledgedRuleOnce(GetParam(), path_, prefix_, acknowledged, maybeMore);
    }

    std::string WindowsPath() const
    {
        std::string path = folder_ + "/" + GetParam().file;
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(folder_.size()), path.end(), '/', '\\');
        return path;
    }

    testsupport::TempDir temp_;
    const std::string folder_ = temp_ / "client";
    const std::string path_ = RuleFilePath(GetParam(), folder_);
    const std::string prefix_ = RuleFor(GetParam(), "first@example.org");
};

TEST_P(RuleFileRaceTest, ProgramsAppendingAtOnceLoseAndTearNothing)
{
    for (int programs : {2, 3}) {
        WriteFile(path_, prefix_);
        std::vector<std::unique_ptr<Appender>> appenders;
        for (int i = 0; i < programs; ++i) {
            appenders.push_back(std::make_unique<Appender>(GetParam(), folder_, std::to_string(programs) + "p" + std::to_string(i),
                                                           300, temp_ / ("answers" + std::to_string(i))));
            ASSERT_TRUE(appenders.back()->started());
        }
        std::set<std::string> acknowledged;
        for (auto& appender : appenders) {
            EXPECT_EQ(appender->Wait(), 0);
            auto mine = appender->acknowledged();
            acknowledged.insert(mine.begin(), mine.end());
        }
        EXPECT_FALSE(acknowledged.empty()) << programs << " programs";
        // A rule is refused only when the others kept writing for longer than it waits.
        for (int i = 0; i < programs; ++i) {
            for (const std::string& refusal : Refusals(ReadFile(temp_ / ("answers" + std::to_string(i)))))
                EXPECT_EQ(refusal, "The file " + WindowsPath() +
                                       " is in use by another program. Try again when it is closed");
        }
        ExpectEachAcknowledgedRuleOnce(acknowledged, 0);
    }
}

// A writer killed at any moment leaves whole rules only, once the next writer has opened the
// file: a kill can cut a write short at a page boundary, and the next writer takes back what
// a killed one left of its rule.
TEST_P(RuleFileRaceTest, WriterKilledAtAnyMomentLeavesWholeRules)
{
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delay(0, 3000);
    std::set<std::string> acknowledged;
    const int kills = 100;
    for (int round = 0; round < kills; ++round) {
        Appender appender(GetParam(), folder_, "k" + std::to_string(round), 1000000, temp_ / "answers");
        ASSERT_TRUE(appender.started());
        ASSERT_TRUE(appender.Answered());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        appender.Kill();
        appender.Wait();
        ASSERT_TRUE(File::Open(path_, File::Access::ReadWrite, File::Share::Read).isOpen());
        auto mine = appender.acknowledged();
        acknowledged.insert(mine.begin(), mine.end());
        ASSERT_NO_FATAL_FAILURE(ExpectEachAcknowledgedRuleOnce(acknowledged, static_cast<std::size_t>(round) + 1))
            << "after kill " << round;
    }
    EXPECT_FALSE(acknowledged.empty());
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A remover killed at any moment leaves the ban whole or takes it out whole, once the next
// writer has opened the file: each removal is one change of the file's end, which the next
// writer takes back when it was cut short.
TEST_P(RuleFileRaceTest, RemoverKilledAtAnyMomentLeavesWholeRules)
{
    std::mt19937 random(20270214);
    std::uniform_int_distribution<int> delay(0, 3000);
    std::string answers;
    const int kills = 100;
    for (int round = 0; round < kills; ++round) {
        Appender churn(GetParam(), folder_, "c" + std::to_string(round), 1000000, temp_ / "answers", true);
        ASSERT_TRUE(churn.started());
        ASSERT_TRUE(churn.Answered());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        churn.Kill();
        EXPECT_EQ(churn.Wait(), -SIGKILL);
        ASSERT_TRUE(File::Open(path_, File::Access::ReadWrite, File::Share::Read).isOpen());
        answers += churn.output();
        // The number that a kill ended leaves at most its two bans.
        ASSERT_NO_FATAL_FAILURE(ExpectWholeRulesAfterRemovals(GetParam(), path_, prefix_, answers,
                                                              2 * static_cast<std::size_t>(round + 1)))
            << "after kill " << round;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A removal and appends at once lose nothing: the remover keeps the appenders out while it reads
// the file and changes its end, so no rule added meanwhile is cut away with a ban.
TEST_P(RuleFileRaceTest, RemovingWhileOthersAppendLosesNothing)
{
    Appender appender(GetParam(), folder_, "a", 300, temp_ / "appended");
    Appender churn(GetParam(), folder_, "c", 100, temp_ / "churned", true);
    ASSERT_TRUE(appender.started() && churn.started());
    EXPECT_EQ(appender.Wait(), 0);
    EXPECT_EQ(churn.Wait(), 0);
    const std::set<std::string> appended = appender.acknowledged();
    EXPECT_FALSE(appended.empty());
    EXPECT_FALSE(churn.acknowledged().empty());
    auto rules = RulesAfter(GetParam(), ReadFile(path_), prefix_);
    ASSERT_TRUE(rules) << "the file holds a torn rule";
    std::map<std::string, int> seen;
    for (const std::string& address : *rules)
        ++seen[address];
    for (const std::string& address : appended)
        EXPECT_EQ(seen[address], 1) << address << " was acknowledged";
    // Of the churned bans, only those whose removal was refused may stay.
    const std::string refused = churn.output();
    for (const auto& [address, times] : seen) {
        if (appended.count(address) != 0)
            continue;
        const std::string number = address.substr(0, address.find('@') - 1);
        EXPECT_TRUE(refused.find("no " + address + " ") != std::string::npos ||
                    refused.find("no " + number + " ") != std::string::npos)
            << address;
    }
}

INSTANTIATE_TEST_SUITE_P(Clients, RuleFileRaceTest, testing::ValuesIn(kClients),
                         [](const testing::TestParamInfo<Client>& info) { return std::string(info.param.name); });

// Thunderbird's filter file is replaced whole: programs that add filters at once each read the
// file only while they hold the account folder, so none writes back over another's filter, and
// the file that did not exist at the start gets its header once.
class ThunderbirdRaceTest : public testing::Test {
protected:
    ThunderbirdRaceTest() { std::filesystem::create_directories(folder_); }

    // Whole filters after the header the first writer gave the new file.
    // Starts a writer of many filters, kills it after `wait`, and adds the filters it had
    // acknowledged by then.
    void KillWriterAfter(const std::string& name, std::chrono::microseconds wait, std::set<std::string>& acknowledged)
    {
        Appender appender(kThunderbird, folder_, name, 1000000, temp_ / "answers");
        ASSERT_TRUE(appender.started());
        ASSERT_TRUE(appender.Answered());
        std::this_thread::sleep_for(wait);
        appender.Kill();
        appender.Wait();
        auto mine = appender.acknowledged();
        acknowledged.insert(mine.begin(), mine.end());
    }

    void ExpectEachAcknowledgedFilterOnce(const std::set<std::string>& acknowledged, std::size_t maybeMore)
    {
        ExpectEachAcknowledgedRuleOnce(kThunderbird, path_, "version=\"9\"\nlogging=\"no\"\n", acknowledged, maybeMore);
    }

    testsupport::TempDir temp_;
    const std::string folder_ = temp_ / "Mail/pop.example.org";
    const std::string path_ = RuleFilePath(kThunderbird, folder_);
};

TEST_F(ThunderbirdRaceTest, ProgramsAddingAtOnceLoseNothing)
{
    const int programs = 3;
    std::vector<std::unique_ptr<Appender>> appenders;
    for (int i = 0; i < programs; ++i) {
        appenders.push_back(std::make_unique<Appender>(kThunderbird, folder_, "t" + std::to_string(i), 100,
                                                       temp_ / ("answers" + std::to_string(i))));
        ASSERT_TRUE(appenders.back()->started());
    }
    std::set<std::string> acknowledged;
    for (int i = 0; i < programs; ++i) {
        EXPECT_EQ(appenders[i]->Wait(), 0);
        auto mine = appenders[i]->acknowledged();
        acknowledged.insert(mine.begin(), mine.end());
        for (const std::string& refusal : Refusals(ReadFile(temp_ / ("answers" + std::to_string(i)))))
            EXPECT_EQ(refusal, "The file " + path_ + " is in use by another program. Try again when it is closed");
    }
    EXPECT_FALSE(acknowledged.empty());
    ExpectEachAcknowledgedFilterOnce(acknowledged, 0);
}

// A writer killed at any moment leaves the old file or the new one, never part of a filter;
// the temporary file it may leave is removed by the next write.
TEST_F(ThunderbirdRaceTest, WriterKilledAtAnyMomentLeavesWholeFilters)
{
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delay(0, 3000);
    std::set<std::string> acknowledged;
    const int kills = 60;
    for (int round = 0; round < kills; ++round) {
        ASSERT_NO_FATAL_FAILURE(KillWriterAfter("k" + std::to_string(round), std::chrono::microseconds(delay(random)),
                                                acknowledged));
        ASSERT_NO_FATAL_FAILURE(ExpectEachAcknowledgedFilterOnce(acknowledged, static_cast<std::size_t>(round) + 1))
            << "after kill " << round;
    }
    EXPECT_FALSE(acknowledged.empty());
    kThunderbird.writer(folder_, "last@example.org", {});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

// A remover killed at any moment leaves the old file or the new one, and whole filters.
TEST_F(ThunderbirdRaceTest, RemoverKilledAtAnyMomentLeavesWholeFilters)
{
    kThunderbird.writer(folder_, "first@example.org", {});
    std::mt19937 random(20270215);
    std::uniform_int_distribution<int> delay(0, 3000);
    std::string answers;
    const int kills = 60;
    for (int round = 0; round < kills; ++round) {
        Appender churn(kThunderbird, folder_, "c" + std::to_string(round), 1000000, temp_ / "answers", true);
        ASSERT_TRUE(churn.started());
        ASSERT_TRUE(churn.Answered());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        churn.Kill();
        churn.Wait();
        answers += churn.output();
        ASSERT_NO_FATAL_FAILURE(ExpectWholeRulesAfterRemovals(
            kThunderbird, path_, "version=\"9\"\nlogging=\"no\"\n" + RuleFor(kThunderbird, "first@example.org"),
            answers, 2 * static_cast<std::size_t>(round + 1)))
            << "after kill " << round;
    }
    kThunderbird.writer(folder_, "last@example.org", {});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

// The same for a file far larger than any the program reads whole, whose copy takes long
// enough for kills to land in its middle: the old bytes stay whole under the filters, and
// programs adding at once still lose nothing.
TEST_F(ThunderbirdRaceTest, LargeFileKeepsItsBytesThroughKillsAndRaces)
{
    std::string before = "version=\"9\"\nlogging=\"no\"\n";
    for (int n = 0; before.size() < 20 * 1024 * 1024; ++n)
        before += "name=\"Old " + std::to_string(n) + "\"\nenabled=\"no\"\ntype=\"1\"\naction=\"Mark read\"\n"
                  "condition=\"AND (subject,contains,old " + std::to_string(n) + ")\"\n";
    WriteFile(path_, before);
    std::mt19937 random(20270103);
    std::uniform_int_distribution<int> delay(0, 200000);
    std::set<std::string> acknowledged;
    const int kills = 8;
    int killedInACopy = 0;
    for (int round = 0; round < kills; ++round) {
        ASSERT_NO_FATAL_FAILURE(KillWriterAfter("k" + std::to_string(round), std::chrono::microseconds(delay(random)),
                                                acknowledged));
        ASSERT_NO_FATAL_FAILURE(ExpectEachAcknowledgedRuleOnce(kThunderbird, path_, before, acknowledged,
                                                               static_cast<std::size_t>(round) + 1))
            << "after kill " << round;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            killedInACopy += platform::files::IsTemporaryName(entry.path().filename().string()) ? 1 : 0;
    }
    EXPECT_GT(killedInACopy, 0) << "no kill landed in the middle of a copy";
    std::vector<std::unique_ptr<Appender>> appenders;
    for (int i = 0; i < 2; ++i) {
        appenders.push_back(std::make_unique<Appender>(kThunderbird, folder_, "r" + std::to_string(i), 3,
                                                       temp_ / ("answers" + std::to_string(i))));
        ASSERT_TRUE(appenders.back()->started());
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(appenders[i]->Wait(), 0);
        auto mine = appenders[i]->acknowledged();
        acknowledged.insert(mine.begin(), mine.end());
        for (const std::string& refusal : Refusals(ReadFile(temp_ / ("answers" + std::to_string(i)))))
            EXPECT_EQ(refusal, "The file " + path_ + " is in use by another program. Try again when it is closed");
    }
    ExpectEachAcknowledgedRuleOnce(kThunderbird, path_, before, acknowledged, kills);
    // What the killed writers left beside the file went with the writes after them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

} // namespace
} // namespace rulefiles
