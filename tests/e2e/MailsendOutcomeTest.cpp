// What mailsend's exit status and standard error say of a send to a real SMTP server (Python's
// aiosmtpd) that refuses senders, recipients and messages as real servers do.
#include "tests/e2e/MailPeers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAreArray;

// Each row is a complete exchange: a server is started, mailsend is run against it once, and then
// status, standard error, the end of standard output and the server's own account are compared
// with the row. Checking the server's side as well shows that a refusal of one recipient does not
// cost the others their mail.
TEST(MailsendOutcomeTest, EachRefusalHasItsStatusAndIsNamedWithTheServersReply)
{
    const struct {
        const char* what;
        std::vector<std::string> arguments; // beyond --server and --port
        // 0 when everything was taken, 67 for a recipient refused for good, 65 for a refused
        // sender or message, 75 when the refusal is for now only. SMTP replies in the 400s are
        // temporary and those in the 500s final. With both kinds among the recipients the final
        // one decides: 450 followed by 550 gives 67, not 75.
        int status;
        // In the order in which mailsend prints them, which for recipients follows the command
        // line.
        std::vector<std::string> errors; // after "mailsend: 127.0.0.1:PORT: "
        // Names only the recipients the server accepted; an empty list demands that it took no
        // message.
        std::vector<std::string> taken;  // the messages the server took
    } cases[] = {
        {"all taken",
         {"--from", "me@example.org", "--to", "to@example.org", "--cc", "cc@example.org"},
         0,
         {},
         {"taken to@example.org cc@example.org"}},
        {"one recipient refused, the other has the mail",
         {"--from", "me@example.org", "--to", "to@example.org", "--cc", "nobody@example.org"},
         67,
         {"the server refused the recipient <nobody@example.org>: 550 5.1.1 <nobody@example.org>: No such user"},
         {"taken to@example.org"}},
        {"one recipient refused for now",
         {"--from", "me@example.org", "--to", "to@example.org", "--bcc", "busy@example.org"},
         75,
         {"the server refused the recipient <busy@example.org>: 450 4.2.1 <busy@example.org>: Mailbox busy, try "
          "later"},
         {"taken to@example.org"}},
        {"one refused for now and one for good",
         {"--from", "me@example.org", "--to", "busy@example.org", "--cc", "to@example.org", "--cc",
          "nobody@example.org"},
         67,
         {"the server refused the recipient <busy@example.org>: 450 4.2.1 <busy@example.org>: Mailbox busy, try "
          "later",
          "the server refused the recipient <nobody@example.org>: 550 5.1.1 <nobody@example.org>: No such user"},
         {"taken to@example.org"}},
        {"the only recipient refused",
         {"--from", "me@example.org", "--to", "nobody@example.org"},
         67,
         {"the server refused the recipient <nobody@example.org>: 550 5.1.1 <nobody@example.org>: No such user",
          "the server refused every recipient; nothing was sent"},
         {}},
        {"sender refused",
         {"--from", "banned@example.org", "--to", "to@example.org"},
         65,
         {"the server refused the sender <banned@example.org>: 553 5.7.1 <banned@example.org>: Sender address "
          "rejected"},
         {}},
        {"sender refused for now",
         {"--from", "later@example.org", "--to", "to@example.org"},
         75,
         {"the server refused the sender <later@example.org>: 451 4.3.0 <later@example.org>: Temporary lookup "
          "failure"},
         {}},
        {"message refused",
         {"--from", "me@example.org", "--to", "to@example.org", "--subject", "please refuse-me"},
         65,
         {"the server refused the message: 554 5.7.1 Message refused as spam"},
         {}},
    };
    for (const auto& row : cases) {
        // Every row must come out the same with --quiet, so the option may not hide a refusal or
        // change the status.
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.what << (quiet ? ", quiet" : ""));
            // A new server for every run, so the messages it reports at the end are those of this
            // run alone.
            e2e::PythonPeer server;
            ASSERT_EQ(server.Start("smtp_refusing.py", {}), "");
            const std::string port = std::to_string(server.Port());
            std::vector<std::string> arguments = {"--server", "127.0.0.1", "--port", port};
            arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
            if (quiet)
                arguments.push_back("--quiet");
            const e2e::Finished send = e2e::RunToEnd(MAILSEND_PROGRAM, arguments);
            EXPECT_EQ(send.status, row.status) << send.out << send.err;
            // The port differs from run to run, so the expected text is put together here. It is
            // compared with the whole of standard error, so an extra line fails the test as a
            // missing one does.
            std::string errors;
            for (const std::string& line : row.errors)
                errors += "mailsend: 127.0.0.1:" + port + ": " + line + "\n";
            EXPECT_EQ(send.err, errors);
            // Holds for refused sends too: "done" marks the end of the run and says nothing of its
            // success.
            EXPECT_TRUE(send.out.ends_with("done\n")) << send.out;
            // Stop ends the server and collects its lines, so it comes after the send. The match
            // covers number and order of the lines.
            EXPECT_THAT(server.Stop(), ElementsAreArray(row.taken));
        }
    }
}

} // namespace
