#pragma once

#include <QLineEdit>
#include <QValidator>
#include <functional>

namespace platform::ui {

// Keeps a line edit's text to one line of printable characters, the way a one-line edit box
// takes a paste: only the inserted text before its first line break goes in, and other
// control characters are dropped. Qt's own line edit would keep both, and a line break in an
// address or a server name would end up inside a file or on the wire.
//
// A box whose text must be exactly what was given (an address that becomes a rule) refuses
// instead: a change that would bring in a control character, or make the text longer than the
// box holds, is refused whole, nothing of it going in, and told, so that no paste is ever cut
// short or joined into another text.
class SingleLineValidator : public QValidator {
public:
    enum class Refusal { ControlCharacter, TooLong };
    using Refused = std::function<void(Refusal)>;

    using QValidator::QValidator;
    // From now on refuses as above, a text of more than `characters` characters among them.
    void RefuseWhole(int characters, Refused refused);
    State validate(QString& input, int& pos) const override;

private:
    int limit_ = 0; // 0: cuts and drops instead
    Refused refused_;
};

class SingleLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SingleLineEdit(QWidget* parent = nullptr);

    // See SingleLineValidator::RefuseWhole. `refused` runs inside the change that was refused:
    // a box it shows is best shown once the change has ended.
    void RefuseWhole(int characters, SingleLineValidator::Refused refused);

protected:
    // Alt with a letter is a mnemonic, never text: one whose control is disabled, or that no
    // control has, types nothing. AltGr, which the system reports apart from Alt, still types.
    void keyPressEvent(QKeyEvent* event) override;

private:
    SingleLineValidator* validator_;
};

} // namespace platform::ui
