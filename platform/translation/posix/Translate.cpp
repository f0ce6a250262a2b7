// Qt's translation, so that the translators a program installs serve these texts as they serve
// its windows'. No application object is needed: without one, or without a translator, Qt
// gives the source back.
#include "platform/translation/Translate.h"

#include <QCoreApplication>
#include <QString>

namespace platform::translation {

std::string Translate(const char* context, const char* source)
{
    if (QCoreApplication::instance() == nullptr)
        return source;
    return QCoreApplication::translate(context, source).toStdString();
}

} // namespace platform::translation
