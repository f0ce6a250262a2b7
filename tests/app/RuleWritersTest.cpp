#include "app/rules/RuleWriters.h"
#include "app/ban/BanText.h"
#include "tests/app/CheckedBan.h"

#include "platform/error/Error.h"
#include "platform/files/File.h"
#include "platform/files/FileFaults.h"
#include "tests/support/ForeignLock.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace gorvane::rules;
using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kEudoraBlock =
    "rule From:Ban on spam@example.org\r\ntransfer Trash.mbx\r\nincoming\r\nheader From:\r\n"
    "verb contains\r\nvalue spam@example.org\r\nconjunction ignore\r\nheader \r\nverb contains\r\nvalue \r\n";
const std::string kNetscapeBlock =
    "name=\"Ban On spam@example.org\"\r\nenabled=\"yes\"\r\ndescription=\"Gorvane v1.0 Ban\"\r\n"
    "type=\"1\"\r\naction=\"Delete\"\r\ncondition=\"(from,contains,spam@example.org)\"\r\n";
const std::string kPegasusRecord =
    std::string("\x01\x00\x00\x00\x02\x00", 6) + "spam@example.org" + std::string(74, '\0');

using Writer = RuleAdded (*)(const std::string&, const gorvane::rules::BanAddress&, const FileFound&);

struct Client {
    const char* name;
    Writer writer;
    const char* directory; // as the user typed it
    const char* hostFile;  // below drive C:
    const char* ruleFile;  // the directory plus the fixed suffix
    const char* missingMessage;
    std::string rule;
};

const Client kPegasus = {"Pegasus", AddPegasusRule, "C:\\PMAIL", "PMAIL/mail/Winrules.pmq",
                         "C:\\PMAIL\\mail\\Winrules.pmq",
                         "I think you have selected the wrong directory. I couldn't find \\mail\\Winrules.pmq in it",
                         kPegasusRecord};
const Client kEudora = {"Eudora", AddEudoraRule, "C:\\EUDORA", "EUDORA/filters.pce", "C:\\EUDORA\\filters.pce",
                        "I think you have selected the wrong directory. I couldn't find filters.pce in it",
                        kEudoraBlock};
const Client kNetscape = {"Netscape", AddNetscapeRule, "C:\\Program Files\\Netscape\\Users\\MyAccount",
                          "Program Files/Netscape/Users/MyAccount/Mail/rules.dat",
                          "C:\\Program Files\\Netscape\\Users\\MyAccount\\Mail\\rules.dat",
                          "I think you have selected the wrong directory. I couldn't find \\Mail\\rules.dat in it",
                          kNetscapeBlock};

gorvane::rules::BanClient BanClientOf(const Client& client)
{
    return client.writer == AddPegasusRule  ? gorvane::rules::BanClient::Pegasus
           : client.writer == AddEudoraRule ? gorvane::rules::BanClient::Eudora
                                            : gorvane::rules::BanClient::Netscape;
}

class RuleWriter : public testing::TestWithParam<Client> {
protected:
    void TearDown() override { platform::files::faults::Clear(); }

    std::string HostFile() const { return prefix_.InDriveC(GetParam().hostFile); }

    // Runs the writer; the error's message, or empty on success, when added_ tells the rest.
    std::string Run(const std::string& address = "spam@example.org")
    {
        const gorvane::rules::BanCheck check = gorvane::rules::CheckBan(address, BanClientOf(GetParam()));
        if (!check.ban)
            return gorvane::ban::RefusalText(check).toStdString();
        try {
            added_ = GetParam().writer(GetParam().directory, *check.ban, [this] { ++found_; });
        } catch (const platform::Error& error) {
            return error.what();
        }
        return {};
    }

    // The client's folder under another name, so that writers can run side by side.
    struct Place {
        std::string directory;
        std::string hostFile;
        std::string ruleFile;
    };
    Place Numbered(int number) const
    {
        const Client& client = GetParam();
        const std::string suffix = std::string(client.ruleFile).substr(std::strlen(client.directory));
        std::string hostSuffix = suffix;
        std::replace(hostSuffix.begin(), hostSuffix.end(), '\\', '/');
        const std::string hostFolder =
            std::string(client.hostFile).substr(0, std::strlen(client.hostFile) - hostSuffix.size());
        const std::string directory = client.directory + std::to_string(number);
        return {directory, prefix_.InDriveC(hostFolder + std::to_string(number) + hostSuffix), directory + suffix};
    }

