// mailsend as scripts call it: the text or a whole message on standard input or in a file, the
// recipients taken from the message with -t, and attachments checked before anything is sent.
// What it sends is taken by a real SMTP server (aiosmtpd) and read by Python's email package.
#include "tests/e2e/MailPeers.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using e2e::Bytes;
using e2e::Finished;
using e2e::Mailboxes;
using e2e::RunWithInput;
using e2e::Strings;
using testsupport::PathExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Takes a copy, so the caller's list keeps its order. Message sorts the envelope's recipients with
// it, which means that the lists in the tests have to be written in byte order: "hidden2@" comes
// before "hidden@", because '2' is less than '@'.
std::vector<std::string> Sorted(std::vector<std::string> items)
{
    std::sort(items.begin(), items.end());
    return items;
}

// Gives each test a folder and a mail server of its own. Mailsend runs the program against that
// server, and Message then reads what the server stored under store_, so a test can compare the
// command line with what arrived.
class MailsendInputTest : public testing::Test {
protected:
    // The store has to exist before the server is started on it. Start returns an error text that
    // is empty on success; a fatal failure here keeps the test's body from running without a
    // server.
    void SetUp() override
    {
        std::filesystem::create_directories(store_);
        ASSERT_EQ(sink_.Start(store_), "");
    }

    // Puts the server's address and port before the test's own arguments. The run gets folder_ as
    // its last argument, so tests can name files relative to it, such as "message.eml", and the
    // expected error texts can quote these short names.
    Finished Mailsend(const std::vector<std::string>& arguments, const std::string& input = {})
    {
        std::vector<std::string> all = {"--server", "127.0.0.1", "--port", std::to_string(sink_.Port())};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunWithInput(MAILSEND_PROGRAM, all, input, folder_.path());
    }

    // The n-th message the server kept, as Python's email reads it, and its envelope.
    struct Kept {
        // The message's bytes as the server stored them. Empty means that no n-th message was
        // kept, which the tests check before they look at the rest.
        std::string raw;
        QJsonObject message;
        std::string from;
        std::vector<std::string> recipients;
    };
    // Counts from 1, in the order the server took the messages. The envelope comes from the .json
    // file and the message from the .eml file next to it. When the .json file is missing, all
    // fields stay empty and no failure is recorded here, so the caller has to check raw.
    Kept Message(int n)
    {
        Kept kept;
        const std::string stem = store_ + "/message-" + std::to_string(n);
        if (!PathExists(stem + ".json"))
            return kept;
        kept.raw = ReadFile(stem + ".eml");
        const QJsonObject envelope = QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(stem + ".json"))).object();
        kept.from = envelope["mail_from"].toString().toStdString();
        kept.recipients = Sorted(Strings(envelope["rcpt_tos"]));
        std::string error;
        kept.message = e2e::ParseMessage(stem + ".eml", error);
        // A fatal assertion needs a function that returns void, so a parse failure is only
        // recorded here and the test goes on with what was read.
        EXPECT_EQ(error, "");
        return kept;
    }

    // The order of these members matters: store_ is built from folder_, and the server, declared
    // last, is destroyed first, while its folder still exists.
    testsupport::TempDir folder_;
    const std::string store_ = folder_ / "store";
    e2e::SmtpSink sink_;
};

