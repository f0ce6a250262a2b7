#include "platform/ui/SingleLineEdit.h"

#include <QKeyEvent>

#include <algorithm>
#include <optional>

namespace platform::ui {
namespace {

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control || IsLineBreak(c);
}

// Characters, not UTF-16 units: a character outside the Basic Multilingual Plane is one.
int CharacterCount(const QString& text)
{
    return static_cast<int>(text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); }));
}

} // namespace

void SingleLineValidator::RefuseWhole(int characters, Refused refused)
{
    limit_ = characters;
    refused_ = std::move(refused);
}

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const
{
    if (limit_ > 0) {
        // The text before the change was acceptable, so what is wrong now came in with it.
        std::optional<Refusal> refusal;
        if (std::any_of(input.begin(), input.end(), IsControl))
            refusal = Refusal::ControlCharacter;
        else if (CharacterCount(input) > limit_)
            refusal = Refusal::TooLong;
        if (!refusal)
            return Acceptable;
        if (refused_)
            refused_(*refusal);
        return Invalid;
    }
    // The text before the change held no control character, and the cursor stands right after
    // what was inserted, so a line break before the cursor marks the inserted text to cut.
    const int cursor = std::clamp(pos, 0, static_cast<int>(input.size()));
    for (int i = 0; i < cursor; ++i) {
        if (IsLineBreak(input[i])) {
            input.remove(i, cursor - i);
            pos = i;
            break;
        }
    }
    for (int i = static_cast<int>(input.size()) - 1; i >= 0; --i) {
        if (IsControl(input[i])) {
            input.remove(i, 1);
            if (i < pos)
                --pos;
        }
    }
    return Acceptable;
}

SingleLineEdit::SingleLineEdit(QWidget* parent) : QLineEdit(parent), validator_(new SingleLineValidator(this))
{
    setValidator(validator_);
}

void SingleLineEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers chord = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (chord == Qt::AltModifier && !event->text().isEmpty() && event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SingleLineEdit::RefuseWhole(int characters, SingleLineValidator::Refused refused)
{
    validator_->RefuseWhole(characters, std::move(refused));
}

} // namespace platform::ui