    // Runs the writer in each place at once: each one's error message, or empty on success.
    std::vector<std::string> RunAtOnce(const std::vector<Place>& places) const
    {
        std::vector<std::future<std::string>> runs;
        for (const Place& place : places) {
            runs.push_back(std::async(std::launch::async, [writer = GetParam().writer, directory = place.directory,
                                                           ban = testsupport::CheckedBan("spam@example.org",
                                                                                         BanClientOf(GetParam()))] {
                try {
                    writer(directory, ban, {});
                } catch (const platform::Error& error) {
                    return std::string(error.what());
                }
                return std::string();
            }));
        }
        std::vector<std::string> messages;
        for (auto& run : runs) {
            // A watchdog far beyond any wait: a writer that never gives up fails the test here.
            if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                ADD_FAILURE() << "a writer still waits after a minute";
                std::fflush(stdout);
                std::_Exit(1);
            }
            messages.push_back(run.get());
        }
        return messages;
    }

    testsupport::WinePrefix prefix_;
    int found_ = 0;
    RuleAdded added_;
};

TEST_P(RuleWriter, AppendsRuleAfterExistingContent)
{
    const std::string before[] = {"", "old rule\r\n", std::string("\x05\x00\xff", 3)};
    for (const std::string& content : before) {
        WriteFile(HostFile(), content);
        EXPECT_EQ(Run(), "");
        EXPECT_EQ(ReadFile(HostFile()), content + GetParam().rule);
    }
    EXPECT_EQ(found_, 3);
}

