/*
 * Runs a program as a child process with the display variables removed and its home directories
 * moved under the test's own, then returns its exit code and both outputs.
 */
#include "tests/e2e/WithoutDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace e2e {

Ran RunWithoutDisplay(const QString& path, const QStringList& arguments, const testsupport::TempDir& home,
                      int waitMilliseconds)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since it could name a platform that needs no display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    environment.insert("WINEPREFIX", QString::fromStdString(home / "wine"));
    environment.insert("HOME", QString::fromStdString(home / "home"));
    program.setProcessEnvironment(environment);
    program.start(path, arguments);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(program.waitForFinished(waitMilliseconds));
    // A crash has no exit code of its own, so it gives -1.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            program.readAllStandardOutput().toStdString(), program.readAllStandardError().toStdString()};
}

} // namespace e2e
