// The mailsend program itself, run as its own process against a scripted server on 127.0.0.1.
#include "tests/support/Loopback.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScriptedSmtpServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;
using testsupport::ScriptedSmtpServer;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess program;
    program.start(QString::fromStdString(path), list);
    ProgramRun run;
    if (!program.waitForStarted())
        return run;
    // A safety net only; a send here takes a fraction of a second.
    program.waitForFinished(120000);
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
        run.err = "mailsend did not end";
        return run;
    }
    run.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = program.readAllStandardOutput().toStdString();
    run.err = program.readAllStandardError().toStdString();
    return run;
}

ProgramRun RunMailsend(const std::vector<std::string>& arguments)
{
    return RunProgram(MAILSEND_PROGRAM, arguments);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Port(std::uint16_t port)
{
    return std::to_string(port);
}

class MailsendRunTest : public testing::Test {
protected:
    TempDir folder_;
};

TEST_F(MailsendRunTest, SendsAndPrintsEveryEventOnItsOwnLine)
{
    ScriptedSmtpServer server;
    WriteFile(folder_ / "body.txt", "Hello\r\nC:\\Mail\n");
    // A name in UTF-8 on disk, as the terminal gives it; larger than the output's buffer.
    const std::string attachment = folder_ / "Gr\xC3\xBC\xC3\x9F" "e.bin";
    WriteFile(attachment, std::string(70000, 'x'));

    ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from", "from@example.org",
                           "--to", "to@example.org", "--cc", "cc@example.org|C\xC3\xA9line", "--subject",
                           "K\xC3\xB6ln", "--body", folder_ / "body.txt", "--attach", attachment});
    const std::string& wire = server.Transcript();

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(lines.front(), "info 0 Info_Connected 127.0.0.1");
    EXPECT_EQ(lines.back(), "done");
    for (const char* line : {
             "info 1 Info_Reply 220 peer ready",
             "info 2 Info_Sending MAIL FROM:<from@example.org>\\r\\n",
             "info 9 Info_Recipient to@example.org",
             "info 9 Info_Recipient cc@example.org",
             "info 2 Info_Sending DATA\\r\\n",
             "info 10 Info_BodySize 16",
             "info 2 Info_Sending Hello\\r\\nC:\\\\Mail\\r\\n",
             "info 6 Info_AttachmentSize 70000",
             "info 7 Info_AttachmentProgress 70000",
             "info 4 Info_MailSent ",
         })
        EXPECT_TRUE(Contains(lines, line)) << line;
    EXPECT_TRUE(Contains(lines, "info 5 Info_AttachmentBegin " + attachment)) << run.out.substr(0, 2000);
    const std::regex shape("(info|error) [0-9]+ [A-Za-z_]+ [^\r]*|done");
    for (const std::string& line : lines)
        ASSERT_TRUE(std::regex_match(line, shape)) << line;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "done"), 1);

    // What reached the server: the texts in UTF-8, labelled so.
    EXPECT_NE(wire.find("RCPT TO:<cc@example.org>\r\n"), std::string::npos) << wire.substr(0, 2000);
    EXPECT_NE(wire.find("=?utf-8?B?S8O2bG4=?="), std::string::npos) << wire.substr(0, 2000);
    EXPECT_NE(wire.find("=?utf-8?Q?C=C3=A9line?="), std::string::npos) << wire.substr(0, 2000);
    EXPECT_NE(wire.find("\r\n.\r\nQUIT\r\n"), std::string::npos);
}

TEST_F(MailsendRunTest, QuietPrintsOnlyTheEnd)
{
    ScriptedSmtpServer server;
    ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from", "from@example.org",
                           "--to", "to@example.org", "--subject", "Hi", "--quiet"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "done\n");
    EXPECT_EQ(run.err, "");
    EXPECT_NE(server.Transcript().find("Subject: Hi"), std::string::npos);
    EXPECT_NE(server.Transcript().find("\r\n.\r\nQUIT\r\n"), std::string::npos);
}

