/*
 * Drives Thunderbird through a child process, a Python driver that is spoken to in lines over its
 * standard streams. Start writes the preferences into the profile, launches the driver and waits
 * for its line "ready". After that each Run sends one line and reads one line of JSON back, and
 * Quit closes the driver's input and waits for it to end. Run needs a Start that succeeded.
 * ReadLine bounds each wait for a line, and failure messages add the driver's error output and the
 * tail of the log.
 */
#include "tests/e2e/ThunderbirdSession.h"

#include "tests/e2e/MailPeers.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {
namespace fs = std::filesystem;
namespace {

constexpr const char* kThunderbird = "/usr/bin/thunderbird";
// Starting takes Thunderbird some seconds, a script that waits on the server some more. Each
// bound is a little longer than the driver's own for the same step, so that the driver says
// what hung; its watchdog ends a hung session within four minutes.
constexpr int kStartMilliseconds = 100000;
constexpr int kScriptMilliseconds = 130000;
constexpr int kQuitMilliseconds = 70000;

std::string Script(const std::string& name)
{
    return std::string(GORVANE_E2E_SCRIPTS) + "/" + name;
}

// The next line the driver prints, without its line end; empty when none came in time.
QByteArray ReadLine(QProcess& driver, int milliseconds)
{
    // One deadline spans all the waits, because waitForReadyRead also returns for part of a line
    // and a fresh timeout each round would stretch the bound. The loop ends early when the driver
    // closes its output or exits, as the wait then returns false.
    const QDeadlineTimer deadline(milliseconds);
    while (!driver.canReadLine() && !deadline.hasExpired() &&
           driver.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    }
    return driver.canReadLine() ? driver.readLine().trimmed() : QByteArray();
}

} // namespace

// Looks for the program file and nothing else, so a Thunderbird that is installed but broken shows
// itself in Start.
std::string ThunderbirdSession::WhyItCannotRun()
{
    if (!fs::exists(kThunderbird))
        return std::string(kThunderbird) + " is missing: scripts/install-deps.sh installs it";
    return {};
}

// Home() reads folder_, which is set by the time the body runs. create_directories makes missing
// parents too and throws when it fails, so a constructed session has both directories.
ThunderbirdSession::ThunderbirdSession(const std::string& folder, const std::string& user, std::uint16_t port)
    : folder_(folder), profile_(folder + "/profile"), user_(user), port_(port)
{
    fs::create_directories(profile_);
    fs::create_directories(Home());
}

// The message from Quit is dropped here. A test that cares how Thunderbird ended calls Quit itself
// first; the second call then finds no process and returns at once.
ThunderbirdSession::~ThunderbirdSession()
{
    Quit();
}

void ThunderbirdSession::WritePrefs(bool fetchAtStart) const
{
    const std::string fetch = fetchAtStart ? "true" : "false";
    // Thunderbird applies user.js over its saved preferences at each start, so replacing the file
    // is enough to change fetchAtStart between two runs on one profile. The stream closes on
    // return, before Start launches anything.
    std::ofstream prefs(profile_ + "/user.js", std::ios::binary | std::ios::trunc);
    // Nothing that would reach past the loopback, ask a question, or take Thunderbird offline
    // because the namespace has no route out.
    prefs << "user_pref(\"marionette.port\", 0);\n"
             "user_pref(\"app.update.enabled\", false);\n"
             "user_pref(\"app.update.auto\", false);\n"
             "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
             "user_pref(\"datareporting.healthreport.uploadEnabled\", false);\n"
             "user_pref(\"toolkit.telemetry.enabled\", false);\n"
             "user_pref(\"mail.shell.checkDefaultClient\", false);\n"
             "user_pref(\"mail.provider.suppress_dialog_on_startup\", true);\n"
             "user_pref(\"mailnews.start_page.enabled\", false);\n"
             "user_pref(\"offline.autoDetect\", false);\n"
             "user_pref(\"network.manage-offline-status\", false);\n"
             "user_pref(\"offline.startup_state\", 2);\n"
             "user_pref(\"mail.accountmanager.accounts\", \"account1\");\n"
             "user_pref(\"mail.accountmanager.defaultaccount\", \"account1\");\n"
             "user_pref(\"mail.account.account1.server\", \"server1\");\n"
             "user_pref(\"mail.server.server1.type\", \"imap\");\n"
             "user_pref(\"mail.server.server1.hostname\", \"127.0.0.1\");\n"
             "user_pref(\"mail.server.server1.port\", "
          << port_ << ");\n"
          << "user_pref(\"mail.server.server1.userName\", \"" << user_ << "\");\n"
          << "user_pref(\"mail.server.server1.name\", \"" << user_ << "@127.0.0.1\");\n"
          << "user_pref(\"mail.server.server1.socketType\", 0);\n"    // plain, over the loopback
             "user_pref(\"mail.server.server1.authMethod\", 3);\n"    // the password as it is
             "user_pref(\"mail.server.server1.directory\", \"" << AccountFolder() << "\");\n"
          << "user_pref(\"mail.server.server1.login_at_startup\", " << fetch << ");\n"
          << "user_pref(\"mail.server.server1.check_new_mail\", " << fetch << ");\n";
}

