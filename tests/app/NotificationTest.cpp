// "Reject!" with notification on: the notice mailed to the banned address, followed in the
// main window's caption, its failures shown in boxes. The SMTP server is scripted on port 25
// of 127.0.0.1, in this test program's own network namespace.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/options/OptionsDialog.h"
#include "mail/Inetmail/SendMail.h"
#include "platform/ui/SingleLineEdit.h"
#include "platform/winsock/Faults.h"
#include "platform/winsock/Resolver.h"
#include "platform/ui/ModalResult.h"
#include "tests/app/AppFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ScriptedSmtpServer.h"

#include <QPushButton>
#include <QTimer>
#include <gmock/gmock.h>

#include <cerrno>
#include <unistd.h>
#include <functional>
#include <map>

namespace {

namespace ws = platform::winsock;
using gorvane::Program;
using gorvane::TfrmMain;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;
using testsupport::ReadFile;
using testsupport::ScriptedSmtpServer;
using testsupport::SmtpScript;
using testsupport::WriteFile;

constexpr std::uint16_t kSmtpPort = 25;
const std::string kBanned = "banned@example.org";

// The captions as the user reads them, written out here so that a changed text is caught.
const std::string kAddingFilter = "Gorvane v1.0- Adding filter...";
const std::string kSendingMail = "Gorvane v1.0- Sending mail...";
const std::string kDone = "Gorvane v1.0- Done!";
const std::string kSendingMessage = "Sending Message... ";

class NotificationTest : public testsupport::AppFixture {
protected:
    NotificationTest() { WriteFile(PegasusFile(), ""); }
    ~NotificationTest() override
    {
        ws::SetFaults({});
        ws::SetResolver({});
    }

    // Starts the program with notification on and this SMTP server in the options.
    TfrmMain& Start(const std::string& server = "localhost", bool notify = true)
    {
        WriteStoredOptions(std::string("\"cbNotify_Checked\"=\"") + (notify ? "True" : "False") +
                           "\"\r\n\"edServer_Text\"=\"" + server +
                           "\"\r\n\"edName_Text\"=\"Me\"\r\n\"edRAddress_Text\"=\"me@example.org\"\r\n");
        program_ = AppFixture::Start();
        TfrmMain& main = *program_->MainWindow();
        QObject::connect(&main, &QWidget::windowTitleChanged,
                         [this](const QString& title) { captions_.push_back(title.toStdString()); });
        return main;
    }

    TfrmMain& Main() { return *program_->MainWindow(); }

    void Reject(const std::string& address)
    {
        Main().edEmail->setText(QString::fromStdString(address));
        Main().btnIgnore->click();
    }

    int DoneCaptions() const { return static_cast<int>(std::count(captions_.begin(), captions_.end(), kDone)); }
    bool WaitForDone(int count = 1)
    {
        return testsupport::RunUntil([&] { return DoneCaptions() >= count; });
    }

    std::vector<std::string> Percentages() const
    {
        std::vector<std::string> found;
        for (const std::string& caption : captions_)
            if (caption.starts_with(kSendingMessage))
                found.push_back(caption.substr(kSendingMessage.size()));
        return found;
    }

    // Changes the server in the main window's copy of the options, through the options dialog.
    void WriteStoredServer(const std::string& server)
    {
        gorvane::TfrmOptions& options = *program_->Options();
        QTimer::singleShot(0, &options, [&options, server] {
            options.edServer->setText(QString::fromStdString(server));
            options.btnOk->click();
        });
        Main().btnOptions->click();
        ASSERT_EQ(Main().Settings().SmtpServer, server);
    }

    std::string PegasusFile() const { return prefix_.InDriveC("PMAIL/mail/Winrules.pmq"); }
    std::size_t PegasusRules() const { return ReadFile(PegasusFile()).size() / 96; }

