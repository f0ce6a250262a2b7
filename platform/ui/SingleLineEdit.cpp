#include "platform/ui/SingleLineEdit.h"

#include <algorithm>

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

} // namespace

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const
{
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

SingleLineEdit::SingleLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new SingleLineValidator(this));
}

} // namespace platform::ui