TEST_F(MailsendRunTest, ErrorEventsStayOnStandardOutputAndWhatFailedIsSaidOnStandardError)
{
    testsupport::RefusingPort refusing;
    for (bool quiet : {false, true}) {
        std::vector<std::string> arguments = {"--server", "127.0.0.1", "--port", Port(refusing.Port()), "--to",
                                              "to@example.org"};
        if (quiet)
            arguments.push_back("--quiet");
        ProgramRun run = RunMailsend(arguments);
        EXPECT_EQ(run.status, 69) << quiet << run.err;
        EXPECT_EQ(run.err, "mailsend: 127.0.0.1:" + Port(refusing.Port()) + ": the connection was refused\n");
        EXPECT_TRUE(run.out.ends_with("error 12 Error_ConnectionRefused Connection Refused\ndone\n")) << run.out;
        if (quiet) {
            EXPECT_EQ(run.out, "error 12 Error_ConnectionRefused Connection Refused\ndone\n");
        }
    }

    ScriptedSmtpServer server("550 sender refused");
    ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from", "from@example.org",
                           "--to", "to@example.org"});
    EXPECT_EQ(run.status, 65) << run.err;
    EXPECT_EQ(run.err, "mailsend: 127.0.0.1:" + Port(server.Port()) +
                           ": the server refused the sender <from@example.org>: 550 sender refused\n");
    EXPECT_TRUE(run.out.ends_with("error 13 Error_UnexpectedResponse Unexpected response: 550 sender refused\n"
                                  "done\n"))
        << run.out;
    EXPECT_EQ(server.Transcript().find("DATA"), std::string::npos);
}

TEST_F(MailsendRunTest, EachWayASendFailsHasItsStatusAndALineThatNamesItWithTheServersReply)
{
    using Script = testsupport::SmtpScript;
    const struct {
        const char* what;
        Script script;
        int status;
        std::string error; // after "mailsend: 127.0.0.1:PORT: "
    } cases[] = {
        {"greeting refused", {.greeting = "554 5.3.2 no service here"}, 69,
         "the server refused the session: 554 5.3.2 no service here"},
        {"sender refused for now", {.mailFromReply = "451 4.3.0 try again later"}, 75,
         "the server refused the sender <from@example.org>: 451 4.3.0 try again later"},
        {"DATA refused", {.dataReply = "554 5.5.1 no valid recipients"}, 65,
         "the server refused DATA: 554 5.5.1 no valid recipients"},
        {"message refused", {.messageReply = "554 5.7.1 message looks like spam"}, 65,
         "the server refused the message: 554 5.7.1 message looks like spam"},
        {"message refused for now", {.messageReply = "452 4.3.1 insufficient system storage"}, 75,
         "the server refused the message: 452 4.3.1 insufficient system storage"},
        // Neither a yes nor a no: this is no SMTP server.
        {"a reply that is no SMTP reply", {.mailFromReply = "-ERR what?"}, 76,
         "unexpected reply from the server: -ERR what?"},
        {"a reply longer than any may be", {.mailFromReply = "250 " + std::string(5000, 'o')}, 76,
         "the server sent a line longer than any reply may be"},
        {"closed at once", {.sessions = {Script::Opening::Close}}, 75,
         "the server closed the connection before the message was sent"},
        {"reset at once", {.sessions = {Script::Opening::Reset}}, 75, "the server reset the connection"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        ScriptedSmtpServer server(row.script);
        const ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from",
                                            "from@example.org", "--to", "to@example.org", "--quiet"});
        EXPECT_EQ(run.status, row.status) << run.out << run.err;
        EXPECT_EQ(run.err, "mailsend: 127.0.0.1:" + Port(server.Port()) + ": " + row.error + "\n");
        // The event lines say as much as before.
        EXPECT_TRUE(run.out.starts_with("error ")) << run.out;
        EXPECT_TRUE(run.out.ends_with("\ndone\n")) << run.out;
    }
}

TEST_F(MailsendRunTest, AHostNameThatDoesNotResolveEndsWithStatus68)
{
    // The tests' network holds nothing but the loopback link: no name server answers.
    const ProgramRun run = RunMailsend({"--server", "no-such-host.invalid", "--to", "to@example.org", "--quiet"});
    EXPECT_EQ(run.status, 68) << run.out << run.err;
    EXPECT_EQ(run.err, "mailsend: no-such-host.invalid:25: no address was found for the host name\n");
    EXPECT_EQ(run.out, "error 16 Error_ResolveFailed Address resolution error\ndone\n");
}