    std::vector<std::string> captions_;
    std::unique_ptr<Program> program_;
};

TEST_F(NotificationTest, CaptionsFollowASendToAServerGivenByName)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += std::string(98, 'm') + "\n"; // 5000 bytes once the lines end with CR LF
    WriteFile(NotificationFile(), text);
    ScriptedSmtpServer server(SmtpScript{.port = kSmtpPort});
    Start("localhost");
    Reject(kBanned);
    ASSERT_TRUE(WaitForDone());
    // A caption set twice in a row ("Connected to " after the look-up and after the connect)
    // shows once.
    EXPECT_THAT(captions_, ElementsAre(kAddingFilter, kSendingMail, "Resolving localhost",
                                       "Connected to 127.0.0.1", "To: " + kBanned, "Sending Message... 41%",
                                       "Sending Message... 82%", "Sending Message... 100%", "Message sent",
                                       "Disconnected", kDone));
    EXPECT_EQ(Main().BodyTotal, 5000);
    EXPECT_EQ(Main().BodySent, 5000);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_THAT(desktopNotices_,
                ElementsAre("Sender banned: " + kBanned + " is banned in Pegasus v2.54: the rule is in "
                            "C:\\PMAIL\\mail\\Winrules.pmq.",
                            "Notice sent: The notice to " + kBanned + " went out through localhost, port 25."));

    const std::string& transcript = server.Transcript();
    EXPECT_THAT(transcript, HasSubstr("MAIL FROM:<me@example.org>\r\n"));
    EXPECT_THAT(transcript, HasSubstr("RCPT TO:<" + kBanned + ">\r\n"));
    // The name is the address itself, which a phrase can hold only quoted.
    EXPECT_THAT(transcript, HasSubstr("\r\nTo: \"" + kBanned + "\" <" + kBanned + ">\r\n"));
    // Header values end where their text ends.
    EXPECT_THAT(transcript, HasSubstr("\r\nSubject: You have been ignored!\r\n"));
    EXPECT_THAT(transcript, HasSubstr("\r\nReply-To: nobody@example.org\r\n"));
    EXPECT_THAT(transcript, HasSubstr("\r\n" + std::string(98, 'm') + "\r\n"));
    EXPECT_EQ(PegasusRules(), 1u);
}

TEST_F(NotificationTest, AServerGivenByAddressNeedsNoLookUp)
{
    ScriptedSmtpServer server(SmtpScript{.port = kSmtpPort});
    Start("127.0.0.1");
    Reject(kBanned);
    ASSERT_TRUE(WaitForDone());
    ASSERT_GE(captions_.size(), 3u);
    EXPECT_EQ(captions_[1], kSendingMail);
    EXPECT_EQ(captions_[2], "Connected to 127.0.0.1");
    for (const std::string& caption : captions_)
        EXPECT_FALSE(caption.starts_with("Resolving")) << caption;
    EXPECT_EQ(captions_.back(), kDone);
}

TEST_F(NotificationTest, PercentagesFollowTheBodyInBlocks)
{
    struct Case {
        const char* name;
        int lines;
        int length; // characters before each line's CR LF
        std::vector<std::string> percentages;
    };
    const Case cases[] = {
        {"5000 bytes", 50, 98, {"41%", "82%", "100%"}},
        {"4096 bytes", 32, 126, {"50%", "100%"}},
        {"8 bytes", 1, 6, {"100%"}},
        {"an empty file", 0, 0, {}},
    };
    ScriptedSmtpServer server(SmtpScript{.port = kSmtpPort, .sessions{std::size(cases), SmtpScript::Opening::Greet}});
    Start("127.0.0.1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int i = 0; i < c.lines; ++i)
            text += std::string(static_cast<std::size_t>(c.length), 'x') + "\r\n";
        WriteFile(NotificationFile(), text);
        // The same sender again, so its ban goes first.
        WriteFile(PegasusFile(), "");
        captions_.clear();
        Reject(kBanned);
        ASSERT_TRUE(WaitForDone());
        EXPECT_THAT(Percentages(), ElementsAreArray(c.percentages));
        EXPECT_EQ(Main().SendMail1->MailText().size(), static_cast<std::size_t>(c.lines));
    }
}

struct ErrorBoxCase {
    int code;
    const char* caption; // nullptr: no box
};

// Every failure code the mail sender may raise, and codes beyond them.
const ErrorBoxCase kErrorBoxes[] = {
    {0, nullptr},
    {1, "Winsock Error"},
    {2, "Network Down Error"},
    {3, "Name Resolution Error"},
    {4, "Unexpected Error"},
    {5, "Unexpected Error"},
    {6, "Premature Disconnect Error"},
    {7, "Premature Disconnect Error"},
    {8, "Connect Timeout Error"},
    {9, "Out of Sockets Error"},
    {10, "Network Down Error"},
    {11, "Network Down Error"},
    {12, "Connection Rejected Error"},
    {13, "Unexpected Response Error"},
    {14, "Transaction Canceled"},
    {15, "Unexpected Error"},
    {16, "Name Resolution Error"},
    {17, "Premature Disconnect Error"},
    {18, "No Recipients Error"},
    {19, "Network Down Error"},
    {20, "TLS Not Offered Error"},
    {21, "TLS Error"},
    // 22, an untrusted certificate, asks first whether to trust it: a test of its own.
    {23, "Login Refused Error"},
    {24, "Login Not Offered Error"},
    {25, "Login Needs Encryption Error"},
    {26, nullptr},
    {1000, nullptr},
};

