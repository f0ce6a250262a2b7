// The case tables of Qt's Unicode data.
#include "platform/ansi/CaseMapping.h"

#include <QString>

namespace platform::ansi::backend {

std::string FoldEachCharacter(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (QChar& c : text)
        c = c.toCaseFolded().toUpper();
    return text.toStdString();
}

std::string LowerEachCharacter(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (QChar& c : text)
        c = c.toLower();
    return text.toStdString();
}

} // namespace platform::ansi::backend
