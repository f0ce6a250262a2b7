#include "tests/e2e/MailPeers.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace e2e {
namespace {

std::string Script(const char* name)
{
    return std::string(GORVANE_E2E_SCRIPTS) + "/" + name;
}

QStringList ToArguments(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

// The wait is a watchdog: a run that blocks fails instead of hanging.
Finished WaitForEnd(QProcess& process, const std::string& program)
{
    Finished result;
    if (!process.waitForFinished(kWaitMilliseconds)) {
        process.kill();
        process.waitForFinished();
        result.err = program + " did not run to its end";
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

} // namespace

Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                  const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(program), ToArguments(arguments));
    if (!process.waitForStarted()) {
        Finished result;
        result.err = program + " did not run to its end";
        return result;
    }
    return WaitForEnd(process, program);
}

Finished RunWithInput(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input, const std::string& folder)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder));
    process.start(QString::fromStdString(program), ToArguments(arguments));
    if (!process.waitForStarted()) {
        Finished result;
        result.err = program + " did not start";
        return result;
    }
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    return WaitForEnd(process, program);
}

SmtpSink::~SmtpSink()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished();
}

std::string SmtpSink::Start(const std::string& folder, std::uint16_t port)
{
    std::vector<std::string> arguments{Script("smtp_sink.py")};
    if (port != 0)
        arguments.insert(arguments.end(), {"--port", std::to_string(port)});
    arguments.push_back(folder);
    process_.start(kPython, ToArguments(arguments));
    if (!process_.waitForStarted())
        return std::string("cannot start ") + kPython;
    while (!process_.canReadLine() && process_.waitForReadyRead(kWaitMilliseconds)) {
    }
    bool isNumber = false;
    port_ = QString::fromLatin1(process_.readLine()).trimmed().toUShort(&isNumber);
    if (!isNumber || port_ == 0)
        return "the SMTP server did not start: " + process_.readAllStandardError().toStdString();
    return {};
}

PythonPeer::~PythonPeer()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished();
}

std::string PythonPeer::Start(const std::string& script, const std::vector<std::string>& arguments)
{
    QStringList list{QString::fromStdString(Script(script.c_str()))};
    list << ToArguments(arguments);
    process_.start(kPython, list);
    if (!process_.waitForStarted())
        return std::string("cannot start ") + kPython;
    while (!process_.canReadLine() && process_.waitForReadyRead(kWaitMilliseconds)) {
    }
    bool isNumber = false;
    port_ = QString::fromLatin1(process_.readLine()).trimmed().toUShort(&isNumber);
    if (!isNumber || port_ == 0)
        return script + " did not start: " + process_.readAllStandardError().toStdString();
    return {};
}

std::vector<std::string> PythonPeer::Stop()
{
    process_.closeWriteChannel();
    process_.waitForFinished(kWaitMilliseconds);
    std::vector<std::string> lines;
    const QStringList printed = QString::fromUtf8(process_.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : printed)
        lines.push_back(line.toStdString());
    return lines;
}

QJsonObject ParseMessage(const std::string& path, std::string& error)
{
    const Finished parse = RunToEnd(kPython, {Script("parse_message.py"), path});
    if (parse.status != 0) {
        error = parse.err;
        return {};
    }
    QJsonParseError parseError{};
    QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(parse.out), &parseError).object();
    if (parseError.error != QJsonParseError::NoError)
        error = "not JSON: " + parse.out;
    return message;
}

std::vector<std::string> Strings(const QJsonValue& value)
{
    std::vector<std::string> strings;
    for (const QJsonValue& item : value.toArray())
        strings.push_back(item.toString().toStdString());
    return strings;
}

std::vector<std::string> Mailboxes(const QJsonValue& value)
{
    std::vector<std::string> mailboxes;
    for (const QJsonValue& item : value.toArray()) {
        QJsonObject entry = item.toObject();
        mailboxes.push_back(entry["name"].toString().toStdString() + " <" +
                            entry["address"].toString().toStdString() + ">");
    }
    return mailboxes;
}

std::string Bytes(const QJsonValue& hex)
{
    return QByteArray::fromHex(hex.toString().toLatin1()).toStdString();
}

} // namespace e2e