const std::map<std::string, std::string> kBoxTexts = {
    {"Winsock Error",
     "The winsock interface could not be initialized. Make sure that winsock is installed on your system."},
    {"Network Down Error", "The network is down. Make sure that you have established a connection to the network."},
    {"Name Resolution Error", "VelaMail could not find your SMTP mail server. Check that you are connected to your "
                              "service provider and that your setup information is correct."},
    {"Unexpected Error", "An unexpected error occured"},
    {"Premature Disconnect Error", "The connection was unexpectedly closed by the remote server"},
    {"Connect Timeout Error", "The connection attempt to the server timed out."},
    {"Out of Sockets Error", "The winsock is out of sockets. Close a winsock application before trying again."},
    {"Connection Rejected Error", "The mail server refused the connection. Make sure that you have entered the "
                                  "correct value in setup for your SMTP server."},
    {"Unexpected Response Error", "An unexpected response was received from the mail server. Make sure that you "
                                  "have entered the correct value in setup for your SMTP port."},
    {"Transaction Canceled", "The sending of mail was canceled."},
    {"No Recipients Error", "No recipients were specified for the message."},
    {"TLS Not Offered Error", "The mail server does not offer STARTTLS, so nothing was sent. Check the port and the "
                              "security in Options, Server...; someone between you and the server may also have "
                              "taken STARTTLS out of its reply."},
    // These show the sender's text after their own.
    {"TLS Error", "The encrypted connection to the mail server could not be made.\n\nwhat the sender says"},
    {"Login Refused Error", "The mail server refused your user name or password. Check them in Options, "
                            "Server...\n\nwhat the sender says"},
    {"Login Not Offered Error", "The mail server offers no way to log in that Gorvane knows (PLAIN or LOGIN), so "
                                "nothing was sent.\n\nwhat the sender says"},
    {"Login Needs Encryption Error", "Gorvane sends your user name and password only over an encrypted connection. "
                                     "Choose STARTTLS or TLS in Options, Server..."},
};

TEST_F(NotificationTest, EachFailureCodeShowsItsBoxAndLeavesTheCaption)
{
    TfrmMain& main = Start();
    for (const ErrorBoxCase& c : kErrorBoxes) {
        SCOPED_TRACE(c.code);
        boxes_.clear();
        const std::size_t captionsBefore = captions_.size();
        main.SendMail1->OnMailError(main.SendMail1.get(), static_cast<mail::SendMailError>(c.code), "what the sender says");
        EXPECT_EQ(captions_.size(), captionsBefore);
        if (!c.caption) {
            EXPECT_TRUE(boxes_.boxes().empty());
            continue;
        }
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        const platform::ui::MessageBoxRequest& box = boxes_.boxes()[0];
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, kBoxTexts.at(c.caption));
        EXPECT_EQ(box.icon, platform::ui::MessageIcon::Stop);
        EXPECT_EQ(box.owner, nullptr);
    }
}

