// The lines of a large attachment go to the socket in large pieces: the bytes on the wire,
// the events and where the pump between lines runs stay as they are line by line.
#include "tests/mail/SmtpPeer.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <gmock/gmock.h>

namespace mail {
namespace {

namespace msg = platform::messages;

const std::string kBoundary = "==============ghyurgtfy573======___";

// More than one piece of the sender's and one window of the file reader, and a last line
// that is short and padded.
constexpr std::size_t kAttachmentBytes = 700'001;

std::string RandomBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The attachment's base64 lines by an encoder of Qt's, each with its CR LF.
std::vector<std::string> Base64Lines(const std::string& bytes)
{
    const std::string text =
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size(); at += 76)
        lines.push_back(text.substr(at, 76) + "\r\n");
    return lines;
}

class LineBatchingTest : public SmtpPeerTest {
protected:
    void SetUp() override
    {
        SmtpPeerTest::SetUp();
        testsupport::WriteFile(path, bytes);
        mail.setAttachments({path});
    }

    // What follows the part's header lines on the wire, given what the client sent.
    static std::string AfterPartHeader(const std::string& data)
    {
        const std::string head = "filename=\"big.bin\"\r\n\r\n";
        const std::size_t at = data.find(head);
        return at == std::string::npos ? "<no part header> " + data.substr(0, 200) : data.substr(at + head.size());
    }

    std::string Joined(std::size_t count) const
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += lines[i];
        return text;
    }

    testsupport::TempDir folder;
    const std::string path = folder / "big.bin";
    const std::string bytes = RandomBytes(kAttachmentBytes);
    const std::vector<std::string> lines = Base64Lines(bytes);
};

TEST_F(LineBatchingTest, WireAndEventsAreThoseOfALineByLineSendWithHandlersOrWithout)
{
    // Every line shown, each followed by its progress.
    std::vector<std::string> log;
    mail.OnMailInfo = [&](platform::component::TComponent*, SendMailInfo info, const std::string& text) {
        if (info == Info_Sending)
            log.push_back("> " + text);
        else if (info == Info_AttachmentProgress)
            log.push_back("progress " + text);
    };
    RunToData();
    const std::string shown = SendAndTakeMessage();

    mail.OnMailInfo = nullptr;
    mail.done = 0;
    RunToData();
    const std::string quiet = SendAndTakeMessage();

    const std::string expected = Joined(lines.size()) + "--" + kBoundary + "--\r\n\r\n.\r\n";
    EXPECT_TRUE(AfterPartHeader(shown) == expected) << "the wire differs with handlers";
    EXPECT_TRUE(AfterPartHeader(quiet) == expected) << "the wire differs without handlers";

    // Info_Sending carried exactly what went on the wire after DATA, a line at a time.
    const auto data = std::find(log.begin(), log.end(), "> DATA\r\n");
    const auto end = std::find(log.begin(), log.end(), "> .\r\n");
    ASSERT_TRUE(data != log.end() && end != log.end());
    std::string carried;
    for (auto it = data + 1; it != end + 1; ++it)
        if (it->rfind("> ", 0) == 0)
            carried += it->substr(2);
    EXPECT_TRUE(carried == shown) << "the events and the wire differ";

    // Each base64 line, then its progress: 57 bytes a line, the whole size after the last.
    std::vector<std::string> expectedLog;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expectedLog.push_back("> " + lines[i]);
        expectedLog.push_back("progress " + std::to_string(i + 1 < lines.size() ? (i + 1) * 57 : kAttachmentBytes));
    }
    const auto first = std::find(log.begin(), log.end(), "> " + lines.front());
    ASSERT_TRUE(first != log.end());
    const std::vector<std::string> partLog(first, first + std::min<std::ptrdiff_t>(log.end() - first,
                                                                                   static_cast<std::ptrdiff_t>(expectedLog.size())));
    EXPECT_TRUE(partLog == expectedLog) << "the attachment's events differ";
}

// Every event of a send as "code text", with the lines that differ from send to send (the date
// and the message's identity) left out.
class EventLog {
public:
    void Add(SendMailInfo info, const std::string& text)
    {
        if (text.rfind("Date: ", 0) != 0 && text.rfind("Message-ID: ", 0) != 0)
            entries.push_back(std::to_string(info) + " " + text);
    }
    std::vector<std::string> entries;
};

