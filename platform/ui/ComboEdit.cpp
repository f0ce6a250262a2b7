#include "platform/ui/ComboEdit.h"

#include "platform/ui/SingleLineEdit.h"
#include "platform/ui/StandardIcon.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>

namespace platform::ui {

ComboEdit::ComboEdit(QWidget* parent)
    : QWidget(parent), edit_(new SingleLineEdit(this)), button_(new QToolButton(this)),
      listButton_(new QToolButton(this)), choices_(new QStandardItemModel(this)), completer_(nullptr)
{
    button_->setIcon(StandardIcon(QStyle::SP_DirOpenIcon));
    button_->setFocusPolicy(Qt::StrongFocus);
    button_->setCursor(Qt::ArrowCursor);
    button_->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(listButton_);
    layout->addWidget(button_);
    setFocusProxy(edit_);

    // The list is reached from the box with the Down key, so its arrow takes no focus of its own.
    listButton_->setArrowType(Qt::DownArrow);
    listButton_->setFocusPolicy(Qt::NoFocus);
    listButton_->setCursor(Qt::ArrowCursor);
    listButton_->hide();
    edit_->installEventFilter(this);

    connect(button_, &QToolButton::clicked, this, &ComboEdit::buttonClicked);
    connect(listButton_, &QToolButton::clicked, this, &ComboEdit::ShowChoices);
}

namespace {

// The text that a choice puts into the box, apart from the name it is shown by.
constexpr int kTextRole = Qt::UserRole;

QStringList ColumnOf(const QStandardItemModel& model, int role)
{
    QStringList column;
    for (int row = 0; row < model.rowCount(); ++row)
        column << model.item(row)->data(role).toString();
    return column;
}

} // namespace

void ComboEdit::SetChoices(const QStringList& choices, const QString& listName)
{
    QList<Choice> named;
    for (const QString& choice : choices)
        named.push_back({choice, choice});
    SetNamedChoices(named, listName);
}

void ComboEdit::SetNamedChoices(const QList<Choice>& choices, const QString& listName)
{
    // The list is made for the first choices: a box without any, most of them, is made the
    // sooner.
    if (!completer_ && !choices.isEmpty()) {
        completer_ = new QCompleter(this);
        completer_->setModel(choices_);
        completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer_->setCompletionRole(kTextRole);
        completer_->setWidget(edit_);
        connect(completer_, qOverload<const QString&>(&QCompleter::activated), edit_, &QLineEdit::setText);
    }
    choices_->clear();
    for (const Choice& choice : choices) {
        auto* item = new QStandardItem(choice.shown);
        item->setData(choice.text, kTextRole);
        item->setToolTip(choice.text);
        item->setEditable(false);
        choices_->appendRow(item);
    }
    listButton_->setAccessibleName(listName);
    listButton_->setToolTip(listName);
    listButton_->setVisible(!choices.isEmpty());
}

QStringList ComboEdit::Choices() const
{
    return ColumnOf(*choices_, kTextRole);
}

QStringList ComboEdit::ShownChoices() const
{
    return ColumnOf(*choices_, Qt::DisplayRole);
}

void ComboEdit::ShowChoices()
{
    if (choices_->rowCount() == 0 || !completer_)
        return;
    completer_->setCompletionPrefix(QString());
    completer_->complete(edit_->rect());
}

void ComboEdit::SetAccessibleNames(const QString& boxName, const QString& buttonName)
{
    setAccessibleName(boxName);
    edit_->setAccessibleName(boxName);
    button_->setAccessibleName(buttonName);
    button_->setToolTip(buttonName);
}

// Down opens the list of choices, as in a combo box. A tool button presses with Space only;
// Enter would reach the dialog and press its default button instead.
bool ComboEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !(completer_ && completer_->popup()->isVisible())) {
        ShowChoices();
        return choices_->rowCount() > 0;
    }
    if (watched == button_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            button_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString ComboEdit::text() const
{
    return edit_->text();
}

// A folder's path is told by its start: a long one shows its drive and first folders, not the
// end that a line edit scrolls to.
void ComboEdit::setText(const QString& text)
{
    edit_->setText(text);
    edit_->setCursorPosition(0);
}

} // namespace platform::ui