TEST_F(MailsendRunTest, OutputThatCannotBeWrittenEndsWithStatus74)
{
    ScriptedSmtpServer server;
    QProcess program;
    program.setStandardOutputFile("/dev/full");
    program.start(MAILSEND_PROGRAM, {"--server", "127.0.0.1", "--port", QString::fromStdString(Port(server.Port())),
                                     "--from", "from@example.org", "--to", "to@example.org"});
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitCode(), 74);
    EXPECT_EQ(program.readAllStandardError().toStdString(), "mailsend: the output could not be written\n");
    // The mail went all the same.
    EXPECT_NE(server.Transcript().find("\r\n.\r\nQUIT\r\n"), std::string::npos);
}

TEST_F(MailsendRunTest, AMessageTakenEndsWithStatusZeroWhateverBecomesOfQuit)
{
    // A server that closes right after its reply to the message races our QUIT; so does one
    // that refuses QUIT. Neither is a failure of the send.
    const struct {
        const char* what;
        testsupport::SmtpScript script;
        int runs;
    } cases[] = {
        {"closed right after the reply to the message",
         {.sessions = std::vector(10, testsupport::SmtpScript::Opening::Greet), .closeAfterMessage = true}, 10},
        {"QUIT refused", {.quitReply = "502 not now"}, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        ScriptedSmtpServer server(row.script);
        for (int run = 0; run < row.runs; ++run) {
            ProgramRun result = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from",
                                             "from@example.org", "--to", "to@example.org", "--subject", "Hi"});
            EXPECT_EQ(result.status, 0) << "run " << run << "\n" << result.out << result.err;
            EXPECT_EQ(result.out.find("\nerror "), std::string::npos) << result.out;
            EXPECT_TRUE(Contains(Lines(result.out), "info 4 Info_MailSent ")) << result.out;
            EXPECT_TRUE(result.out.ends_with("done\n")) << result.out;
        }
    }
}

TEST_F(MailsendRunTest, AServerThatEndsItsRepliesWithABareLFIsAnsweredToTheEnd)
{
    ScriptedSmtpServer server(testsupport::SmtpScript{.lineEnd = "\n"});
    ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from", "from@example.org",
                                  "--to", "to@example.org", "--subject", "Hi", "--quiet"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "done\n");
    EXPECT_TRUE(server.Transcript().ends_with("\r\n.\r\nQUIT\r\n")) << server.Transcript();
}

