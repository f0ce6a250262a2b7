#include "platform/shell/ProcessRunner.h"

#include "platform/seam/Replaceable.h"

#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <utility>

namespace platform::shell {
namespace {

// The waited-for programs are the desktop's quick query tools; one that hangs must not freeze
// the window that asked.
constexpr int kWaitLimitMs = 5000;

QStringList ToQStringList(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list.append(QString::fromStdString(argument));
    return list;
}

ProcessResult RunAndWait(const ProcessRequest& request)
{
    QProcess process;
    process.setProgram(QString::fromStdString(request.program));
    process.setArguments(ToQStringList(request.arguments));
    if (!request.workingDirectory.empty())
        process.setWorkingDirectory(QString::fromStdString(request.workingDirectory));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();

    ProcessResult result;
    if (!process.waitForStarted(kWaitLimitMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(kWaitLimitMs)) {
        process.kill();
        process.waitForFinished(kWaitLimitMs);
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput().toStdString();
    return result;
}

ProcessResult StartDetached(const ProcessRequest& request)
{
    ProcessResult result;
    result.started = QProcess::startDetached(QString::fromStdString(request.program),
                                             ToQStringList(request.arguments),
                                             QString::fromStdString(request.workingDirectory));
    return result;
}

// A nested loop, as a modal box has, so the windows still paint and the mail sender goes on; user
// input waits until the watch is over, so no handler runs again inside the one that asked.
ProcessResult StartWatched(const ProcessRequest& request)
{
    auto* process = new QProcess;
    process->setProgram(QString::fromStdString(request.program));
    process->setArguments(ToQStringList(request.arguments));
    if (!request.workingDirectory.empty())
        process->setWorkingDirectory(QString::fromStdString(request.workingDirectory));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    ProcessResult result;
    if (!process->waitForStarted(kWaitLimitMs)) {
        delete process;
        return result;
    }
    result.started = true;
    if (process->state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer watch;
        watch.setSingleShot(true);
        QObject::connect(&watch, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        watch.start(request.watchMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process->state() == QProcess::NotRunning) {
        result.ended = true;
        if (process->exitStatus() == QProcess::NormalExit)
            result.exitCode = process->exitCode();
        delete process;
    } else {
        // It runs on (an opener may stay as long as the program it started); reaped when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
    return result;
}

ProcessResult RunRealProcess(const ProcessRequest& request)
{
    if (request.waitForOutput)
        return RunAndWait(request);
    return request.watchMs > 0 ? StartWatched(request) : StartDetached(request);
}

Replaceable<ProcessResult(const ProcessRequest&)>& CurrentRunner()
{
    static Replaceable<ProcessResult(const ProcessRequest&)> runner(RunRealProcess);
    return runner;
}

} // namespace

ProcessResult RunProcess(const ProcessRequest& request)
{
    return CurrentRunner()(request);
}

ProcessRunner SetProcessRunner(ProcessRunner runner)
{
    return CurrentRunner().Replace(std::move(runner));
}

} // namespace platform::shell