// A ban of Gorvane's for the address, wherever it lies among the user's rules, refuses a
// second one and leaves nothing beside the file; Eudora and Netscape compare addresses
// without regard to case, Pegasus byte for byte.
TEST_P(RuleWriter, AddressBannedAlreadyIsRefusedAndWritesNothing)
{
    const bool exact = GetParam().writer == AddPegasusRule;
    const std::string before = "old rule\r\n" + GetParam().rule + "another rule\r\n";
    const std::string refused = std::string("spam@example.org is banned already: ") + GetParam().ruleFile +
                                " holds a rule for it, so no rule was written";
    WriteFile(HostFile(), before);
    EXPECT_EQ(Run(), refused);
    EXPECT_EQ(Run("Spam@EXAMPLE.org"), exact ? "" : refused);
    EXPECT_EQ(ReadFile(HostFile()), exact ? before + kPegasusRecord.substr(0, 6) + "Spam@EXAMPLE.org" +
                                                std::string(74, '\0')
                                          : before);
    const auto folder = std::filesystem::path(HostFile()).parent_path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_P(RuleWriter, MissingFileNamesItAndTouchesNothing)
{
    EXPECT_EQ(Run(), GetParam().missingMessage);
    EXPECT_EQ(found_, 0);
    EXPECT_FALSE(testsupport::PathExists(HostFile()));
}

TEST_P(RuleWriter, FolderMatchedWithoutRegardToCase)
{
    std::string lower = GetParam().hostFile;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string host = prefix_.InDriveC(lower);
    WriteFile(host, "");
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(ReadFile(host), GetParam().rule);
}

TEST_P(RuleWriter, ReadOnlyFileIsLeftWhole)
{
    WriteFile(HostFile(), "kept\r\n");
    ASSERT_EQ(::chmod(HostFile().c_str(), 0444), 0);
    std::string expected = GetParam().writer == AddPegasusRule
                               ? std::string("Cannot create file ") + GetParam().ruleFile
                               : std::string("File access denied");
    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(found_, 1);
    EXPECT_EQ(ReadFile(HostFile()), "kept\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(HostFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
}

// A rule file kept elsewhere through a link, known by a second name, or held open by the mail
// client is still that one file afterwards, and all of them see the rule.
TEST_P(RuleWriter, LinksAndOpenHandlesKeepTheFile)
{
    const std::string target = prefix_.InDriveC("elsewhere/rules");
    const std::string secondName = prefix_.InDriveC("elsewhere/second name");
    WriteFile(target, "kept\r\n");
    ASSERT_EQ(::link(target.c_str(), secondName.c_str()), 0);
    std::filesystem::create_directories(std::filesystem::path(HostFile()).parent_path());
    ASSERT_EQ(::symlink(target.c_str(), HostFile().c_str()), 0);
    int handle = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(handle, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(handle, &before), 0);

    EXPECT_EQ(Run(), "");
    const std::string expected = "kept\r\n" + GetParam().rule;
    struct stat link {}, after {};
    ASSERT_EQ(::lstat(HostFile().c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(ReadFile(target), expected);
    EXPECT_EQ(ReadFile(secondName), expected);
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    std::string seen(expected.size() + 1, '\0');
    EXPECT_EQ(::pread(handle, seen.data(), seen.size(), 0), static_cast<ssize_t>(expected.size()));
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);
    ::close(handle);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(prefix_.InDriveC("elsewhere")),
                            std::filesystem::directory_iterator()), 2);
}

// Another program's lock on the rule file, of each kind that programs on this host take: Wine
// holds Windows' byte-range locks as fcntl record locks. The text writers share reading, so a
// shared flock lock, which readers take, keeps only Pegasus out.
struct ForeignLockRow {
    const char* name;
    testsupport::ForeignLock::Kind kind;
    testsupport::ForeignLock::Mechanism mechanism;
};

using Lock = testsupport::ForeignLock;
const ForeignLockRow kForeignLocks[] = {
    {"flock, exclusive", Lock::Kind::Exclusive, Lock::Mechanism::Flock},
    {"flock, shared", Lock::Kind::Shared, Lock::Mechanism::Flock},
    {"record lock, exclusive", Lock::Kind::Exclusive, Lock::Mechanism::Record},
    {"record lock, shared", Lock::Kind::Shared, Lock::Mechanism::Record},
    {"process's record lock, exclusive", Lock::Kind::Exclusive, Lock::Mechanism::ProcessRecord},
    {"process's record lock, shared", Lock::Kind::Shared, Lock::Mechanism::ProcessRecord},
};

bool KeepsOut(const ForeignLockRow& lock, const Client& client)
{
    return client.writer == AddPegasusRule || lock.mechanism != Lock::Mechanism::Flock ||
           lock.kind == Lock::Kind::Exclusive;
}

// A lock let go a moment later is waited for: the rule goes in once it is free, and not before.
TEST_P(RuleWriter, LockHeldForAMomentIsWaitedFor)
{
    std::vector<const ForeignLockRow*> rows;
    std::vector<Place> places;
    std::vector<std::unique_ptr<Lock>> locks;
    for (const ForeignLockRow& row : kForeignLocks) {
        if (!KeepsOut(row, GetParam()))
            continue;
        rows.push_back(&row);
        places.push_back(Numbered(static_cast<int>(rows.size())));
        WriteFile(places.back().hostFile, "kept\r\n");
        locks.push_back(std::make_unique<Lock>(places.back().hostFile, row.kind, row.mechanism));
        ASSERT_TRUE(locks.back()->held()) << row.name;
    }
    std::vector<std::string> whileHeld(places.size());
    std::thread otherProgram([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (std::size_t i = 0; i < places.size(); ++i) {
            whileHeld[i] = ReadFile(places[i].hostFile);
            locks[i].reset();
        }
    });
    const std::vector<std::string> messages = RunAtOnce(places);
    otherProgram.join();
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(messages[i], "") << rows[i]->name;
        EXPECT_EQ(whileHeld[i], "kept\r\n") << rows[i]->name;
        EXPECT_EQ(ReadFile(places[i].hostFile), "kept\r\n" + GetParam().rule) << rows[i]->name;
    }
}

// A lock held on past the wait leaves the file as it was, and the user is told why.
TEST_P(RuleWriter, LockHeldPastTheWaitLeavesTheFileAndSaysItIsInUse)
{
    std::vector<Place> places;
    std::vector<std::unique_ptr<Lock>> locks;
    for (const ForeignLockRow& row : kForeignLocks) {
        places.push_back(Numbered(static_cast<int>(places.size()) + 1));
        WriteFile(places.back().hostFile, "kept\r\n");
        locks.push_back(std::make_unique<Lock>(places.back().hostFile, row.kind, row.mechanism));
        ASSERT_TRUE(locks.back()->held()) << row.name;
    }
    const std::vector<std::string> messages = RunAtOnce(places);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const ForeignLockRow& row = kForeignLocks[i];
        if (KeepsOut(row, GetParam())) {
            EXPECT_EQ(messages[i], "The file " + places[i].ruleFile +
                                       " is in use by another program. Try again when it is closed")
                << row.name;
            EXPECT_EQ(ReadFile(places[i].hostFile), "kept\r\n") << row.name;
        } else {
            EXPECT_EQ(messages[i], "") << row.name;
            EXPECT_EQ(ReadFile(places[i].hostFile), "kept\r\n" + GetParam().rule) << row.name;
        }
    }
    EXPECT_EQ(places[0].ruleFile, std::string(GetParam().directory) + "1" +
                                      std::string(GetParam().ruleFile).substr(std::strlen(GetParam().directory)));
}