// The failures that a server, the connection or the sockets library can really produce, each
// through a whole send: its box, and only after the box is closed the caption "Done!".
TEST_F(NotificationTest, AFailedSendShowsItsBoxThenEndsWithDone)
{
    using Opening = SmtpScript::Opening;
    struct Case {
        const char* name;
        int code;
        std::function<std::unique_ptr<ScriptedSmtpServer>()> arrange;
        std::string server = "127.0.0.1";
    };
    const auto serving = [](SmtpScript script) {
        return [script] {
            SmtpScript onPort25 = script;
            onPort25.port = kSmtpPort;
            return std::make_unique<ScriptedSmtpServer>(onPort25);
        };
    };
    const auto failing = [](ws::HostCall call, int error) {
        return [call, error] {
            ws::SetFaults([call, error](ws::HostCall made) { return made == call ? error : 0; });
            return std::unique_ptr<ScriptedSmtpServer>();
        };
    };
    const auto nothing = [] { return std::unique_ptr<ScriptedSmtpServer>(); };
    const Case cases[] = {
        {"nobody listens", 12, nothing},
        {"the server refuses the sender", 13, serving({.mailFromReply = "550 not from you"})},
        {"the server closes at once", 17, serving({.sessions = {Opening::Close}})},
        {"the server resets at once", 7, serving({.sessions = {Opening::Reset}})},
        {"the name is not found", 16,
         [] {
             ws::SetResolver([](const std::string&) { return ws::HostAnswer{ws::kWSAHOST_NOT_FOUND, {}, {}, {}}; });
             return std::unique_ptr<ScriptedSmtpServer>();
         },
         "mail.example.org"},
        {"the network is down", 2, failing(ws::HostCall::Connect, ENETDOWN)},
        {"access denied", 3, failing(ws::HostCall::Connect, EACCES)},
        {"an invalid argument", 4, failing(ws::HostCall::Connect, EINVAL)},
        {"the network dropped the connection", 5, failing(ws::HostCall::Connect, ENETRESET)},
        {"the connection was aborted", 6, failing(ws::HostCall::Connect, ECONNABORTED)},
        {"the connect timed out", 8, failing(ws::HostCall::Connect, ETIMEDOUT)},
        {"no descriptors left", 9, failing(ws::HostCall::Socket, EMFILE)},
        {"the network is unreachable", 10, failing(ws::HostCall::Connect, ENETUNREACH)},
        {"the address is not available", 11, failing(ws::HostCall::Connect, EADDRNOTAVAIL)},
        {"an error without a counterpart", 15, failing(ws::HostCall::Connect, EDOM)},
        {"the host is unreachable", 19, failing(ws::HostCall::Connect, EHOSTUNREACH)},
    };
    Start();
    std::vector<std::string> captionsWhileOpen;
    boxes_.whileOpen = [&] {
        // What a real box's nested loop would deliver meanwhile.
        testsupport::RunFor(std::chrono::milliseconds(50));
        captionsWhileOpen.push_back(captions_.empty() ? "" : captions_.back());
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        captionsWhileOpen.clear();
        const std::unique_ptr<ScriptedSmtpServer> server = c.arrange();
        WriteFile(PegasusFile(), "");
        Main().edEmail->setText(QString::fromStdString(kBanned));
        WriteStoredServer(c.server);
        Main().btnIgnore->click();
        ASSERT_TRUE(WaitForDone(++done));
        // The rule stays, whatever becomes of its notice.
        EXPECT_EQ(PegasusRules(), 1u);
        ws::SetFaults({});
        ws::SetResolver({});
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        const auto row = std::find_if(std::begin(kErrorBoxes), std::end(kErrorBoxes),
                                      [&](const ErrorBoxCase& box) { return box.code == c.code; });
        ASSERT_NE(row, std::end(kErrorBoxes));
        const std::string caption = row->caption;
        EXPECT_EQ(boxes_.boxes()[0].caption, caption);
        // The host and port of the notice, and that the rule was written all the same.
        EXPECT_EQ(boxes_.boxes()[0].text, kBoxTexts.at(caption) + "\n\nThe notice to banned@example.org through " +
                                              c.server + ", port 25, was not sent. The rule that bans "
                                              "banned@example.org was written all the same.");
        EXPECT_EQ(desktopNotices_.back(), "Notice not sent: The notice to banned@example.org through " + c.server +
                                              ", port 25, was not sent (" + caption + "). The rule was written.");
        EXPECT_THAT(captionsWhileOpen, Not(testing::Contains(kDone)));
        EXPECT_EQ(captions_.back(), kDone);
    }
}

TEST_F(NotificationTest, WithNotificationOffTheMailSenderIsLeftAlone)
{
    TfrmMain& main = Start("127.0.0.1", false);
    Reject(kBanned);
    EXPECT_THAT(captions_, ElementsAre(kAddingFilter, kDone));
    const mail::SendMail& sender = *main.SendMail1;
    EXPECT_FALSE(sender.Busy());
    EXPECT_EQ(sender.SMTP_Server(), "");
    EXPECT_EQ(sender.FROM_Name(), "");
    EXPECT_EQ(sender.FROM_Address(), "");
    EXPECT_EQ(sender.TO_Name(), "");
    EXPECT_EQ(sender.TO_Address(), "");
    EXPECT_TRUE(sender.MailText().empty());
    EXPECT_EQ(PegasusRules(), 1u);
}

