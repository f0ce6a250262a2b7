#include "platform/shell/ProgramSearch.h"

#include <QStandardPaths>
#include <QString>

namespace platform::shell {

std::string FindProgram(const std::string& name)
{
    if (name.empty())
        return {};
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

} // namespace platform::shell
