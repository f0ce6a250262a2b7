// The windows served by the keyboard alone: Enter, and Alt with each label's or button's letter.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/options/OptionsDialog.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

using gorvane::Program;
using gorvane::TfrmOptions;

class KeyboardTest : public testsupport::AppFixture {
protected:
    // Shortcuts reach only the active window.
    static void Activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(KeyboardTest, EnterInTheAddressBoxPressesReject)
{
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    Activate(main);
    main.edEmail->setFocus();
    QTest::keyClick(main.edEmail, Qt::Key_Return);
    EXPECT_TRUE(boxes_.boxes().empty()) << "Enter in an empty box, with Reject! disabled, did something";

    // Eudora's rule file is missing: the box that Reject! shows first tells that it was pressed.
    main.cmbClient->setCurrentIndex(1);
    QTest::keyClicks(main.edEmail, "spam@example.org");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        boxes_.clear();
        QTest::keyClick(main.edEmail, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_EQ(boxes_.boxes().size(), 1u) << key;
        const std::string& text = boxes_.boxes()[0].text;
        EXPECT_EQ(text.substr(0, text.find('\n')), "I think you have selected the wrong directory. I couldn't find filters.pce in it.");
    }
}

// Each label's letter takes the focus to its box, the folder boxes with a browse button too.
TEST_F(KeyboardTest, AltWithALabelsLetterFocusesItsBox)
{
    TfrmOptions options;
    options.cbNotify->setChecked(true);
    Activate(options);
    struct Row {
        char letter;
        QWidget* focused;
    } rows[] = {
        {'p', options.edPegasus->edit()}, {'e', options.edEudora->edit()},  {'n', options.edNetscape->edit()},
        {'h', options.edThunderbird->edit()}, {'m', options.edServer}, {'r', options.edRAddress},
        {'y', options.edName},
    };
    for (const Row& row : rows) {
        options.btnOk->setFocus();
        QTest::keyClick(QApplication::focusWidget(), row.letter, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), row.focused) << "Alt+" << row.letter;
    }
}

// The letter of a disabled control, or of none, is not typed into the box that has the focus.
TEST_F(KeyboardTest, ALetterWhoseControlIsDisabledTypesNothing)
{
    {
        TfrmOptions options;
        ASSERT_FALSE(options.cbNotify->isChecked());
        Activate(options);
        QLineEdit* box = options.edPegasus->edit();
        box->setFocus();
        box->setCursorPosition(box->text().size());
        // Edit..., SMTP Server, Server..., Return Address, Your Name: all disabled; no control has "q".
        for (char letter : {'t', 'm', 'v', 'r', 'y', 'q'}) {
            QTest::keyClick(box, letter, Qt::AltModifier);
            EXPECT_EQ(box->text(), "C:\\PMAIL") << "Alt+" << letter;
            EXPECT_EQ(QApplication::focusWidget(), box) << "Alt+" << letter;
        }
        // Typing stays typing, capitals included.
        QTest::keyClicks(box, "x");
        QTest::keyClick(box, 'Y', Qt::ShiftModifier);
        EXPECT_EQ(box->text(), "C:\\PMAILxY");
    }
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    Activate(main);
    main.edEmail->setFocus();
    ASSERT_FALSE(main.btnIgnore->isEnabled());
    QTest::keyClick(main.edEmail, 'r', Qt::AltModifier);
    EXPECT_EQ(main.edEmail->text(), "");
    EXPECT_TRUE(boxes_.boxes().empty());
}

} // namespace
