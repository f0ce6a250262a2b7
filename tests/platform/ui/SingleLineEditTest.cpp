#include "platform/ui/SingleLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

namespace {

using platform::ui::SingleLineEdit;

struct PasteCase {
    const char* name;
    QString before;
    int selectionStart; // the cursor when selectionLength is 0
    int selectionLength;
    QString clipboard;
    QString after;
};

class SingleLineEditPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(SingleLineEditPaste, KeepsOneLineOfPrintableText)
{
    const PasteCase& c = GetParam();
    SingleLineEdit edit;
    edit.setMaxLength(90);
    edit.setText(c.before);
    edit.setSelection(c.selectionStart, c.selectionLength);
    QApplication::clipboard()->setText(c.clipboard);
    edit.paste();
    EXPECT_EQ(edit.text(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleLineEditPaste,
    testing::Values(
        PasteCase{"PlainText", "", 0, 0, "a@b.example", "a@b.example"},
        PasteCase{"StopsAtLineFeed", "", 0, 0, "first@x.example\nsecond@x.example", "first@x.example"},
        PasteCase{"StopsAtCarriageReturn", "", 0, 0, "first\r\nRCPT TO:<x>", "first"},
        PasteCase{"KeepsTextAfterCursor", "ab", 1, 0, "x\ny", "axb"},
        PasteCase{"SameLettersAroundCursor", "aa", 1, 0, "a\n", "aaa"},
        PasteCase{"BreakFirstInsertsNothing", "abc", 3, 0, "\nabc", "abc"},
        PasteCase{"ReplacesSelection", "abcd", 1, 2, "q\nr", "aqd"},
        PasteCase{"DropsOtherControls", "", 0, 0, QString("a\tb") + QChar(0x07) + "c", "abc"},
        PasteCase{"UnicodeLineSeparator", "", 0, 0, QString("a") + QChar(0x2028) + "b", "a"},
        PasteCase{"CutToMaximumLength", "", 0, 0, QString(100, 'x'), QString(90, 'x')},
        PasteCase{"MaximumLengthReached", QString(90, 'y'), 90, 0, "z", QString(90, 'y')}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST(SingleLineEdit, SetTextKeepsFirstLine)
{
    SingleLineEdit edit;
    edit.setText("one\ntwo");
    EXPECT_EQ(edit.text(), "one");
}

TEST(SingleLineEdit, TypingAfterPasteKeepsWorking)
{
    SingleLineEdit edit;
    QApplication::clipboard()->setText("ab\ncd");
    edit.paste();
    edit.insert("e");
    EXPECT_EQ(edit.text(), "abe");
    EXPECT_EQ(edit.cursorPosition(), 3);
}

} // namespace