TEST_F(MailsendRunTest, RefusedRecipientsArePrintedEvenWhenQuietAndNamedWithTheServersReply)
{
    const struct {
        const char* what;
        std::vector<std::string> replies; // to the RCPT TO lines in turn
        std::string quietOutput;
        bool data; // whether the message went out
        int status;
        std::vector<std::string> errors; // after "mailsend: 127.0.0.1:PORT: "
    } cases[] = {
        {"every recipient refused",
         {"550 5.1.1 <to@example.org>: no such user", "554 5.7.1 <cc@example.org>: relay denied"},
         "info 8 Info_RecipientRejected to@example.org\n"
         "info 8 Info_RecipientRejected cc@example.org\n"
         "error 18 Error_NoRecipients 554 5.7.1 <cc@example.org>: relay denied\n"
         "done\n",
         false, 67,
         {"the server refused the recipient <to@example.org>: 550 5.1.1 <to@example.org>: no such user",
          "the server refused the recipient <cc@example.org>: 554 5.7.1 <cc@example.org>: relay denied",
          "the server refused every recipient; nothing was sent"}},
        {"one of two refused",
         {"250 ok", "550 5.1.1 <cc@example.org>: no such user"},
         "info 8 Info_RecipientRejected cc@example.org\n"
         "done\n",
         true, 67, {"the server refused the recipient <cc@example.org>: 550 5.1.1 <cc@example.org>: no such user"}},
        // A refusal for now: the send may be tried again.
        {"one of two refused for now",
         {"450 4.2.1 <to@example.org>: mailbox busy", "250 ok"},
         "info 8 Info_RecipientRejected to@example.org\n"
         "done\n",
         true, 75, {"the server refused the recipient <to@example.org>: 450 4.2.1 <to@example.org>: mailbox busy"}},
        // One refused for good: a second try would not reach it, and would reach the other again.
        {"one refused for now, one for good",
         {"450 4.2.1 busy", "550 5.1.1 no such user"},
         "info 8 Info_RecipientRejected to@example.org\n"
         "info 8 Info_RecipientRejected cc@example.org\n"
         "error 18 Error_NoRecipients 550 5.1.1 no such user\n"
         "done\n",
         false, 67,
         {"the server refused the recipient <to@example.org>: 450 4.2.1 busy",
          "the server refused the recipient <cc@example.org>: 550 5.1.1 no such user",
          "the server refused every recipient; nothing was sent"}},
        // Each of its lines raises the event; the recipient is named once, with all of them.
        {"a refusal of three lines",
         {"250 ok", "550-5.1.1 <cc@example.org>: no such user\r\n550-5.1.1 see the list\r\n550 5.1.1 of users"},
         "info 8 Info_RecipientRejected cc@example.org\n"
         "info 8 Info_RecipientRejected cc@example.org\n"
         "info 8 Info_RecipientRejected cc@example.org\n"
         "done\n",
         true, 67,
         {"the server refused the recipient <cc@example.org>: 550 5.1.1 <cc@example.org>: no such user 5.1.1 see "
          "the list 5.1.1 of users"}},
    };
    for (const auto& row : cases) {
        for (const bool quiet : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.what << (quiet ? ", quiet" : ""));
            ScriptedSmtpServer server({.recipientReplies = row.replies});
            std::vector<std::string> arguments = {"--server", "127.0.0.1", "--port", Port(server.Port()), "--from",
                                                  "from@example.org", "--to", "to@example.org", "--cc",
                                                  "cc@example.org", "--subject", "Hi"};
            if (quiet)
                arguments.push_back("--quiet");
            ProgramRun run = RunMailsend(arguments);
            EXPECT_EQ(run.status, row.status) << run.out << run.err;
            std::string errors;
            for (const std::string& line : row.errors)
                errors += "mailsend: 127.0.0.1:" + Port(server.Port()) + ": " + line + "\n";
            EXPECT_EQ(run.err, errors);
            if (quiet) {
                EXPECT_EQ(run.out, row.quietOutput);
            } else {
                std::vector<std::string> expected = Lines(row.quietOutput);
                for (const std::string& line : expected)
                    EXPECT_TRUE(Contains(Lines(run.out), line)) << line << "\n" << run.out;
            }
            const std::string& wire = server.Transcript();
            EXPECT_EQ(wire.find("DATA\r\n") != std::string::npos, row.data) << wire;
            EXPECT_TRUE(wire.ends_with("QUIT\r\n")) << wire;
        }
    }
}

