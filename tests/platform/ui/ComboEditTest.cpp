#include "platform/ui/ComboEdit.h"

#include "platform/ui/SingleLineEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using platform::ui::ComboEdit;

// The list shows every choice whatever the box holds, and the box stays free to edit.
TEST(ComboEdit, ChoicesAreOfferedUnderTheBox)
{
    ComboEdit box;
    box.show();
    EXPECT_FALSE(box.listButton()->isVisible());
    box.edit()->setFocus();
    QTest::keyClick(box.edit(), Qt::Key_Down);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list of nothing";

    box.SetChoices({"/one", "/two"}, "Folders found");
    EXPECT_TRUE(box.listButton()->isVisible());
    EXPECT_EQ(box.listButton()->accessibleName(), "Folders found");
    EXPECT_EQ(box.listButton()->focusPolicy(), Qt::NoFocus);
    box.setText("typed by hand");
    box.listButton()->click();
    auto* popup = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->model()->rowCount(), 2);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Enter);
    EXPECT_EQ(box.text(), "/two");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QTest::keyClicks(box.edit(), "/x");
    EXPECT_EQ(box.text(), "/two/x");
    box.SetChoices({}, {});
    EXPECT_FALSE(box.listButton()->isVisible());
}

// A choice shown by a name of its own puts its text into the box, and shows that text as its
// tool tip; choices set again replace the old ones.
TEST(ComboEdit, NamedChoicesPutTheirTextIntoTheBox)
{
    ComboEdit box;
    box.show();
    box.SetChoices({"/old"}, "Accounts");
    box.SetNamedChoices({{"Work", "/p/ImapMail/work"}, {"Local Folders", "/p/Mail/Local Folders"}}, "Accounts");
    EXPECT_EQ(box.ShownChoices(), QStringList({"Work", "Local Folders"}));
    EXPECT_EQ(box.Choices(), QStringList({"/p/ImapMail/work", "/p/Mail/Local Folders"}));
    box.edit()->setFocus();
    QTest::keyClick(box.edit(), Qt::Key_Down);
    auto* popup = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    const QModelIndex second = popup->model()->index(1, 0);
    EXPECT_EQ(second.data(Qt::DisplayRole).toString(), "Local Folders");
    EXPECT_EQ(second.data(Qt::ToolTipRole).toString(), "/p/Mail/Local Folders");
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Enter);
    EXPECT_EQ(box.text(), "/p/Mail/Local Folders");
}

} // namespace
