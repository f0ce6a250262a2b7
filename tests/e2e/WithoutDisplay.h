#pragma once

#include "tests/support/TempDir.h"

#include <QString>
#include <QStringList>

#include <string>

namespace e2e {

struct Ran {
    int exitCode = -1; // -1 when the program did not end by itself
    std::string out;
    std::string err;
};

// Runs the program at `path` to its end without a display, so that only an answer given before
// the application exists can come back, with settings, a Wine prefix and a home of its own
// under `home`. The wait is a watchdog: a run past it fails the test.
Ran RunWithoutDisplay(const QString& path, const QStringList& arguments, const testsupport::TempDir& home,
                      int waitMilliseconds);

} // namespace e2e