TEST_F(MailsendRunTest, HeloNamesAFullyQualifiedHostAndOtherwiseTheLocalAddress)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "naming the host needs a namespace of its own, which needs root";
    const struct {
        const char* hostName;
        const char* helo;
    } cases[] = {
        {"mail.example.test", "HELO mail.example.test\r\n"},
        {"plainhost", "HELO [127.0.0.1]\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.hostName);
        ScriptedSmtpServer server;
        // The host name is set in a namespace of mailsend's own, so the machine's stays.
        ProgramRun run = RunProgram("/usr/bin/unshare",
                                    {"--uts", "--", "/bin/sh", "-c", "hostname \"$0\" && exec \"$@\"", row.hostName,
                                     MAILSEND_PROGRAM, "--server", "127.0.0.1", "--port", Port(server.Port()),
                                     "--from", "from@example.org", "--to", "to@example.org", "--quiet"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(server.Transcript().starts_with(row.helo)) << server.Transcript().substr(0, 200);
    }
}

TEST_F(MailsendRunTest, BadArgumentsEndWithStatus64AndUsage)
{
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{}, "mailsend: --server is required\n"},
        {{"--server"}, "mailsend: --server needs a value\n"},
        {{"--server", "127.0.0.1", "--bogus"}, "mailsend: unknown option --bogus\n"},
        {{"--server", "127.0.0.1", "--port", "0"}, "mailsend: --port needs a number from 1 to 65535, not \"0\"\n"},
        {{"--server", "127.0.0.1", "--timeout-connect", "-1"},
         "mailsend: --timeout-connect needs a whole number of seconds, 0 or more, not \"-1\"\n"},
        {{"--server", "127.0.0.1"}, "mailsend: no recipient given: use --to, --list-to, --cc or --bcc\n"},
        // A ready message goes as it stands: nothing of the options' layout may go with it.
        {{"--server", "127.0.0.1", "--message", "m.eml", "--subject", "Hi"},
         "mailsend: --subject cannot be given with --message or -t, which send a message as it stands\n"},
        {{"--server", "127.0.0.1", "--attach", "a.pdf", "-t"},
         "mailsend: --attach cannot be given with --message or -t, which send a message as it stands\n"},
        {{"--server", "127.0.0.1", "-t", "--body=-"},
         "mailsend: --body cannot be given with --message or -t, which send a message as it stands\n"},
        {{"--server", "127.0.0.1", "-f", "not a mailbox"},
         "mailsend: -f needs a mailbox such as name@example.org, not \"not a mailbox\"\n"},
        // What an argument holds stays on the message's one line.
        {{"--server", "127.0.0.1", "--bo\ngus\\\r"}, "mailsend: unknown option --bo\\ngus\\\\\\r\n"},
        {{"--server", "127.0.0.1", "x\ny"}, "mailsend: unexpected argument x\\ny\n"},
        {{"--server", "127.0.0.1", "--port", "1\n2"},
         "mailsend: --port needs a number from 1 to 65535, not \"1\\n2\"\n"},
        {{"--server", "127.0.0.1", "--timeout-dialogue", "five"},
         "mailsend: --timeout-dialogue needs a whole number of seconds, 0 or more, not \"five\"\n"},
    };
    for (const auto& row : cases) {
        ProgramRun run = RunMailsend(row.arguments);
        EXPECT_EQ(run.status, 64) << row.message;
        EXPECT_EQ(run.out, "") << row.message;
        EXPECT_TRUE(run.err.starts_with(row.message)) << run.err;
        EXPECT_NE(run.err.find("\nusage: mailsend --server HOST"), std::string::npos) << run.err;
    }
}

TEST_F(MailsendRunTest, ABodyFileThatCannotBeReadEndsTheRunBeforeAnyConnectionWithoutUsage)
{
    testsupport::RefusingPort server;
    const struct {
        std::string path;
        int status;
        std::string message;
    } cases[] = {
        {folder_ / "K\xC3\xB6ln.txt", 66,
         "mailsend: cannot read the body file \"" + folder_ / "K\xC3\xB6ln.txt" + "\" (Windows error 2)\n"},
        {folder_.path(), 66, "mailsend: cannot read the body file \"" + folder_.path() + "\" (Windows error 5)\n"},
        // An endless device is read no further than any message text could reach.
        {"/dev/zero", 65, "mailsend: the body file \"/dev/zero\" is larger than 16 MB, too large for a message text\n"},
    };
    for (const auto& row : cases) {
        ProgramRun run = RunMailsend(
            {"--server", "127.0.0.1", "--port", Port(server.Port()), "--to", "to@example.org", "--body", row.path});
        EXPECT_EQ(run.status, row.status) << row.message;
        EXPECT_EQ(run.err, row.message);
        // A refused connect would have printed its error event.
        EXPECT_EQ(run.out, "") << row.message;
    }
}

