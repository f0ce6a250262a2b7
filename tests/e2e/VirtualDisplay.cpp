#include "tests/e2e/VirtualDisplay.h"

#include "tests/e2e/MailPeers.h"

#include <QDeadlineTimer>
#include <QThread>

namespace e2e {
namespace {

constexpr int kPollMilliseconds = 50;

} // namespace

VirtualDisplay::~VirtualDisplay()
{
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished();
    }
}

std::string VirtualDisplay::Start()
{
    // The server picks a free display number and writes it to its standard output.
    server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
    if (!server_.waitForStarted())
        return "cannot start Xvfb";
    while (!server_.canReadLine() && server_.waitForReadyRead(kWaitMilliseconds)) {
    }
    const std::string number = QString::fromLatin1(server_.readLine()).trimmed().toStdString();
    if (number.empty())
        return "Xvfb gave no display: " + server_.readAllStandardError().toStdString();
    name_ = ":" + number;
    return {};
}

QProcessEnvironment VirtualDisplay::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(name_));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Qt's X platform leaves a buffer of its D-Bus connection unfreed at the end, which a
    // sanitized program that ends by itself would report as a leak of its own.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    return environment;
}

std::string VirtualDisplay::Xdotool(const std::vector<std::string>& arguments, bool* succeeded)
{
    const Finished run = RunToEnd("xdotool", arguments, Environment());
    if (succeeded)
        *succeeded = run.status == 0;
    return QString::fromStdString(run.out).trimmed().toStdString();
}

std::string VirtualDisplay::WaitForWindow(const std::string& title)
{
    const QDeadlineTimer deadline(kWaitMilliseconds);
    while (!deadline.hasExpired()) {
        // Only once it is on the screen can it take the keyboard.
        const std::string found = Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
        if (!found.empty())
            return found.substr(0, found.find('\n'));
        QThread::msleep(kPollMilliseconds);
    }
    return {};
}

std::string VirtualDisplay::WindowTitle(const std::string& window)
{
    return Xdotool({"getwindowname", window});
}

bool VirtualDisplay::WaitForTitle(const std::string& window, const std::string& title)
{
    const QDeadlineTimer deadline(kWaitMilliseconds);
    while (!deadline.hasExpired()) {
        if (WindowTitle(window) == title)
            return true;
        QThread::msleep(kPollMilliseconds);
    }
    return false;
}

bool VirtualDisplay::Type(const std::string& window, const std::string& text, const std::vector<std::string>& keys)
{
    bool focused = false;
    bool typed = false;
    bool pressed = true;
    const QDeadlineTimer deadline(kWaitMilliseconds);
    for (Xdotool({"windowfocus", "--sync", window}, &focused); !focused && !deadline.hasExpired();
         Xdotool({"windowfocus", "--sync", window}, &focused))
        QThread::msleep(kPollMilliseconds);
    Xdotool({"type", "--delay", "10", text}, &typed);
    if (!keys.empty()) {
        std::vector<std::string> arguments{"key", "--delay", "50"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        Xdotool(arguments, &pressed);
    }
    return focused && typed && pressed;
}

} // namespace e2e
