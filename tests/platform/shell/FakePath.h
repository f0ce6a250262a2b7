#pragma once

#include "tests/support/TempDir.h"

#include <QByteArray>

#include <string>

namespace shelltest {

// A folder of fake programs that is the whole PATH while the object lives. The programs are
// empty files: nothing runs them, the shell layer only has to find them.
class FakePath {
public:
    FakePath();
    ~FakePath();
    FakePath(const FakePath&) = delete;
    FakePath& operator=(const FakePath&) = delete;

    // Adds a program file and returns its path.
    std::string Add(const std::string& name, bool executable = true);
    const std::string& folder() const { return bin_.path(); }

private:
    testsupport::TempDir bin_;
    bool hadPath_;
    QByteArray previousPath_;
};

} // namespace shelltest
