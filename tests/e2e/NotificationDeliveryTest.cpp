// The real program, driven through its window on a display of the test's own: with
// notification on, "Reject!" writes the rule and mails the notice to a real SMTP server
// (aiosmtpd on port 25 of 127.0.0.1, in this test's own network), and Python's email package
// decodes what arrived. The desktop is told of both through the notifications' library beside
// the program, on a session bus of the test's own, to a notification service that records them.
#include "tests/e2e/MailPeers.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using testsupport::PathExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kBanned = "banned@example.org";

// The program looks for its notification text beside itself, so it runs from a folder of the
// test's own, with the libraries it loads from there.
std::string InstallProgram(const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path built(GORVANE_PROGRAM);
    fs::create_directories(folder);
    fs::copy_file(built, fs::path(folder) / "gorvane");
    for (const char* library : {"libwsock32.so", "libgorvane_notices.so"})
        fs::copy_file(built.parent_path() / library, fs::path(folder) / library);
    return folder + "/gorvane";
}

bool WaitForFile(const std::string& path)
{
    const QDeadlineTimer deadline(e2e::kWaitMilliseconds);
    while (!PathExists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

TEST(NotificationDelivery, RejectWritesTheRuleAndMailsTheNoticeToTheBannedAddress)
{
    testsupport::TempDir home;
    testsupport::WinePrefix prefix;
    const std::string program = InstallProgram(home / "program");
    // Windows-1252, as the notice is sent byte for byte: letters above 127, the euro sign, a line
    // that is a single full stop, an empty line and a last line without its line end.
    const std::vector<std::string> lines = {"Gr\xFC\xDF" "e,", ".", "Sie stehen auf meiner Liste (5 \x80).", "",
                                            "Tsch\xFC\xDF"};
    WriteFile(home / "program/gorvane.dat", lines[0] + "\r\n" + lines[1] + "\n" + lines[2] + "\r" + lines[3] +
                                                "\r\n" + lines[4]);
    WriteFile(prefix.InDriveC("PMAIL/mail/Winrules.pmq"), "");
    WriteFile(home / "config/gorvane/HKEY_CURRENT_USER.reg",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n"
              "\"cbNotify_Checked\"=\"True\"\r\n\"edServer_Text\"=\"localhost\"\r\n"
              "\"edName_Text\"=\"Jo\"\r\n\"edRAddress_Text\"=\"jo@example.org\"\r\n");

    const std::string store = home / "store";
    std::filesystem::create_directories(store);
    e2e::SmtpSink sink;
    ASSERT_EQ(sink.Start(store, 25), "");
    e2e::VirtualDisplay display;
    ASSERT_EQ(display.Start(), "");
    const char* noBus = std::getenv("GORVANE_NO_SESSION_BUS");
    const std::string told = home / "told.json";
    QProcess notifications;
    if (!noBus) {
        notifications.start("/usr/bin/python3", {QString::fromLatin1(NOTIFICATION_SERVER), QString::fromStdString(told)});
        ASSERT_TRUE(notifications.waitForReadyRead(10000) && notifications.readLine().startsWith("ready"));
    }

    QProcess gorvane;
    QProcessEnvironment environment = display.Environment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    gorvane.setProcessEnvironment(environment);
    gorvane.start(QString::fromStdString(program), {});
    ASSERT_TRUE(gorvane.waitForStarted());

    const std::string window = display.WaitForWindow("Gorvane v1.0");
    ASSERT_FALSE(window.empty()) << gorvane.readAllStandardError().toStdString();
    // The address box holds the focus at start; Tab moves it on to "Reject!".
    ASSERT_TRUE(display.Type(window, kBanned, {"Tab", "space"}));
    EXPECT_TRUE(display.WaitForTitle(window, "Gorvane v1.0- Done!")) << display.WindowTitle(window);
    const bool arrived = WaitForFile(store + "/message-1.json");
    const auto toldBoth = [&] {
        const std::string calls = PathExists(told) ? ReadFile(told) : std::string();
        return std::count(calls.begin(), calls.end(), '\n') >= 2;
    };
    const QDeadlineTimer deadline(e2e::kWaitMilliseconds);
    while (!noBus && !toldBoth() && !deadline.hasExpired())
        QThread::msleep(50);
    gorvane.terminate();
    if (!gorvane.waitForFinished(5000))
        gorvane.kill();
    ASSERT_TRUE(arrived) << "the server kept no message";

    if (noBus) {
        std::cout << "[ SKIPPED  ] the desktop's notifications: " << noBus << "\n";
    } else {
        EXPECT_EQ(ReadFile(told),
                  "{\"app\": \"Gorvane\", \"summary\": \"Sender banned\", \"body\": \"banned@example.org is banned in "
                  "Pegasus v2.54: the rule is in C:\\\\PMAIL\\\\mail\\\\Winrules.pmq.\"}\n"
                  "{\"app\": \"Gorvane\", \"summary\": \"Notice sent\", \"body\": \"The notice to banned@example.org "
                  "went out through localhost, port 25.\"}\n");
    }
    notifications.kill();
    notifications.waitForFinished(5000);

    const std::string rule = ReadFile(prefix.InDriveC("PMAIL/mail/Winrules.pmq"));
    EXPECT_EQ(rule.size(), 96u);
    EXPECT_NE(rule.find(kBanned), std::string::npos);

    const QJsonObject envelope =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(store + "/message-1.json"))).object();
    EXPECT_EQ(envelope["mail_from"].toString().toStdString(), "jo@example.org");
    EXPECT_EQ(e2e::Strings(envelope["rcpt_tos"]), std::vector<std::string>{kBanned});

    std::string error;
    const QJsonObject message = e2e::ParseMessage(store + "/message-1.eml", error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(e2e::Strings(message["defects"]), std::vector<std::string>{});
    // Header values end where their text ends.
    EXPECT_EQ(message["subject"].toString().toStdString(), "You have been ignored!");
    EXPECT_EQ(message["reply_to"].toString().toStdString(), "nobody@example.org");
    // The display name is the address itself, quoted so that the reader shows it as the name.
    EXPECT_EQ(e2e::Mailboxes(message["to"]), std::vector<std::string>{kBanned + " <" + kBanned + ">"});
    EXPECT_EQ(e2e::Mailboxes(message["from"]), std::vector<std::string>{"Jo <jo@example.org>"});
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // Every line as the file holds it, its line break given by the decoder as a line feed; then
    // the line end of the empty line with which the sender closes a body.
    EXPECT_EQ(e2e::Bytes(message["body_hex"]), text + "\n");
}

} // namespace
