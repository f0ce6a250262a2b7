#include "platform/ui/CaptionRoom.h"

#include "platform/ui/ComboEdit.h"
#include "platform/ui/SingleLineEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace platform::ui {
namespace {

int TextWidth(const QWidget& widget, const QString& text)
{
    return widget.fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// A style draws its frame at fixed widths whatever the size of the control: what a tall probe
// loses of its height to the frame is what a control of any height loses.
constexpr int kProbeHeight = 100;

// The font's line and a pixel above and below it, as Qt's own edit box keeps: an accent over a
// capital or a low descender reaches past the font's ascent and descent.
int LineHeight(const QWidget& control)
{
    const QFontMetrics metrics = control.fontMetrics();
    return metrics.height() + std::max(2, metrics.leading());
}

int EditRoom(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = QRect(0, 0, 200, kProbeHeight);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins text = edit.textMargins();
    const QMargins margins = edit.contentsMargins();
    return LineHeight(edit) + text.top() + text.bottom() + margins.top() + margins.bottom() +
           kProbeHeight - contents.height();
}

int ListRoom(const QComboBox& list)
{
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.rect = QRect(0, 0, 200, kProbeHeight);
    option.editable = list.isEditable();
    option.frame = list.hasFrame();
    const QRect field =
        list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list);
    return LineHeight(list) + kProbeHeight - field.height();
}

int ButtonRoom(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = QRect(0, 0, 200, kProbeHeight);
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button.autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const int line = std::max(LineHeight(button), button.icon().isNull() ? 0 : button.iconSize().height());
    return line + kProbeHeight - contents.height();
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

int LineRoom(const QWidget& control)
{
    // A style sets its margins when it polishes a control, which Qt leaves until the first showing.
    control.ensurePolished();
    if (const auto* box = qobject_cast<const ComboEdit*>(&control))
        return LineRoom(*box->edit());
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control))
        return EditRoom(*edit);
    if (const auto* list = qobject_cast<const QComboBox*>(&control))
        return ListRoom(*list);
    if (const auto* check = qobject_cast<const QCheckBox*>(&control))
        return std::max(LineHeight(*check),
                        check->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, check));
    if (const auto* button = qobject_cast<const QPushButton*>(&control))
        return ButtonRoom(*button);
    return control.sizeHint().height();
}

int LabelsRoom(const QWidget& window, int least)
{
    int room = least;
    for (const QLabel* label : window.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        room = std::max(room, CaptionRoom(*label));
    return room;
}

} // namespace platform::ui