TEST_F(MailsendInputTest, TextAndWholeMessagesFromStandardInputAndFilesArriveAsGiven)
{
    // The lone full stop and the line that begins with two of them are the ones SMTP's
    // dot-stuffing changes on the wire. They have to come back as they were: one full stop, and
    // two.
    const std::string text = "First line\n.\n..two dots\nlast\n";
    // As Python's email gives a text part's lines, whatever their line ends on the wire.
    const std::string decoded = text;
    // A message as a script writes it: LF line ends, no Date, no Message-ID, a folded Bcc.
    const std::string message = "From: Script <script@example.org>\n"
                                "To: Anna <anna@example.org>, team: bo@example.org, \"Doe, Jo\" <jo@example.org>;\n"
                                "Cc: cc@example.org (the copy)\n"
                                "Bcc: hidden@example.org,\n"
                                "  hidden2@example.org\n"
                                "Subject: Report\n"
                                "\n" + text;
    // The same message serves as a file and, in other rows, as standard input, so both ways in are
    // held to the same result.
    WriteFile(folder_ / "message.eml", message);
    // A message of a mail program's, with CR LF, its own stamps, a Sender, and 8-bit UTF-8 text.
    const std::string stamped = "From: Anna <anna@example.org>, Bo <bo@example.org>\r\n"
                                "Sender: list@example.org\r\n"
                                "To: cc@example.org\r\n"
                                "Date: Tue, 1 Oct 2024 10:00:00 +0200\r\n"
                                "Message-ID: <given.1@example.org>\r\n"
                                "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: text/plain; charset=utf-8\r\n"
                                "Content-Transfer-Encoding: 8bit\r\n"
                                "\r\n"
                                "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\r\n.\r\n";
    // This one has a Date, a Message-ID and a Sender already, so it shows that mailsend keeps what
    // is there instead of adding its own.
    WriteFile(folder_ / "stamped.eml", stamped);

    // The order of the rows counts: after the loop the test reads messages 3 and 6 by number,
    // which are the first --message row and the last row. A new row belongs at the end, or those
    // numbers have to change with it.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        std::string from;
        std::vector<std::string> recipients;
        std::string subject;
        std::string body;
        std::string messageId; // empty: one that mailsend made
        bool laidOut = false;   // a message that mailsend lays out, whose text it ends with an empty line
    } cases[] = {
        {"--body -",
         {"--from", "me@example.org", "--to", "you@example.org", "--subject", "Piped", "--body", "-"},
         text, "me@example.org", {"you@example.org"}, "Piped", decoded, "", true},
        {"--body /dev/stdin",
         {"--from", "me@example.org", "--to", "you@example.org", "--subject", "Piped", "--body", "/dev/stdin"},
         text, "me@example.org", {"you@example.org"}, "Piped", decoded, "", true},
        {"--message FILE: the From field's address sends it, the command line names the recipients",
         {"--message", "message.eml", "--to", "you@example.org"},
         "", "script@example.org", {"you@example.org"}, "Report", decoded, ""},
        {"--message - with -f, the envelope's sender",
         {"--message", "-", "-f", "bounces@example.org", "you@example.org"},
         message, "bounces@example.org", {"you@example.org"}, "Report", decoded, ""},
        {"-t: the fields' recipients and the command line's, each once",
         {"-t", "-i", "extra@example.org", "anna@EXAMPLE.org", "--cc", "jo@EXAMPLE.org"},
         message, "script@example.org",
         {"anna@EXAMPLE.org", "bo@example.org", "cc@example.org", "extra@example.org", "hidden2@example.org",
          "hidden@example.org", "jo@EXAMPLE.org"},
         "Report", decoded, ""},
        {"-t with --message: the Sender sends, the stamps and the 8-bit text stay",
         {"-t", "--message", "stamped.eml"},
         "", "list@example.org", {"cc@example.org"}, "Gr\xC3\xBC\xC3\x9F" "e",
         "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n.\n", "<given.1@example.org>"},
    };
    // Goes on over all rows, because one server takes all the messages and numbers them through.
    // Each row has to deliver exactly one message for the next row to find its own.
    int kept = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const Finished run = Mailsend(row.arguments, row.input);
        // Fatal, since a run that delivered nothing would shift the numbers, and each later row
        // would be compared with the wrong message.
        ASSERT_EQ(run.status, 0) << run.err << run.out.substr(0, 3000);
        EXPECT_EQ(run.err, "");
        const Kept got = Message(++kept);
        // Without this check a missing message would show up as a long list of wrong fields
        // instead of its real cause.
        ASSERT_FALSE(got.raw.empty()) << "the server kept no message";
        EXPECT_EQ(got.from, row.from);
        // Both sides are in byte order. In the -t row, anna and jo stand in the message as
        // @example.org and on the command line as @EXAMPLE.org; one of each remains, in the
        // command line's spelling, so domains are compared without regard to case.
        EXPECT_EQ(got.recipients, row.recipients);
        // The defects are what Python's parser found wrong with the message's form; the list has
        // to be empty for messages mailsend lays out and for ready ones alike.
        EXPECT_EQ(Strings(got.message["defects"]), std::vector<std::string>{}) << got.raw;
        EXPECT_EQ(got.message["subject"].toString().trimmed().toStdString(), row.subject) << got.raw;
        // A laid-out message has one more line end than its input: "last\n" arrives as "last\n\n".
        // A ready message's text arrives with nothing added.
        EXPECT_EQ(Bytes(got.message["body_hex"]), row.laidOut ? row.body + "\n" : row.body) << got.raw;
        // Also holds for the messages written without a Date, so mailsend must have added one that
        // can be parsed.
        EXPECT_TRUE(got.message["date_parses"].toBool()) << got.raw;
        const std::string id = got.message["message_id"].toString().toStdString();
        // A made Message-ID differs from run to run, so only its form is checked: angle brackets
        // around something with an @. A given one has to come through unchanged.
        if (row.messageId.empty())
            EXPECT_TRUE(id.starts_with("<") && id.ends_with(">") && id.find('@') != std::string::npos) << id;
        else
            EXPECT_EQ(id, row.messageId);
        // Blind copies are told to the server and to no reader; each line ends in CR LF.
        EXPECT_EQ(got.message["bcc_headers"].toInt(), 0);
        // Searching for "hidden" covers both blind copies, hidden@ and hidden2@, wherever they
        // might turn up. The word must therefore stay out of the other texts in these rows, or the
        // check would fail for the wrong reason.
        EXPECT_EQ(got.raw.find("hidden"), std::string::npos) << got.raw;
        // Compares where the first LF is with where the first CR LF is: with the CR at 9, the LF
        // has to be at 10. A bare LF ahead of it would make the left side smaller.
        EXPECT_EQ(got.raw.find('\n'), got.raw.find("\r\n") + 1) << got.raw;
    }
    // A ready message's fields are its own, in its order.
    const std::string first = Message(3).raw;
    // The folded Bcc field is gone with its continuation line, and the missing Date is added after
    // the last given field. The group "team:" and the comment "(the copy)" stay as written,
    // although the recipients are read from such fields.
    EXPECT_TRUE(first.starts_with("From: Script <script@example.org>\r\nTo: Anna <anna@example.org>, team: "
                                  "bo@example.org, \"Doe, Jo\" <jo@example.org>;\r\nCc: cc@example.org (the copy)\r\n"
                                  "Subject: Report\r\nDate: "))
        << first;
    EXPECT_EQ(Mailboxes(Message(6).message["from"]),
              (std::vector<std::string>{"Anna <anna@example.org>", "Bo <bo@example.org>"}));
}

