#pragma once

#include <QWidget>

class QToolButton;

namespace platform::ui {

class SingleLineEdit;

// A one-line edit box with a browse button at its right end. Its text is the property "text",
// so the settings storage can keep it like any other edit box's text.
class ComboEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit ComboEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    SingleLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }

signals:
    void buttonClicked();

private:
    SingleLineEdit* edit_;
    QToolButton* button_;
};

} // namespace platform::ui