std::string ThunderbirdSession::Start(bool fetchAtStart)
{
    WritePrefs(fetchAtStart);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The XDG directories take precedence over HOME, so left in place they could lead programs to
    // the real user's files in spite of the HOME set below.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.remove(name);
    environment.insert("HOME", QString::fromStdString(Home()));
    environment.insert("TMPDIR", QString::fromStdString(folder_));
    environment.insert("MOZ_CRASHREPORTER_DISABLE", "1");
    driver_.setProcessEnvironment(environment);
    driver_.start(kPython, {QString::fromStdString(Script("thunderbird_session.py")), QString::fromStdString(profile_),
                            kThunderbird});
    // False here means that the Python interpreter itself could not be launched. A driver that
    // starts and then fails shows up as a missing "ready" below.
    if (!driver_.waitForStarted())
        return std::string("cannot start ") + kPython;
    const QByteArray first = ReadLine(driver_, kStartMilliseconds);
    // ReadLine has trimmed the line end, so the comparison is exact. Any other line, or the empty
    // one after a timeout, counts as failure, and a driver still running then is left to Quit or
    // the destructor.
    if (first == "ready")
        return {};
    return "Thunderbird did not start: " + first.toStdString() + driver_.readAllStandardError().toStdString() + Log();
}

// A script may itself return null, which looks the same as the empty value given on failure. Since
// `error` is not touched on success, pass it in empty and test it to tell the two apart.
QJsonValue ThunderbirdSession::Run(const std::string& script, std::string& error, const QJsonArray& arguments)
{
    if (driver_.state() != QProcess::Running) {
        error = "Thunderbird is not running";
        return {};
    }
    // The request is the script's path, a tab, the arguments as a JSON array and a line end, such
    // as path, tab, ["a",1]. Compact JSON has no line breaks and escapes tabs and line ends inside
    // strings, so an argument cannot split the request.
    driver_.write(QByteArray::fromStdString(Script(script)) + '\t' +
                  QJsonDocument(arguments).toJson(QJsonDocument::Compact) + '\n');
    const QByteArray line = ReadLine(driver_, kScriptMilliseconds);
    // An empty line or one that is not a JSON object parses to an empty object, so a timeout and a
    // garbled answer both fall through to the error below.
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    if (answer.contains("value"))
        return answer.value("value");
    error = script + " gave no result: " + line.toStdString() + driver_.readAllStandardError().toStdString() + Log();
    return {};
}

std::string ThunderbirdSession::Quit()
{
    // Makes Quit harmless before Start and when repeated.
    if (driver_.state() == QProcess::NotRunning)
        return {};
    // The end of its input is what tells the driver that the session is over; no quit command is
    // sent.
    driver_.closeWriteChannel();
    if (!driver_.waitForFinished(kQuitMilliseconds)) {
        // The driver's watchdog takes Thunderbird with it before this; this is for the driver.
        driver_.kill();
        // Waits again so that the killed process is reaped before driver_ can be destroyed or
        // started anew.
        driver_.waitForFinished();
        return "the Thunderbird session did not end";
    }
    // The exit code means something only after a normal exit, so the status is tested first.
    if (driver_.exitStatus() != QProcess::NormalExit || driver_.exitCode() != 0)
        return "Thunderbird did not quit of itself: " + driver_.readAllStandardOutput().toStdString() +
               driver_.readAllStandardError().toStdString();
    return {};
}

std::string ThunderbirdSession::Log() const
{
    // A log that does not exist yet leaves the text empty rather than failing, so Log can be used
    // in any error message.
    std::ifstream file(folder_ + "/thunderbird.log", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    constexpr std::size_t kTail = 3000;
    // Keeps the last 3000 bytes: a log of 5000 is cut from offset 2000, a shorter one is given
    // whole.
    return all.size() > kTail ? all.substr(all.size() - kTail) : all;
}

} // namespace e2e