// Status 66 stands for an input that cannot be opened or read, 65 for one that was read but cannot
// be sent. In both cases the whole of standard error is the one expected line, with no usage text
// after it.
TEST_F(MailsendInputTest, AnInputThatCannotBeReadOrSentEndsTheRunBeforeAnyConnection)
{
    const std::string folder = folder_.path();
    WriteFile(folder_ / "long.eml", "From: a@example.org\n\n" + std::string(998, 'x') + "\n" + std::string(999, 'y') + "\n");
    // The length is given explicitly, because a string built from the bare pointer would end at
    // the zero byte. The last byte of the array is the literal's own terminator and is left out.
    const char zero[] = "From: a@example.org\r\nTo: b@example.org\r\n\r\nbo\0dy\r\n";
    WriteFile(folder_ / "zero.eml", std::string(zero, sizeof zero - 1));
    // The 15 counts the zero byte in: 4 bytes for "one" and its LF, 5 for the second line, 6 for
    // the third.
    const std::string zeroText("one\ntw\0o\nthree\n", 15);
    WriteFile(folder_ / "zero.txt", zeroText);
    // One MiB more than 16, so the limit is passed whether it counts in thousands or in 1024s.
    const std::string large(17 * 1024 * 1024, 'a');
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string message;
    } cases[] = {
        {{"--to", "b@example.org", "--body", "K\xC3\xB6ln.txt"}, "", 66,
         "mailsend: cannot read the body file \"K\xC3\xB6ln.txt\" (Windows error 2)\n"},
        {{"--to", "b@example.org", "--body", folder}, "", 66,
         "mailsend: cannot read the body file \"" + folder + "\" (Windows error 5)\n"},
        // An endless device or pipe is read no further than any message text could reach.
        {{"--to", "b@example.org", "--body", "/dev/zero"}, "", 65,
         "mailsend: the body file \"/dev/zero\" is larger than 16 MB, too large for a message text\n"},
        {{"--to", "b@example.org", "--body", "-"}, large, 65,
         "mailsend: the message text on standard input is larger than 16 MB, too large for a message text\n"},
        {{"--message", "missing.eml"}, "", 66,
         "mailsend: cannot read the message file \"missing.eml\" (Windows error 2)\n"},
        {{"-t"}, "Hello,\n\nno header here\n", 65,
         "mailsend: the message from standard input does not begin with a header field\n"},
        {{"-t"}, "", 65, "mailsend: the message from standard input does not begin with a header field\n"},
        {{"-t"}, "From: a@example.org\nTo: b@example.org\nnot a field\n\nbody\n", 65,
         "mailsend: line 3 of the message from standard input is neither a header field nor the continuation of "
         "one\n"},
        // What follows a zero byte would be left out of the message without a word.
        {{"--to", "b@example.org", "--body", "zero.txt"}, "", 65,
         "mailsend: line 2 of the message text from \"zero.txt\" holds a zero byte\n"},
        {{"--to", "b@example.org", "--body", "-"}, zeroText, 65,
         "mailsend: line 2 of the message text from standard input holds a zero byte\n"},
        {{"--message", "long.eml", "b@example.org"}, "", 65,
         "mailsend: line 4 of the message from \"long.eml\" is longer than 998 octets, the most a server must take\n"},
        {{"--message", "zero.eml", "b@example.org"}, "", 65,
         "mailsend: line 4 of the message from \"zero.eml\" holds a zero byte\n"},
        {{"-t"}, "From: a@example.org\nSubject: K\xF6ln\nTo: b@example.org\n\n", 65,
         "mailsend: line 2 of the message from standard input holds 8-bit header text that is not UTF-8\n"},
        {{"-t"}, "To: b@example.org\nSubject: x\n\nbody\n", 65,
         "mailsend: the message from standard input has no From field\n"},
        // Cron's own sender is no mailbox to send from; --from would give one.
        {{"-t"}, "From: root (Cron Daemon)\nTo: b@example.org\n\nbody\n", 65,
         "mailsend: the From field of the message from standard input holds no mailbox such as name@example.org "
         "to send from: give one with --from\n"},
        {{"-t"}, "From: a@example.org\nTo: Just A Name\n\nbody\n", 65,
         "mailsend: the To field of the message from standard input holds \"JustAName\", which is no mailbox such "
         "as name@example.org\n"},
        {{"-t"}, "From: a@example.org\nTo: undisclosed-recipients:;\n\nbody\n", 65,
         "mailsend: the message from standard input names no recipient in a To, Cc or Bcc field, and the command "
         "line names none\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.message);
        // No --from is given in the --body rows, and nothing complains about it: the unreadable
        // input is what ends the run.
        const Finished run = Mailsend(row.arguments, row.input);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.err, row.message);
        // Not even a connection: it would be an event of its own.
        EXPECT_EQ(run.out, "");
    }
    // The server numbers from 1, so a missing first message means that none of these runs
    // delivered anything.
    EXPECT_FALSE(PathExists(store_ + "/message-1.json"));
}