// A handler of runs hears the events that one of single events hears, in the same order, even
// when a message posted from each run makes the next line pump: the run is raised before the
// pump, which comes between a line's Info_Sending and its progress.
TEST_F(LineBatchingTest, RunsOfLineEventsAreTheEventsOfALineByLineSend)
{
    EventLog single;
    mail.OnMailInfo = [&](platform::component::TComponent*, SendMailInfo info, const std::string& text) { single.Add(info, text); };
    RunToData();
    const std::string singleWire = SendAndTakeMessage();

    EventLog runs;
    const std::string kPump = "pump";
    const msg::HWND window = msg::AllocateHWnd([&](msg::Message&) { runs.entries.push_back(kPump); });
    std::size_t runCount = 0;
    std::size_t splitRuns = 0;
    mail.OnMailInfo = [&](platform::component::TComponent*, SendMailInfo info, const std::string& text) { runs.Add(info, text); };
    mail.OnMailInfoLines = [&](platform::component::TComponent*, const EncodedLineEvents& run) {
        ++runCount;
        splitRuns += run.fromProgress ? 1 : 0;
        ForEachLineEvent(run, [&](SendMailInfo info, const std::string& text) { runs.Add(info, text); });
        msg::PostWindowMessage(window, msg::kUserMessage, 0, 0);
    };
    mail.done = 0;
    RunToData();
    const std::string runsWire = SendAndTakeMessage();
    msg::DeallocateHWnd(window);

    EXPECT_TRUE(AfterPartHeader(runsWire) == AfterPartHeader(singleWire)) << "the wire differs with runs";
    // Whole blocks of 40 lines, some of them split by a pump.
    EXPECT_GE(runCount, lines.size() / 40);
    EXPECT_GT(splitRuns, 0u);
    std::vector<std::string> withoutPumps;
    std::size_t pumps = 0;
    for (std::size_t i = 0; i < runs.entries.size(); ++i) {
        if (runs.entries[i] != kPump) {
            withoutPumps.push_back(runs.entries[i]);
            continue;
        }
        ++pumps;
        // One pump may deliver the messages of two runs.
        if (i > 0 && runs.entries[i - 1] == kPump)
            continue;
        std::size_t next = i + 1;
        while (next < runs.entries.size() && runs.entries[next] == kPump)
            ++next;
        ASSERT_TRUE(i > 0 && next < runs.entries.size());
        EXPECT_TRUE(runs.entries[i - 1].rfind("2 ", 0) == 0 && runs.entries[next].rfind("7 ", 0) == 0)
            << "a pump between \"" << runs.entries[i - 1] << "\" and \"" << runs.entries[next] << "\"";
    }
    EXPECT_GE(pumps, runCount);
    EXPECT_TRUE(withoutPumps == single.entries)
        << withoutPumps.size() << " events with runs, " << single.entries.size() << " one by one";
}

// A cancel from a run's handler sends the lines before the run's first Info_Sending and none
// of the run's own: in the first run, and after several pieces.
class LineBatchingRunCancelTest : public LineBatchingTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(LineBatchingRunCancelTest, SendsNoneOfTheRunsLines)
{
    const std::size_t cancelLine = GetParam();
    std::size_t firstOfRun = 0;
    bool cancelled = false;
    mail.OnMailInfo = nullptr;
    mail.OnMailInfoLines = [&](platform::component::TComponent*, const EncodedLineEvents& run) {
        // The run's first line is the one whose progress comes first when its Info_Sending
        // came in the run before.
        const auto line = static_cast<std::size_t>(run.progress / 57 - 1);
        const std::size_t first = line + (run.fromProgress ? 1 : 0);
        if (cancelled || cancelLine < first || cancelLine >= line + run.lines)
            return;
        firstOfRun = first;
        cancelled = true;
        mail.setAction(TMailAction::Cancel_SendMail);
    };
    RunToData();
    Reply("354 go\r\n");
    const std::string data = ClientData();
    EXPECT_TRUE(WaitForDone());
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(AfterPartHeader(data) == Joined(firstOfRun) + "<closed>")
        << "sent " << AfterPartHeader(data).size() << " bytes of the part, not " << Joined(firstOfRun).size();
}

INSTANTIATE_TEST_SUITE_P(Lines, LineBatchingRunCancelTest, testing::Values(10u, 8000u),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "Line" + std::to_string(info.param);
                         });

// Cancelled by the line's own Info_Sending handler, or by a message that it posts, which the
// pump before that line's bytes delivers: early in the first piece and after several.
struct CancelCase {
    std::size_t line;
    bool posted;
};

void PrintTo(const CancelCase& row, std::ostream* out)
{
    *out << "line " << row.line << (row.posted ? ", posted" : ", direct");
}

class LineBatchingCancelTest : public LineBatchingTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(LineBatchingCancelTest, SendsEveryLineBeforeTheCancelAndNothingAfter)
{
    const CancelCase row = GetParam();
    const msg::HWND canceller =
        msg::AllocateHWnd([&](msg::Message&) { mail.setAction(TMailAction::Cancel_SendMail); });
    mail.OnMailInfo = [&](platform::component::TComponent*, SendMailInfo info, const std::string& text) {
        if (info != Info_Sending || text != lines[row.line])
            return;
        if (row.posted)
            msg::PostWindowMessage(canceller, msg::kUserMessage, 0, 0);
        else
            mail.setAction(TMailAction::Cancel_SendMail);
    };
    RunToData();
    Reply("354 go\r\n");
    const std::string data = ClientData();
    EXPECT_TRUE(WaitForDone());
    msg::DeallocateHWnd(canceller);
    EXPECT_TRUE(AfterPartHeader(data) == Joined(row.line) + "<closed>")
        << "sent " << AfterPartHeader(data).size() << " bytes of the part, not " << Joined(row.line).size();
}

INSTANTIATE_TEST_SUITE_P(Lines, LineBatchingCancelTest,
                         testing::Values(CancelCase{10, false}, CancelCase{10, true}, CancelCase{8000, false},
                                         CancelCase{8000, true}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return "Line" + std::to_string(info.param.line) + (info.param.posted ? "Posted" : "Direct");
                         });

} // namespace
} // namespace mail
