#include "tests/platform/shell/FakePath.h"

#include <filesystem>

namespace shelltest {

FakePath::FakePath() : path_("PATH", bin_.path()) {}

std::string FakePath::Add(const std::string& name, bool executable)
{
    const std::string path = bin_ / name;
    testsupport::WriteFile(path, "");
    using std::filesystem::perms;
    std::filesystem::permissions(path, executable ? perms::owner_all : perms::owner_read | perms::owner_write);
    return path;
}

} // namespace shelltest