// The attachments are checked as a group before the run connects. One bad file gives status 66,
// and not even the closing "done" is printed, which a run that got as far as sending prints under
// --quiet too.
TEST_F(MailsendInputTest, EveryAttachmentIsAReadableFileOrNothingIsSent)
{
    const std::string folder = folder_.path();
    WriteFile(folder_ / "note.txt", "a note");
    // Fatal, because without the pipe its row would report a missing file instead of the wrong
    // kind of file.
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    const struct {
        std::string attachment;
        std::string message;
    } cases[] = {
        {"missing.pdf", "mailsend: the attachment \"missing.pdf\" does not exist\n"},
        {folder, "mailsend: the attachment \"" + folder + "\" is a folder, not a file\n"},
        // No writer ever opens it: a run that waited for one would never end.
        {"pipe", "mailsend: the attachment \"pipe\" is not a regular file\n"},
        {"/dev/zero", "mailsend: the attachment \"/dev/zero\" is not a regular file\n"},
        {"/proc/self/status", "mailsend: the attachment \"/proc/self/status\" is not a regular file\n"},
        // Taken byte for byte: neither a folder "NOTE.TXT\" nor another case of the name.
        {"NOTE.TXT", "mailsend: the attachment \"NOTE.TXT\" does not exist\n"},
        {"note.txt\\", "mailsend: the attachment \"note.txt\\\" does not exist\n"},
    };
    // The rows cover three ways to fail: the name does not exist, it is a folder, or it is
    // something else that is no regular file. Each has its own wording, and the name is quoted as
    // it was given.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.attachment);
        // The good attachment comes first: the bad one still stops the whole send.
        const Finished run = Mailsend({"--from", "me@example.org", "--to", "you@example.org", "--subject", "Files",
                                       "--attach", "note.txt", "--attach", row.attachment, "--quiet"});
        EXPECT_EQ(run.status, 66);
        EXPECT_EQ(run.err, row.message);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(PathExists(store_ + "/message-1.json"));
}

