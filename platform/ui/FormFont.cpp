#include "platform/ui/FormFont.h"

#include <QWidget>

namespace platform::ui {

void UseFormFont(QWidget& form)
{
    QFont font = form.font();
    font.setPixelSize(11);
    form.setFont(font);
}

} // namespace platform::ui
