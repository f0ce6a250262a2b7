#include "platform/ui/ComboEdit.h"

#include "platform/ui/SingleLineEdit.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace platform::ui {

ComboEdit::ComboEdit(QWidget* parent)
    : QWidget(parent), edit_(new SingleLineEdit(this)), button_(new QToolButton(this))
{
    button_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    setFocusProxy(edit_);

    connect(button_, &QToolButton::clicked, this, &ComboEdit::buttonClicked);
}

QString ComboEdit::text() const
{
    return edit_->text();
}

void ComboEdit::setText(const QString& text)
{
    edit_->setText(text);
}

} // namespace platform::ui