TEST_F(MailsendRunTest, APasswordFileThatIsNoPrivateSmallFileOfTextIsRefusedBeforeAnyConnection)
{
    const auto privateFile = [this](const std::string& name, const std::string& content, mode_t mode) {
        const std::string path = folder_ / name;
        WriteFile(path, content);
        ::chmod(path.c_str(), mode);
        return path;
    };
    // No writer ever opens it: a program that waited for one would never end.
    const std::string fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = privateFile("large", std::string(50 * 1024 * 1024, 'p'), 0600);
    const std::string zero = privateFile("zero", std::string("pa\0ss\n", 6), 0600);
    const std::string empty = privateFile("empty", "", 0600);
    const std::string emptyLine = privateFile("empty-line", "\r\nsecret\r\n", 0600);
    const std::string group = privateFile("group", "secret\n", 0640);
    const std::string others = privateFile("others", "secret\n", 0604);
    const std::string missing = folder_ / "missing";
    // Open to others, it is a matter of permission; otherwise an input that cannot be used.
    const struct {
        std::string path;
        int status;
        std::string message;
    } cases[] = {
        {"/dev/zero", 66, "mailsend: the password file \"/dev/zero\" is not a regular file\n"},
        {fifo, 66, "mailsend: the password file \"" + fifo + "\" is not a regular file\n"},
        {folder_.path(), 66, "mailsend: the password file \"" + folder_.path() + "\" is not a regular file\n"},
        {large, 66, "mailsend: the password file \"" + large + "\" is larger than 4 KiB, too large for a password\n"},
        {zero, 66, "mailsend: the password file \"" + zero + "\" holds a zero byte, which no password can hold\n"},
        {empty, 66, "mailsend: the password file \"" + empty + "\" has no password on its first line\n"},
        {emptyLine, 66, "mailsend: the password file \"" + emptyLine + "\" has no password on its first line\n"},
        {group, 77,
         "mailsend: the password file \"" + group + "\" is open to others than its owner: run chmod 600 \"" + group +
             "\"\n"},
        {others, 77,
         "mailsend: the password file \"" + others + "\" is open to others than its owner: run chmod 600 \"" +
             others + "\"\n"},
        {missing, 66, "mailsend: the password file \"" + missing + "\" does not exist\n"},
    };
    // A connect to this port is refused, and a refused connect is an event of its own: a run
    // that prints none never tried.
    testsupport::RefusingPort server;
    for (const auto& row : cases) {
        // RunProgram's wait is the watchdog: a run that blocks fails instead of hanging.
        const ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from",
                                            "from@example.org", "--to", "to@example.org", "--security", "starttls",
                                            "--user", "joerg", "--password-file", row.path});
        EXPECT_EQ(run.status, row.status) << row.path << "\n" << run.err;
        EXPECT_EQ(run.err, row.message);
        EXPECT_EQ(run.out, "") << row.path;
    }
}

TEST_F(MailsendRunTest, APrivatePasswordFileIsTaken)
{
    // Taken, the send goes on to the point where this server, which has no TLS, ends it.
    const std::string path = folder_ / "password";
    WriteFile(path, "secret\r\nnot the password\n");
    ::chmod(path.c_str(), 0600);
    ScriptedSmtpServer server;
    const ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from",
                                        "from@example.org", "--to", "to@example.org", "--user", "joerg",
                                        "--password-file", path});
    // Asked for a login over plain text, the command line is what must change.
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.err, "mailsend: 127.0.0.1:" + Port(server.Port()) +
                           ": a password is sent only over an encrypted connection: give --security starttls or "
                           "--security tls\n");
    EXPECT_TRUE(Contains(Lines(run.out), "error 25 Error_LoginNeedsEncryption The user name and password are sent only "
                                         "over an encrypted connection"))
        << run.out;
    EXPECT_EQ(server.Transcript().find("AUTH"), std::string::npos);
}

TEST_F(MailsendRunTest, AnAddressThatIsNoMailboxIsRefusedBeforeAnyConnection)
{
    // One session: a run that connected for a refused address would take it.
    ScriptedSmtpServer server;
    const std::string port = Port(server.Port());
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--to", "a@b.org> NOTIFY=SUCCESS ORCPT=rfc822;x"},
         "mailsend: --to needs a mailbox such as name@example.org, not \"a@b.org> NOTIFY=SUCCESS ORCPT=rfc822;x\"\n"},
        {{"--to", "to@example.org", "--list-to", "a@b.org>,<c@d.org"},
         "mailsend: --list-to needs a mailbox such as name@example.org, optionally followed by \"|\" and a name, not "
         "\"a@b.org>,<c@d.org\"\n"},
        {{"--from", "me@example.org>\r\nRCPT TO:<x@example.org", "--to", "to@example.org"},
         "mailsend: --from needs a mailbox such as name@example.org, not \"me@example.org>\\r\\nRCPT "
         "TO:<x@example.org\"\n"},
        {{"--to", "to@example.org", "--cc", "c c@example.org|C"},
         "mailsend: --cc needs a mailbox such as name@example.org, optionally followed by \"|\" and a name, not "
         "\"c c@example.org|C\"\n"},
        {{"--to", "to@example.org", "--bcc", std::string(65, 'b') + "@example.org"},
         "mailsend: --bcc needs a mailbox such as name@example.org, optionally followed by \"|\" and a name, not \"" +
             std::string(65, 'b') + "@example.org\"\n"},
    };
    for (const auto& row : cases) {
        std::vector<std::string> arguments = {"--server", "127.0.0.1", "--port", port};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        ProgramRun run = RunMailsend(arguments);
        EXPECT_EQ(run.status, 64) << row.message;
        EXPECT_EQ(run.out, "") << row.message;
        EXPECT_TRUE(run.err.starts_with(row.message)) << run.err;
    }
    ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", port, "--from", "from@example.org", "--to",
                                  "to@example.org", "--quiet"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(server.Transcripts().size(), 1u);
    EXPECT_NE(server.Transcript().find("MAIL FROM:<from@example.org>\r\nRCPT TO:<to@example.org>\r\nDATA\r\n"),
              std::string::npos)
        << server.Transcript();
}

