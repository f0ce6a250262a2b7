#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdint>
#include <string>
#include <vector>

// What judges the mail that Gorvane sends: a real SMTP server and a real decoder, both Python
// programs that no one here wrote the heart of (aiosmtpd and the email package).
namespace e2e {

inline constexpr const char* kPython = "/usr/bin/python3";
inline constexpr int kWaitMilliseconds = 60000;

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end, or kills it when it runs past the wait.
Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// Runs a program in `folder` with `input` on its standard input, a pipe that is closed once it
// is written (at once when there is no input).
Finished RunWithInput(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input, const std::string& folder);

// An aiosmtpd server on 127.0.0.1 that keeps each message as message-N.eml and its envelope as
// message-N.json in a folder.
class SmtpSink {
public:
    ~SmtpSink();
    // Port 0 lets the server choose a free port. Empty on success, else what went wrong.
    std::string Start(const std::string& folder, std::uint16_t port = 0);
    std::uint16_t Port() const { return port_; }

private:
    QProcess process_;
    std::uint16_t port_ = 0;
};

// One of the Python peers of this folder that print their port on their first line, serve until
// their standard input closes, and then print what they saw.
class PythonPeer {
public:
    ~PythonPeer();
    // Empty on success, else what went wrong.
    std::string Start(const std::string& script, const std::vector<std::string>& arguments);
    std::uint16_t Port() const { return port_; }
    // Stops the peer; the lines it printed after its port.
    std::vector<std::string> Stop();

private:
    QProcess process_;
    std::uint16_t port_ = 0;
};

// The stored message as Python's email package decodes it (parse_message.py's fields); `error`
// says why there is none.
QJsonObject ParseMessage(const std::string& path, std::string& error);

std::vector<std::string> Strings(const QJsonValue& value);
// "name <address>" for each entry of a list of {"name", "address"}; names in UTF-8.
std::vector<std::string> Mailboxes(const QJsonValue& value);
// The bytes of a hexadecimal text.
std::string Bytes(const QJsonValue& hex);

} // namespace e2e
