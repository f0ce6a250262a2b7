#include "platform/ui/CaptionRoom.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace platform::ui {
namespace {

int TextWidth(const QWidget& widget, const QString& text)
{
    return widget.fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

} // namespace

int CaptionRoom(const QLabel& label)
{
    return TextWidth(label, label.text()) + 2 * label.margin() + 2 * label.frameWidth();
}

int CaptionRoom(const QAbstractButton& button)
{
    const QStyle* style = button.style();
    int room = TextWidth(button, button.text());
    if (qobject_cast<const QCheckBox*>(&button))
        return room + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &button) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &button);
    if (!button.icon().isNull())
        room += button.iconSize().width() + 4;
    return room + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
}

int LabelsRoom(const QWidget& window, int least)
{
    int room = least;
    for (const QLabel* label : window.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        room = std::max(room, CaptionRoom(*label));
    return room;
}

} // namespace platform::ui