TEST_F(MailsendRunTest, AServerThatAnswersQuitAndKeepsTheLineOpenDoesNotHoldTheRun)
{
    // The dialogue's guard stays at its five minutes; the run must not come near it, nor the
    // two minutes that RunProgram waits.
    ScriptedSmtpServer server(testsupport::SmtpScript{.holdAfterQuit = true});
    ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from", "from@example.org",
                                  "--to", "to@example.org", "--subject", "Hi"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.ends_with("info 4 Info_MailSent \ninfo 2 Info_Sending QUIT\\r\\n\ninfo 1 Info_Reply 221 bye\n"
                                  "info 3 Info_Disconnected \ndone\n"))
        << run.out.substr(run.out.size() > 300 ? run.out.size() - 300 : 0);
    EXPECT_TRUE(server.Transcript().ends_with("\r\n.\r\nQUIT\r\n"));
}

TEST_F(MailsendRunTest, AReadyMessageWithEightBitTextGoesOnlyToAServerThatOffersToTakeIt)
{
    const std::string plain = "From: a@example.org\nTo: b@example.org\nSubject: plain\n\n.\nplain\n";
    const std::string body = "From: a@example.org\nTo: b@example.org\nSubject: plain\n\nGr\xC3\xBC\xC3\x9F" "e\n";
    const std::string header = "From: J\xC3\xBCrgen <a@example.org>\nTo: b@example.org\n\nGr\xC3\xBC\xC3\x9F" "e\n";
    const struct {
        const char* what;
        std::string message;
        std::vector<std::string> extensions;
        std::string mailFrom; // the line sent, or empty when the send ends before it
        std::string error;
    } cases[] = {
        {"7-bit text: the plain dialogue", plain, {}, "HELO ", ""},
        {"8-bit text", body, {"8BITMIME"}, "MAIL FROM:<a@example.org> BODY=8BITMIME\r\n", ""},
        {"a header in UTF-8", header, {"8BITMIME", "SMTPUTF8"}, "MAIL FROM:<a@example.org> BODY=8BITMIME SMTPUTF8\r\n",
         ""},
        {"8-bit text, no 8BITMIME", body, {"SIZE 1000000"}, "",
         "error 26 Error_MessageUnsendable The server does not offer 8BITMIME, which the message's 8-bit text needs"},
        {"a header in UTF-8, no SMTPUTF8", header, {"8BITMIME"}, "",
         "error 26 Error_MessageUnsendable The server does not offer SMTPUTF8, which the message's header in UTF-8 "
         "needs"},
        {"8-bit text, a server that knows no EHLO", body, {}, "",
         "error 26 Error_MessageUnsendable The server does not offer 8BITMIME, which the message's 8-bit text needs"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        WriteFile(folder_ / "message.eml", row.message);
        ScriptedSmtpServer server(testsupport::SmtpScript{.extensions = row.extensions});
        const ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--message",
                                            folder_ / "message.eml", "-t", "--quiet"});
        const std::string& wire = server.Transcript();
        if (row.error.empty()) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_NE(wire.find(row.mailFrom), std::string::npos) << wire;
            // The lone full stop of the text is doubled on the wire.
            if (row.message == plain) {
                EXPECT_NE(wire.find("\r\n\r\n..\r\nplain\r\n"), std::string::npos) << wire;
            }
            EXPECT_TRUE(wire.ends_with("\r\n.\r\nQUIT\r\n")) << wire;
        } else {
            EXPECT_EQ(run.status, 65) << run.out << run.err;
            EXPECT_TRUE(Contains(Lines(run.out), row.error)) << run.out;
            EXPECT_TRUE(run.err.starts_with("mailsend: 127.0.0.1:" + Port(server.Port()) +
                                            ": the message cannot be sent to this server: The server does not offer "))
                << run.err;
            EXPECT_EQ(wire.find("MAIL FROM"), std::string::npos) << wire;
            EXPECT_EQ(wire.find("DATA"), std::string::npos) << wire;
        }
    }
}