// The client's rule with another address in it, as the rule file holds it.
std::string RuleFor(const Client& client, const std::string& windows1252)
{
    if (client.writer == AddPegasusRule) {
        std::string record = std::string("\x01\x00\x00\x00\x02\x00", 6) + windows1252;
        record.resize(96, '\0');
        return record;
    }
    std::string rule = client.rule;
    const std::string address = "spam@example.org";
    for (auto at = rule.find(address); at != std::string::npos; at = rule.find(address, at + windows1252.size()))
        rule.replace(at, address.size(), windows1252);
    return rule;
}

TEST_P(RuleWriter, AddressGoesIntoTheRuleInWindows1252)
{
    WriteFile(HostFile(), "");
    EXPECT_EQ(Run("Jürgen.Œuvre€@example.org"), "");
    EXPECT_EQ(ReadFile(HostFile()), RuleFor(GetParam(), "J\xFCrgen.\x8Cuvre\x80@example.org"));
}

// A stand-in for a character would ban another text, so none is written: the error names the
// character, and no file is looked for or touched.
TEST_P(RuleWriter, AddressWithACharacterWindows1252LacksWritesNoRule)
{
    const struct {
        const char* address;
        const char* named;
    } rows[] = {
        {"ayşe@example.org", "\"ş\" (U+015F)"},
        {"İnci@example.org", "\"İ\" (U+0130)"},
        {"jürgen.ğ@example.org", "\"ğ\" (U+011F)"},
        {"σοφία@example.org", "\"σ\" (U+03C3)"},
        {"東京@example.org", "\"東\" (U+6771)"},
        {"spam😀@example.org", "\"😀\" (U+1F600)"},
    };
    WriteFile(HostFile(), "old rule\r\n");
    for (const auto& row : rows) {
        EXPECT_EQ(Run(row.address), std::string("The rule file can't hold the character ") + row.named +
                                        " of this address, so no rule was written")
            << row.address;
        EXPECT_EQ(ReadFile(HostFile()), "old rule\r\n") << row.address;
    }
    EXPECT_EQ(found_, 0);
}

INSTANTIATE_TEST_SUITE_P(Clients, RuleWriter, testing::Values(kPegasus, kEudora, kNetscape),
                         [](const testing::TestParamInfo<Client>& info) { return std::string(info.param.name); });

// The text clients' own rules about the end of the file.
class TextRuleWriter : public RuleWriter {};

// Only a run of end-of-file marks that ends the file is the file's end: the block takes its
// place. A mark with anything after it is content, kept byte for byte, the block after it, and
// the writer tells where the first mark stands, since readers that stop there miss the rule.
TEST_P(TextRuleWriter, EndOfFileMarks)
{
    const std::string mark = "\x1a";
    const std::string manyMarks(300, '\x1a');
    const std::string moreMarksThanAScan(70000, '\x1a');
    const std::string ruleB = "rule B\r\n";
    struct Case {
        const char* name;
        std::string before;
        std::string kept; // what stays before the block
        std::optional<std::int64_t> mark;
    } cases[] = {
        {"empty file", "", "", std::nullopt},
        {"no mark", "rule A\r\n", "rule A\r\n", std::nullopt},
        {"last line without a break", "rule A", "rule A", std::nullopt},
        {"mark last", "rule A\r\n" + mark, "rule A\r\n", std::nullopt},
        {"several marks last", "rule A\r\n" + mark + mark + mark, "rule A\r\n", std::nullopt},
        {"more marks last than the last 128 bytes", "rule A\r\n" + manyMarks, "rule A\r\n", std::nullopt},
        {"more marks last than one look takes", "rule A\r\n" + moreMarksThanAScan, "rule A\r\n", std::nullopt},
        {"only marks", manyMarks, "", std::nullopt},
        {"mark then content", "rule A\r\n" + mark + ruleB, "rule A\r\n" + mark + ruleB, 8},
        {"mark first then content", mark + ruleB, mark + ruleB, 0},
        {"mark then content then marks", "rule A\r\n" + mark + ruleB + mark + mark, "rule A\r\n" + mark + ruleB, 8},
        {"mark within the last 128 bytes", "a" + mark + std::string(100, 'x'), "a" + mark + std::string(100, 'x'), 1},
        {"mark further back than 128 bytes", "a" + mark + std::string(200, 'y'), "a" + mark + std::string(200, 'y'), 1},
        {"mark further on than one look takes", std::string(70000, 'z') + mark + ruleB,
         std::string(70000, 'z') + mark + ruleB, 70000},
    };
    for (const Case& c : cases) {
        WriteFile(HostFile(), c.before);
        EXPECT_EQ(Run(), "") << c.name;
        EXPECT_EQ(ReadFile(HostFile()), c.kept + GetParam().rule) << c.name;
        EXPECT_EQ(added_.endOfFileMark, c.mark) << c.name;
        EXPECT_EQ(added_.path, GetParam().ruleFile) << c.name;
    }
}