TEST_F(NotificationTest, TheFixedSettingsOfTheMailSender)
{
    const mail::SendMail& sender = *Start().SendMail1;
    EXPECT_EQ(sender.Subject(), "You have been ignored!");
    EXPECT_EQ(sender.SMTP_Port(), 25);
    EXPECT_THAT(sender.Headers(), ElementsAre("Reply-To: nobody@example.org"));
    EXPECT_FALSE(sender.KeepConnectionOpen());
    EXPECT_EQ(sender.TimeoutConnect(), 0);
    EXPECT_EQ(sender.TimeoutArp(), 0);
    // RFC 5321's five minutes for a reply.
    EXPECT_EQ(sender.TimeoutReply(), 300);
    EXPECT_TRUE(sender.ListTo().empty());
    EXPECT_TRUE(sender.Listcc().empty());
    EXPECT_TRUE(sender.ListBcc().empty());
    EXPECT_TRUE(sender.Attachments().empty());
    EXPECT_FALSE(sender.OnFeedData);
}

TEST_F(NotificationTest, ANotificationFileRemovedAfterStartEndsRejectButKeepsTheRule)
{
    TfrmMain& main = Start("127.0.0.1");
    ASSERT_EQ(std::remove(NotificationFile().c_str()), 0);
    Reject(kBanned);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Gorvane v1.0");
    EXPECT_EQ(boxes_.boxes()[0].text, "Cannot open file " + NotificationFile() + ".");
    EXPECT_THAT(captions_, ElementsAre(kAddingFilter, kSendingMail));
    EXPECT_EQ(PegasusRules(), 1u);
    EXPECT_FALSE(main.SendMail1->Busy());
    EXPECT_EQ(main.SendMail1->TO_Address(), "");
}

TEST_F(NotificationTest, TwoQuickRejectsSendTwoNoticesEachToItsOwnAddress)
{
    ScriptedSmtpServer server(SmtpScript{.port = kSmtpPort, .sessions{2, SmtpScript::Opening::Greet}});
    TfrmMain& main = Start("127.0.0.1");
    WriteFile(NotificationFile(), "first notice\r\n");
    Reject("one@example.org");
    ASSERT_TRUE(main.SendMail1->Busy());
    // Edited before the second press: the second notice carries the new text.
    WriteFile(NotificationFile(), "second notice\r\n");
    Reject("two@example.org");
    EXPECT_EQ(main.HeldNotifications(), 1u);
    EXPECT_EQ(main.SendMail1->TO_Address(), "one@example.org");
    ASSERT_TRUE(WaitForDone(2));
    EXPECT_EQ(PegasusRules(), 2u);
    EXPECT_TRUE(boxes_.boxes().empty());

    const std::vector<std::string>& transcripts = server.Transcripts();
    ASSERT_EQ(transcripts.size(), 2u);
    EXPECT_THAT(transcripts[0], HasSubstr("RCPT TO:<one@example.org>\r\n"));
    EXPECT_THAT(transcripts[0], HasSubstr("\r\nfirst notice\r\n"));
    EXPECT_THAT(transcripts[0], Not(HasSubstr("two@example.org")));
    EXPECT_THAT(transcripts[1], HasSubstr("RCPT TO:<two@example.org>\r\n"));
    EXPECT_THAT(transcripts[1], HasSubstr("\r\nsecond notice\r\n"));
    EXPECT_THAT(transcripts[1], Not(HasSubstr("one@example.org")));
    // The held notice starts afresh once the first has ended.
    const auto firstDone = std::find(captions_.begin(), captions_.end(), kDone);
    ASSERT_NE(firstDone, captions_.end());
    EXPECT_EQ(*(firstDone + 1), kSendingMail);
}

TEST_F(NotificationTest, ASendThatMakesNoProgressIsCancelledAndTheNextNoticeGoesOn)
{
    // A server that says nothing, and one that begins its greeting and never ends it.
    using Opening = SmtpScript::Opening;
    for (const Opening stuck : {Opening::Silent, Opening::Trickle}) {
        SCOPED_TRACE(stuck == Opening::Silent ? "silent" : "trickling");
        boxes_.clear();
        captions_.clear();
        ScriptedSmtpServer server(SmtpScript{.port = kSmtpPort, .sessions = {stuck, Opening::Greet}});
        TfrmMain& main = program_ ? Main() : Start("127.0.0.1");
        main.SendMail1->setTimeoutReply(1);
        // The same senders again, so their bans go first.
        WriteFile(PegasusFile(), "");
        Reject("one@example.org");
        Reject("two@example.org");
        ASSERT_TRUE(WaitForDone(2));
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].caption, "Transaction Canceled");
        EXPECT_EQ(boxes_.boxes()[0].text, "The sending of mail was canceled.\n\nThe notice to one@example.org through "
                                          "127.0.0.1, port 25, was not sent. The rule that bans one@example.org was "
                                          "written all the same.");
        const std::vector<std::string>& transcripts = server.Transcripts();
        ASSERT_EQ(transcripts.size(), 2u);
        EXPECT_EQ(transcripts[0], "");
        EXPECT_THAT(transcripts[1], HasSubstr("RCPT TO:<two@example.org>\r\n"));
        EXPECT_EQ(captions_.back(), kDone);
    }
}

