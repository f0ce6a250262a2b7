#include "tests/platform/shell/FakePath.h"

#include <QtGlobal>

#include <filesystem>

namespace shelltest {

FakePath::FakePath() : hadPath_(qEnvironmentVariableIsSet("PATH")), previousPath_(qgetenv("PATH"))
{
    qputenv("PATH", QByteArray::fromStdString(bin_.path()));
}

FakePath::~FakePath()
{
    if (hadPath_)
        qputenv("PATH", previousPath_);
    else
        qunsetenv("PATH");
}

std::string FakePath::Add(const std::string& name, bool executable)
{
    const std::string path = bin_ / name;
    testsupport::WriteFile(path, "");
    using std::filesystem::perms;
    std::filesystem::permissions(path, executable ? perms::owner_all : perms::owner_read | perms::owner_write);
    return path;
}

} // namespace shelltest
