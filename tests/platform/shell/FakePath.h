#pragma once

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <string>

namespace shelltest {

// A folder of fake programs that is the whole PATH while the object lives. The programs are
// empty files: nothing runs them, the shell layer only has to find them.
class FakePath {
public:
    FakePath();

    // Adds a program file and returns its path.
    std::string Add(const std::string& name, bool executable = true);
    const std::string& folder() const { return bin_.path(); }

private:
    testsupport::TempDir bin_;
    testsupport::ScopedEnvironment path_;
};

} // namespace shelltest
