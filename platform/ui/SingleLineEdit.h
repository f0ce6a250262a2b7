#pragma once

#include <QLineEdit>
#include <QValidator>

namespace platform::ui {

// Keeps a line edit's text to one line of printable characters, the way a one-line edit box
// takes a paste: only the inserted text before its first line break goes in, and other
// control characters are dropped. Qt's own line edit would keep both, and a line break in an
// address or a server name would end up inside a file or on the wire.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

class SingleLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SingleLineEdit(QWidget* parent = nullptr);
};

} // namespace platform::ui
