#include "platform/ui/QtTranslation.h"

#include "platform/translation/Translate.h"

#include <QCoreApplication>
#include <QString>

namespace platform::ui {
namespace {

std::string QtTranslated(const char* context, const char* source)
{
    // Without an application object Qt has no translators to ask.
    if (QCoreApplication::instance() == nullptr)
        return source;
    return QCoreApplication::translate(context, source).toStdString();
}

} // namespace

void UseQtTranslation()
{
    platform::translation::UseTranslator(QtTranslated);
}

} // namespace platform::ui