TEST_F(MailsendRunTest, AServerThatNeverEndsItsGreetingIsGivenUpAfterTheDialogueTimeout)
{
    ScriptedSmtpServer server(testsupport::SmtpScript{.sessions = {testsupport::SmtpScript::Opening::Trickle}});
    ProgramRun run = RunMailsend({"--server", "127.0.0.1", "--port", Port(server.Port()), "--from", "from@example.org",
                                  "--to", "to@example.org", "--timeout-dialogue", "1", "--quiet"});
    EXPECT_EQ(run.status, 75) << run.out;
    EXPECT_EQ(run.err, "mailsend: 127.0.0.1:" + Port(server.Port()) + ": the server did not answer within 1 s\n");
    EXPECT_TRUE(Contains(Lines(run.out), "error 14 Error_Cancelled No reply from the server within 1 s")) << run.out;
    EXPECT_TRUE(Contains(Lines(run.out), "done"));
}

TEST_F(MailsendRunTest, ProgressIsShownOnATerminalOnly)
{
    WriteFile(folder_ / "body.txt", "Hello\n");
    const std::string attachment = folder_ / "big.bin";
    WriteFile(attachment, std::string(1'000'000, 'x'));
    const auto send = [&](std::vector<std::string> before, std::vector<std::string> after) {
        ScriptedSmtpServer server;
        std::vector<std::string> arguments = std::move(before);
        arguments.insert(arguments.end(), {MAILSEND_PROGRAM, "--server", "127.0.0.1", "--port", Port(server.Port()),
                                           "--from", "from@example.org", "--to", "to@example.org", "--body",
                                           folder_ / "body.txt", "--attach", attachment});
        arguments.insert(arguments.end(), after.begin(), after.end());
        const std::string program = arguments.front();
        arguments.erase(arguments.begin());
        ProgramRun run = RunProgram(program, arguments);
        EXPECT_NE(server.Transcript().find("\r\n.\r\nQUIT\r\n"), std::string::npos);
        return run;
    };
    const std::string onTerminal = std::string(MAILSEND_TEST_SCRIPTS) + "/stderr_on_terminal.py";

    // Rewritten in place, the message text's and then the attachment's, and ended at the end.
    ProgramRun shown = send({"/usr/bin/python3", onTerminal}, {});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(shown.out.starts_with("\rmessage text: ")) << shown.out;
    const std::regex last(R"(\rbig\.bin: 100% 1\.0 MB of 1\.0 MB(, [0-9.]+ [kMG]?B/s)?\x1b\[K\r\n$)");
    EXPECT_TRUE(std::regex_search(shown.out, last)) << shown.out;
    EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), 1) << shown.out;

    // Quiet, or with the events on the same terminal, or on a pipe as RunProgram gives it:
    // nothing of it.
    ProgramRun quiet = send({"/usr/bin/python3", onTerminal}, {"--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    ProgramRun both = send({"/usr/bin/python3", onTerminal, "--stdout-too"}, {});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out.find("big.bin: "), std::string::npos) << both.out.substr(0, 300);
    EXPECT_EQ(both.out.find("\x1b[K"), std::string::npos);
    ProgramRun piped = send({}, {"--quiet"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    piped = send({}, {});
    EXPECT_EQ(piped.err, "");
}

TEST_F(MailsendRunTest, HelpPrintsTheUsageAndVersionTheVersion)
{
    ProgramRun run = RunMailsend({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("usage: mailsend --server HOST")) << run.out;
    EXPECT_EQ(run.err, "");

    run = RunMailsend({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "mailsend 1.0\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