// A failure anywhere in the block takes all of it back, and gives back the end-of-file marks
// it was to replace: the next rule starts on a line of its own.
TEST_P(TextRuleWriter, FailureTakesTheWholeBlockBack)
{
    using platform::files::faults::Step;
    const struct {
        Step step;
        int error;
        const char* message;
    } cases[] = {
        {Step::Append, ENOSPC, "Disk full"},
        {Step::Append, EDQUOT, "Disk full"},
        {Step::Flush, EIO, "I/O error 31"},
    };
    const struct {
        std::string before;
        std::string kept;
    } files[] = {
        {"rule A\r\n", "rule A\r\n"},
        {"rule A\r\n\x1a\x1a", "rule A\r\n"},
        {"rule A\r\n\x1a" "after", "rule A\r\n\x1a" "after"},
    };
    for (const auto& file : files) {
        for (const auto& row : cases) {
            WriteFile(HostFile(), file.before);
            platform::files::faults::Inject(row.step, row.error);
            EXPECT_EQ(Run(), row.message);
            EXPECT_EQ(ReadFile(HostFile()), file.before);
            EXPECT_EQ(Run(), "");
            EXPECT_EQ(ReadFile(HostFile()), file.kept + GetParam().rule);
        }
    }
}

// A writer that dies in the middle of its block leaves a note of what the block replaced; the
// next writer to open the file puts back exactly that, closing marks and all.
TEST_P(TextRuleWriter, WhatADeadWriterCutIsPutBackExactly)
{
    using platform::files::File;
    namespace faults = platform::files::faults;
    const struct {
        std::string before;
        std::string kept;
    } files[] = {
        {"rule A\r\n\x1a\x1a\x1a", "rule A\r\n"},
        {"rule A\r\n" + std::string(300, '\x1a'), "rule A\r\n"},
        {std::string(3, '\x1a'), ""},
        {"rule A\r\n\x1a" "rule B\r\n", "rule A\r\n\x1a" "rule B\r\n"},
    };
    for (const auto& file : files) {
        WriteFile(HostFile(), file.before);
        // The block fails, and then putting the old end back fails too: the note stays, as it
        // does when the writer is killed before it can mend its change.
        faults::Inject(faults::Step::Append, EIO);
        faults::Inject(faults::Step::Truncate, EIO, file.kept.size() < file.before.size() ? 1 : 0);
        EXPECT_EQ(Run(), "I/O error 31");
        EXPECT_FALSE(faults::Pending());
        faults::Clear();
        EXPECT_EQ(ReadFile(HostFile()), file.kept);

        ASSERT_TRUE(File::Open(HostFile(), File::Access::ReadWrite, File::Share::Read).isOpen());
        EXPECT_EQ(ReadFile(HostFile()), file.before);
        EXPECT_EQ(Run(), "");
        EXPECT_EQ(ReadFile(HostFile()), file.kept + GetParam().rule);
    }
}

