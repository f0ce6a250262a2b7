#pragma once

#include <QWidget>

class QCompleter;
class QStandardItemModel;
class QToolButton;

namespace platform::ui {

class SingleLineEdit;

// A one-line edit box with a browse button at its right end. Its text is the property "text",
// so the settings storage can keep it like any other edit box's text; a text set so is shown
// from its start. The button takes the
// focus after the box, and Space or Enter presses it.
class ComboEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit ComboEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    SingleLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }

    // What screen readers call the box (its label's text) and its button (also its tool tip).
    void SetAccessibleNames(const QString& boxName, const QString& buttonName);

    // Offers texts to choose from in a list under the box, opened by an arrow button before the
    // browse button or by the Down key; the box stays free to edit. No choices, no arrow.
    void SetChoices(const QStringList& choices, const QString& listName);
    // The same, each choice shown by a name of its own, its text as its tool tip.
    struct Choice {
        QString shown;
        QString text;
    };
    void SetNamedChoices(const QList<Choice>& choices, const QString& listName);
    // The texts that the choices put into the box, and the names the list shows them by.
    QStringList Choices() const;
    QStringList ShownChoices() const;
    QToolButton* listButton() const { return listButton_; }
    void ShowChoices();

signals:
    void buttonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SingleLineEdit* edit_;
    QToolButton* button_;
    QToolButton* listButton_;
    QStandardItemModel* choices_;
    // Made with the first choices.
    QCompleter* completer_;
};

} // namespace platform::ui