// Two kinds of name meet here. A Linux name is matched byte for byte and keeps its backslash,
// while a path with a drive letter is looked up in the Wine prefix without regard to case.
TEST_F(MailsendInputTest, ALinuxNameWithABackslashIsAttachedAsItIsAndADrivePathStaysInTheWinePrefix)
{
    // Has to live until the run is over, since the file behind the drive path lies in this prefix.
    testsupport::WinePrefix wine;
    std::filesystem::create_directories(wine.InDriveC("Docs"));
    WriteFile(wine.InDriveC("Docs/Report.txt"), "from drive C");
    WriteFile(folder_ / "back\\slash.txt", "a backslash in the name");
    std::filesystem::create_directories(folder_ / "sub");
    WriteFile(folder_ / "sub/in folder.txt", "in a folder");

    // On the command line the drive path is c:\docs\report.TXT while the file on disk is
    // Docs/Report.txt, so both the folder and the file are found by another case of their names.
    const Finished run = Mailsend({"--from", "me@example.org", "--to", "you@example.org", "--subject", "Files",
                                   "--attach", "back\\slash.txt", "--attach", "sub/in folder.txt", "--attach",
                                   "c:\\docs\\report.TXT", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const Kept got = Message(1);
    const QJsonArray attachments = got.message["attachments"].toArray();
    // Fatal, because the loop below indexes exactly three parts.
    ASSERT_EQ(attachments.size(), 3) << got.raw.substr(0, 3000);
    const struct {
        const char* name;
        const char* data;
    } expected[] = {
        {"back\\slash.txt", "a backslash in the name"},
        {"in folder.txt", "in a folder"},
        {"Report.txt", "from drive C"},
    };
    // The parts come in the order of the --attach options. Only the last part of a path becomes
    // the file name: "sub/in folder.txt" arrives as "in folder.txt", and the drive path under its
    // spelling on disk, "Report.txt".
    for (int i = 0; i < 3; ++i) {
        const QJsonObject part = attachments[i].toObject();
        EXPECT_EQ(part["filename"].toString().toStdString(), expected[i].name);
        EXPECT_EQ(Bytes(part["data_hex"]), expected[i].data);
    }
}

// git send-email hands each patch to the command it is given, with "-i" and the recipients
// after the command's own arguments, as it would to sendmail.
TEST_F(MailsendInputTest, GitSendEmailDeliversAPatchSeriesThatGitAmApplies)
{
    // git send-email comes in a package of its own, so git alone may be there without it; the test
    // is then skipped rather than failed.
    if (!PathExists("/usr/lib/git-core/git-send-email"))
        GTEST_SKIP() << "git send-email is not installed (Debian's git-email)";
    const std::string repo = folder_ / "repo";
    const std::string fresh = folder_ / "fresh";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing of the machine's or the user's git settings plays in.
    environment.insert("HOME", QString::fromStdString(folder_.path()));
    environment.insert("GIT_CONFIG_NOSYSTEM", "1");
    environment.insert("GIT_AUTHOR_NAME", "J\xC3\xBCrgen Entwickler");
    environment.insert("GIT_AUTHOR_EMAIL", "juergen@example.org");
    environment.insert("GIT_COMMITTER_NAME", "J\xC3\xBCrgen Entwickler");
    environment.insert("GIT_COMMITTER_EMAIL", "juergen@example.org");
    // Runs git in the given folder. The two words of "-C folder" go in front, so arguments[2] is
    // the subcommand, which the failure text names. A failure is recorded but does not stop the
    // test, because the lambda returns a value.
    const auto git = [&](const std::string& where, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-C", where});
        const Finished run = e2e::RunToEnd("/usr/bin/git", arguments, environment);
        EXPECT_EQ(run.status, 0) << "git " << arguments[2] << ": " << run.err << run.out;
        return run;
    };
    // git -C needs a folder that exists, even for init.
    std::filesystem::create_directories(repo);
    git(repo, {"init", "-q", "-b", "main"});
    WriteFile(repo + "/notes.txt", "first\n");
    git(repo, {"add", "notes.txt"});
    git(repo, {"commit", "-q", "-m", "Start the notes"});
    // Lines that the dialogue must dot-stuff, and 8-bit text that needs 8BITMIME.
    WriteFile(repo + "/notes.txt", "first\n.\n.hidden line\nGr\xC3\xBC\xC3\x9F" "e\n");
    // A line of the message that is a lone full stop would end the data early unless doubled.
    git(repo, {"commit", "-q", "-a", "-m", "Add lines that begin with a full stop\n\n.hidden and the line below:\n.\n"});
    WriteFile(repo + "/tool.sh", "#!/bin/sh\necho done\n");
    git(repo, {"add", "tool.sh"});
    git(repo, {"commit", "-q", "-m", "Add a tool"});
    // Of the three commits only the last two become patches; the first is the common base that the
    // clone goes back to below.
    git(repo, {"format-patch", "-q", "-2", "-o", folder_ / "patches"});

    // The command ends in -t while git also passes the recipients as arguments, so each address
    // reaches mailsend twice, from the fields and from the command line. The envelope below still
    // has to hold each of them once.
    const std::string sendmail = std::string(MAILSEND_PROGRAM) + " --server 127.0.0.1 --port " +
                                 std::to_string(sink_.Port()) + " --quiet -t";
    std::vector<std::string> patches;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "patches"))
        patches.push_back(entry.path().string());
    // A directory is listed in no fixed order. The patches' names begin with their number, so
    // sorting puts them in the order of the commits.
    std::sort(patches.begin(), patches.end());
    ASSERT_EQ(patches.size(), 2u);
    // --confirm=never keeps git from asking a question that nobody would answer, and
    // --suppress-cc=all keeps it from adding the author as a further recipient, which would break
    // the exact list checked below.
    std::vector<std::string> send = {"send-email", "--sendmail-cmd=" + sendmail, "--to=maintainer@example.org",
                                     "--cc=list@example.org", "--from=J\xC3\xBCrgen Entwickler <juergen@example.org>",
                                     "--envelope-sender=juergen@example.org", "--confirm=never", "--suppress-cc=all",
                                     "--8bit-encoding=UTF-8",
                                     "--quiet"};
    send.insert(send.end(), patches.begin(), patches.end());
    git(repo, send);

    std::vector<std::string> received;
    for (int n = 1; n <= 2; ++n) {
        const Kept got = Message(n);
        ASSERT_FALSE(got.raw.empty()) << "message " << n << " was not kept";
        EXPECT_EQ(got.from, "juergen@example.org");
        EXPECT_EQ(got.recipients, (std::vector<std::string>{"list@example.org", "maintainer@example.org"}));
        EXPECT_EQ(Strings(got.message["defects"]), std::vector<std::string>{}) << got.raw;
        // Collected in the order of arrival, which is the order in which git am has to apply them.
        received.push_back(store_ + "/message-" + std::to_string(n) + ".eml");
    }
    git(folder_.path(), {"clone", "-q", repo, fresh});
    // Drops the two commits that were mailed, so the files can only get their later content from
    // the received messages.
    git(fresh, {"reset", "-q", "--hard", "HEAD~2"});
    std::vector<std::string> am = {"am", "-q"};
    am.insert(am.end(), received.begin(), received.end());
    git(fresh, am);
    // Equal files show that the lines beginning with a full stop and the UTF-8 text came through
    // the mail unchanged.
    EXPECT_EQ(ReadFile(fresh + "/notes.txt"), ReadFile(repo + "/notes.txt"));
    EXPECT_EQ(ReadFile(fresh + "/tool.sh"), ReadFile(repo + "/tool.sh"));
    // Newest first. The author's name went through the mail's From field and has to come back with
    // its umlaut; the third line is the base commit, which was not mailed.
    const Finished log = git(fresh, {"log", "--format=%an|%s", "-3"});
    EXPECT_EQ(log.out, "J\xC3\xBCrgen Entwickler|Add a tool\nJ\xC3\xBCrgen Entwickler|Add lines that begin with a "
                       "full stop\nJ\xC3\xBCrgen Entwickler|Start the notes\n");
}

} // namespace