// A program that takes no lock may add to the file while the writer looks through it for
// marks: every line it adds stays, in its order, and the block comes whole after some of them.
TEST_P(TextRuleWriter, WhatAProgramWithoutLocksAddsMeanwhileStays)
{
    // Long enough to look through that the other program adds lines meanwhile.
    const std::string before = std::string(8 << 20, 'x') + "\x1a" + "rule B\r\n";
    WriteFile(HostFile(), before);
    std::atomic<bool> stop = false;
    std::atomic<int> lines = 0;
    std::thread other([&] {
        const int fd = ::open(HostFile().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        for (int line = 0; !stop; ++line) {
            const std::string text = "other " + std::to_string(line) + "\r\n";
            if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                break;
            lines = line + 1;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        ::close(fd);
    });
    while (lines == 0)
        std::this_thread::yield();
    const std::string message = Run();
    stop = true;
    other.join();
    EXPECT_EQ(message, "");
    EXPECT_EQ(added_.endOfFileMark, 8 << 20);

    std::string after = ReadFile(HostFile());
    ASSERT_EQ(after.substr(0, before.size()), before);
    after.erase(0, before.size());
    const std::size_t block = after.find(GetParam().rule);
    ASSERT_NE(block, std::string::npos);
    after.erase(block, GetParam().rule.size());
    std::string expected;
    for (int line = 0; line < lines; ++line)
        expected += "other " + std::to_string(line) + "\r\n";
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Clients, TextRuleWriter, testing::Values(kEudora, kNetscape),
                         [](const testing::TestParamInfo<Client>& info) { return std::string(info.param.name); });

class PegasusRuleWriter : public testing::Test {
protected:
    void TearDown() override { platform::files::faults::Clear(); }
    testsupport::WinePrefix prefix_;
};

TEST_F(PegasusRuleWriter, FailedAppendLeavesRulesWhole)
{
    using platform::files::faults::Step;
    const std::string host = prefix_.InDriveC("PMAIL/mail/Winrules.pmq");
    const std::string rules = std::string(96 * 3, '\x07');
    for (Step step : {Step::Append, Step::Flush}) {
        WriteFile(host, rules);
        platform::files::faults::Inject(step, ENOSPC);
        try {
            AddPegasusRule("C:\\PMAIL", testsupport::CheckedBan("spam@example.org", gorvane::rules::BanClient::Pegasus), {});
            ADD_FAILURE() << "no error at step " << static_cast<int>(step);
        } catch (const platform::Error& error) {
            EXPECT_STREQ(error.what(), "Cannot create file C:\\PMAIL\\mail\\Winrules.pmq");
        }
        EXPECT_EQ(ReadFile(host), rules) << static_cast<int>(step);
        platform::files::faults::Clear();
    }
    // Nothing but the rules file is left in its folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(prefix_.InDriveC("PMAIL/mail")))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(PegasusRuleWriter, TrailingBackslashPathUsedAsBuilt)
{
    const std::string host = prefix_.InDriveC("PMAIL/mail/Winrules.pmq");
    WriteFile(host, "");
    AddPegasusRule("C:\\PMAIL\\", testsupport::CheckedBan("a", gorvane::rules::BanClient::Pegasus), {});
    EXPECT_EQ(ReadFile(host).size(), 96u);

    platform::files::faults::Inject(platform::files::faults::Step::Open, EIO);
    try {
        AddPegasusRule("C:\\PMAIL\\", testsupport::CheckedBan("a", gorvane::rules::BanClient::Pegasus), {});
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "Cannot open file C:\\PMAIL\\\\mail\\Winrules.pmq");
    }
}

TEST_F(PegasusRuleWriter, KeepsPermissionBits)
{
    const std::string host = prefix_.InDriveC("PMAIL/mail/Winrules.pmq");
    WriteFile(host, "");
    ASSERT_EQ(::chmod(host.c_str(), 0640), 0);
    AddPegasusRule("C:\\PMAIL", testsupport::CheckedBan("a", gorvane::rules::BanClient::Pegasus), {});
    struct stat status {};
    ASSERT_EQ(::stat(host.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// The field holds 90 characters, one byte each, whatever UTF-8 needs for them.
TEST(PegasusRule, NinetyCharactersFillTheFieldWhateverTheirUtf8Length)
{
    testsupport::WinePrefix prefix;
    WriteFile(prefix.InDriveC("PMAIL/mail/Winrules.pmq"), "");
    std::string address;
    for (int i = 0; i < 90; ++i)
        address += "ü";
    AddPegasusRule("C:\\PMAIL", testsupport::CheckedBan(address, gorvane::rules::BanClient::Pegasus), {});
    EXPECT_EQ(ReadFile(prefix.InDriveC("PMAIL/mail/Winrules.pmq")),
              std::string("\x01\x00\x00\x00\x02\x00", 6) + std::string(90, '\xFC'));
}

} // namespace