TEST_F(NotificationTest, ARefusedRecipientIsShownInTheCaptionAndNoMessageIsSent)
{
    ScriptedSmtpServer server(
        SmtpScript{.port = kSmtpPort, .recipientReplies = {"550 no such user here"}});
    Start("127.0.0.1");
    Reject(kBanned);
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(captions_, testing::Contains("Recipient " + kBanned + " Rejected!"));
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "No Recipients Error");
    EXPECT_THAT(server.Transcript(), Not(HasSubstr("DATA")));
    EXPECT_EQ(PegasusRules(), 1u);
}

TEST_F(NotificationTest, ABannedAddressThatIsNoMailboxGetsNoNoticeAndNamesNoOtherRecipient)
{
    // One session: a notice that connected for a refused address would take it.
    ScriptedSmtpServer server(SmtpScript{.port = kSmtpPort});
    Start("127.0.0.1");
    int done = 0;
    // Neither is an address: the rule, once the user wants it, catches every sender that
    // contains the text, and there is no one to send a notice to.
    boxes_.yesNoAnswer = platform::ui::mrYes;
    for (const std::string address : {"a@b.org> NOTIFY=SUCCESS ORCPT=rfc822;x", "a@b.org>,<c@d.org"}) {
        SCOPED_TRACE(address);
        boxes_.clear();
        Reject(address);
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, "A rule for \"" + address + "\" deletes every mail whose sender contains \"" +
                                              address + "\". Write it anyway?");
        EXPECT_EQ(Main().Caption(), "Gorvane v1.0- Done! Banned every sender whose address contains \"" + address + "\"");
    }
    boxes_.clear();
    Reject(kBanned);
    ASSERT_TRUE(WaitForDone(++done));
    EXPECT_TRUE(boxes_.boxes().empty());
    ASSERT_EQ(server.Transcripts().size(), 1u);
    const std::string& transcript = server.Transcript();
    EXPECT_THAT(transcript, HasSubstr("\r\nRCPT TO:<" + kBanned + ">\r\nDATA\r\n"));
    EXPECT_THAT(transcript, Not(HasSubstr("NOTIFY")));
    EXPECT_THAT(transcript, Not(HasSubstr("c@d.org")));
    // Each rule is written all the same: the ban does not depend on the notice.
    EXPECT_EQ(PegasusRules(), 3u);
}

TEST_F(NotificationTest, AServerThatAnswersQuitAndKeepsTheLineOpenDoesNotHoldTheNotice)
{
    // The main window gives up a send only after five minutes without progress; the notice
    // must end long before the watchdog of WaitForDone.
    ScriptedSmtpServer server(SmtpScript{.port = kSmtpPort, .holdAfterQuit = true});
    Start("127.0.0.1");
    Reject(kBanned);
    ASSERT_TRUE(WaitForDone());
    ASSERT_GE(captions_.size(), 3u);
    const std::vector<std::string> tail(captions_.end() - 3, captions_.end());
    EXPECT_THAT(tail, ElementsAre("Message sent", "Disconnected", kDone));
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_TRUE(server.Transcript().ends_with("\r\n.\r\nQUIT\r\n"));
}

TEST_F(NotificationTest, TheNoticeFileIsReadUpToALimitThatNoDeviceCanExhaust)
{
    // A notice file that is a link to an endless device: the rule stays, no mail goes out.
    TfrmMain& main = Start("127.0.0.1");
    ASSERT_EQ(std::remove(NotificationFile().c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", NotificationFile().c_str()), 0);
    Reject(kBanned);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text,
              "The file " + NotificationFile() + " is larger than 16 MB, too large for a notice.");
    EXPECT_EQ(PegasusRules(), 1u);
    EXPECT_FALSE(main.SendMail1->Busy());
}

} // namespace
