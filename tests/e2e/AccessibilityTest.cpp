// The real program as a screen reader meets it: on a display of the test's own, with a session
// bus of its own where the desktop's accessibility bus (at-spi2-core) starts, read through AT-SPI
// by Python's pyatspi. Every control showing in the three windows has a role and a name, and the
// Tab key reaches the browse buttons and the links.
#include "tests/e2e/MailPeers.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A session bus of the test's own, so that the program, the accessibility bus and the reader
// meet there and nowhere else.
class SessionBus {
public:
    ~SessionBus()
    {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }

    // The bus's address; empty when it did not start.
    std::string Start(const QProcessEnvironment& environment)
    {
        daemon_.setProcessEnvironment(environment);
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!daemon_.waitForStarted())
            return {};
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(e2e::kWaitMilliseconds)) {
        }
        return QString::fromLatin1(daemon_.readLine()).trimmed().toStdString();
    }

private:
    QProcess daemon_;
};

struct Control {
    std::string role;
    std::string name;
    std::vector<std::string> actions;
};

Control ControlFrom(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    Control control{object["role"].toString().toStdString(), object["name"].toString().toStdString(), {}};
    for (const QJsonValue& action : object["actions"].toArray())
        control.actions.push_back(action.toString().toStdString());
    return control;
}

std::vector<Control> ControlsFrom(const QJsonValue& list)
{
    std::vector<Control> controls;
    for (const QJsonValue& value : list.toArray())
        controls.push_back(value.isNull() ? Control{"<nothing focused>", "", {}} : ControlFrom(value));
    return controls;
}

std::vector<std::string> Names(const std::vector<Control>& controls)
{
    std::vector<std::string> names;
    for (const Control& control : controls)
        names.push_back(control.name);
    return names;
}

TEST(Accessibility, EveryControlHasARoleAndANameAndTabReachesLinksAndBrowseButtons)
{
    testsupport::TempDir home;
    ::mkdir((home / "runtime").c_str(), 0700);
    e2e::VirtualDisplay display;
    ASSERT_EQ(display.Start(), "");
    QProcessEnvironment environment = display.Environment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(home / "runtime"));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    environment.insert("WINEPREFIX", QString::fromStdString(home / "wine"));
    // A Thunderbird account, so that the list of account folders shows beside its box.
    environment.insert("HOME", QString::fromStdString(home.path()));
    testsupport::WriteFile(home / ".thunderbird/profiles.ini", "[Profile0]\nIsRelative=1\nPath=p\nDefault=1\n");
    std::filesystem::create_directories(home / ".thunderbird/p/ImapMail/imap.example.org");
    SessionBus bus;
    const std::string address = bus.Start(environment);
    ASSERT_FALSE(address.empty()) << "no session bus";
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(address));
    // Qt offers its windows to screen readers only when one asks for them, or when told so.
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(GORVANE_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted());
    const e2e::Finished walk = e2e::RunToEnd(e2e::kPython, {GORVANE_E2E_SCRIPTS "/atspi_walk.py"}, environment);
    program.kill();
    program.waitForFinished();
    ASSERT_EQ(walk.status, 0) << walk.out << walk.err;
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(walk.out)).object();

    struct Window {
        const char* key;
        const char* role;
        const char* name;
    };
    for (const Window& window : {Window{"main", "frame", "Gorvane v1.0"}, Window{"options", "dialog", "Options"},
                                 Window{"about", "dialog", "About Mobrey"}}) {
        const QJsonObject read = report[window.key].toObject();
        EXPECT_EQ(read["role"].toString().toStdString(), window.role) << window.key;
        EXPECT_EQ(read["name"].toString().toStdString(), window.name) << window.key;
        const std::vector<Control> showing = ControlsFrom(read["showing"]);
        EXPECT_GT(showing.size(), 5u) << window.key;
        for (const Control& control : showing) {
            EXPECT_NE(control.role, "unknown") << window.key << ": " << control.name;
            EXPECT_NE(control.role, "") << window.key << ": " << control.name;
            EXPECT_NE(control.name, "") << window.key << ": a " << control.role << " without a name";
        }
    }

    // The main window's own order, from the address box on ("Reject!" is disabled at start); the
    // client box is named by its choice, Thunderbird, the one client that the first start found.
    EXPECT_EQ(Names(ControlsFrom(report["main"].toObject()["tab"])),
              (std::vector<std::string>{"Bans...", "About...", "Close", "Thunderbird", "Options...", "Email Address:"}));

    // From the Pegasus box, which has the focus when the dialog opens: each browse button right
    // after its box; the notification's controls are disabled while it is off, "Sieve..." is not.
    EXPECT_EQ(Names(ControlsFrom(report["options"].toObject()["tab"])),
              (std::vector<std::string>{"Browse for the Pegasus directory", "Eudora directory:",
                                        "Browse for the Eudora directory", "Netscape directory:",
                                        "Browse for the Netscape directory", "Thunderbird folder:",
                                        "Browse for the Thunderbird folder", "Send Notification of Ignore", "OK",
                                        "Cancel", "Sieve...", "Pegasus directory:",
                                        "Browse for the Pegasus directory"}));
    for (const Control& control : ControlsFrom(report["options"].toObject()["tab"])) {
        if (control.name.rfind("Browse for", 0) == 0) {
            EXPECT_EQ(control.role, "push button");
        }
    }

    // From OK, which has the focus: every link, in the order they are read, then OK again.
    const std::vector<Control> aboutTab = ControlsFrom(report["about"].toObject()["tab"]);
    EXPECT_EQ(Names(aboutTab),
              (std::vector<std::string>{"kestrel@example.org", "My Email Addy", "My Page", "Vorlak", "OK"}));
    for (std::size_t i = 0; i + 1 < aboutTab.size(); ++i) {
        EXPECT_EQ(aboutTab[i].role, "link") << aboutTab[i].name;
        EXPECT_EQ(aboutTab[i].actions.empty() ? "" : aboutTab[i].actions[0], "Press") << aboutTab[i].name;
    }
}

} // namespace
