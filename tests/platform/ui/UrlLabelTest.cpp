#include "platform/ui/UrlLabel.h"

#include "platform/ui/Contrast.h"
#include "platform/ui/FormFont.h"
#include "tests/support/FakeDesktop.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using platform::ui::UrlLabel;
using testing::ElementsAre;
using testing::IsEmpty;

// A desktop with a mail program and a web browser.
class LinkDesktop : public testsupport::FakeDesktop {
public:
    LinkDesktop()
    {
        SetDefault("x-scheme-handler/mailto", "mail.desktop");
        SetDefault("x-scheme-handler/https", "browser.desktop");
    }
};

struct ClickCase {
    const char* name;
    const char* caption; // UTF-8
    const char* target;  // UTF-8
    const char* opened;  // what xdg-open gets (UTF-8), or nullptr when nothing may start
    const char* scheme;  // the handler the desktop is asked for first
};

void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.name;
}

class UrlLabelClick : public testing::TestWithParam<ClickCase> {};

TEST_P(UrlLabelClick, HandsItsTextToTheDesktop)
{
    const ClickCase& c = GetParam();
    LinkDesktop desktop;
    UrlLabel label;
    label.setCaption(c.caption);
    label.setTarget(c.target);
    label.resize(100, 20);

    QTest::mouseClick(&label, Qt::LeftButton);

    if (!c.opened) {
        EXPECT_THAT(desktop.waited(), IsEmpty());
        EXPECT_THAT(desktop.detached(), IsEmpty());
        return;
    }
    ASSERT_FALSE(desktop.waited().empty());
    EXPECT_EQ(desktop.waited()[0].program, "xdg-mime");
    EXPECT_THAT(desktop.waited()[0].arguments,
                ElementsAre("query", "default", std::string("x-scheme-handler/") + c.scheme));
    ASSERT_EQ(desktop.detached().size(), 1u);
    EXPECT_EQ(desktop.detached()[0].program, "xdg-open");
    EXPECT_THAT(desktop.detached()[0].arguments, ElementsAre(c.opened));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlLabelClick,
    testing::Values(
        ClickCase{"TargetBeforeCaption", "kestrel@example.org", "mailto:kestrel@example.org",
                  "mailto:kestrel@example.org", "mailto"},
        ClickCase{"CaptionWithoutTarget", "https://quillon.example.org/", "", "https://quillon.example.org/",
                  "https"},
        ClickCase{"TargetWithoutCaption", "", "https://vorlak.example.org/", "https://vorlak.example.org/",
                  "https"},
        ClickCase{"CaptionInAnyScript", "mailto:rené.ayşe@example.org", "", "mailto:rené.ayşe@example.org",
                  "mailto"},
        ClickCase{"NoText", "", "", nullptr, nullptr},
        ClickCase{"BlankCaption", "   ", "", nullptr, nullptr},
        // A target that is there but blank is not replaced by the caption.
        ClickCase{"BlankTarget", "mailto:kestrel@example.org", " \t ", nullptr, nullptr}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(UrlLabel, OnlyTheLeftButtonOpens)
{
    LinkDesktop desktop;
    UrlLabel label;
    label.setCaption("mailto:kestrel@example.org");
    label.resize(100, 20);
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::MiddleButton);
    EXPECT_THAT(desktop.detached(), IsEmpty());

    // A press that is let go outside the label is no click.
    QTest::mousePress(&label, Qt::LeftButton);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_THAT(desktop.detached(), IsEmpty());
}

TEST(UrlLabel, CaptionIsTheLabelTextInUtf8)
{
    UrlLabel label;
    label.setCaption("café ş 東京 <b>x</b>");
    EXPECT_EQ(label.text(), QString::fromUtf16(u"caf\u00e9 \u015f \u6771\u4eac <b>x</b>"));
    EXPECT_EQ(label.Caption(), "café ş 東京 <b>x</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(UrlLabel, BlueUnderlinedHandInTheWindowsFont)
{
    QWidget window;
    auto* label = new UrlLabel(&window);
    label->setCaption("My Page");
    platform::ui::UseFormFont(window);

    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label->foregroundRole(), QPalette::Link);
    EXPECT_EQ(label->palette().color(QPalette::Link), QColor(Qt::blue)) << "the light default palette's link";
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_EQ(label->font().family(), window.font().family());

    // The window's font may change later; the link keeps following it.
    QFont larger = window.font();
    larger.setFamily("Courier New");
    larger.setPixelSize(15);
    window.setFont(larger);
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(label->font().family(), "Courier New");
    EXPECT_TRUE(label->font().underline());
    EXPECT_FALSE(window.font().underline());
}

TEST(UrlLabel, PopupMenuCopiesTheCaption)
{
    LinkDesktop desktop;
    UrlLabel label;
    label.setCaption("kestrel@example.org é");
    label.setTarget("mailto:kestrel@example.org");
    QApplication::clipboard()->setText("before");

    std::unique_ptr<QMenu> menu = label.CreatePopupMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* copy = menu->actions()[0];
    EXPECT_EQ(copy->text(), "Copy");
    copy->trigger();

    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("kestrel@example.org \u00e9"));
    EXPECT_THAT(desktop.detached(), IsEmpty());
}

// Runs inside a menu's own loop: takes "Copy" and closes it, or closes whatever menu is open
// so that a wrong menu cannot hang the test.
void TakeCopyFromTheOpenMenu(QStringList& shown)
{
    QTimer::singleShot(0, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no pop-up menu is open";
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu*>(widget) && widget->isVisible())
                    widget->close();
            return;
        }
        for (QAction* action : menu->actions())
            shown << action->text();
        if (!menu->actions().isEmpty())
            menu->actions()[0]->trigger();
        menu->close();
    });
}

TEST(UrlLabel, ContextMenuShowsThePopupMenu)
{
    UrlLabel label;
    label.setCaption("quillon@example.org");
    label.resize(100, 20);
    QApplication::clipboard()->setText("before");

    QStringList shown;
    TakeCopyFromTheOpenMenu(shown);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&label, &event);

    EXPECT_EQ(shown, QStringList{"Copy"});
    EXPECT_EQ(QApplication::clipboard()->text(), "quillon@example.org");
}

TEST(UrlLabel, TheKeyboardOpensItAndShowsItsMenu)
{
    LinkDesktop desktop;
    QWidget window;
    auto* label = new UrlLabel(&window);
    label->setCaption("quillon@example.org");
    label->setTarget("mailto:quillon@example.org");
    EXPECT_TRUE(label->focusPolicy() & Qt::TabFocus);

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(label, key);
    ASSERT_EQ(desktop.detached().size(), 2u);
    EXPECT_THAT(desktop.detached().back().arguments, ElementsAre("mailto:quillon@example.org"));

    QApplication::clipboard()->setText("before");
    QStringList shown;
    TakeCopyFromTheOpenMenu(shown);
    QTest::keyClick(label, Qt::Key_Menu);
    EXPECT_EQ(shown, QStringList{"Copy"});
    EXPECT_EQ(QApplication::clipboard()->text(), "quillon@example.org");
}

// What a screen reader sees: a link by its caption, which its press action opens and whose
// menu action offers "Copy".
TEST(UrlLabel, AScreenReaderSeesALinkWithAPressAction)
{
    LinkDesktop desktop;
    QWidget window;
    auto* label = new UrlLabel(&window);
    label->setCaption("My Page");
    label->setTarget("https://quillon.example.org/");
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), "My Page");
    EXPECT_TRUE(link->state().focusable);
    QAccessibleActionInterface* actions = link->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));

    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    ASSERT_EQ(desktop.detached().size(), 1u);
    EXPECT_THAT(desktop.detached().back().arguments, ElementsAre("https://quillon.example.org/"));
}

// A dark palette whose own link colour is too dark on its background to read (a ratio near 3,
// as many dark themes have): the link takes the nearest colour that reads, and goes back to the
// palette's own on a palette where that reads.
TEST(UrlLabel, ALinkStaysReadableUnderADarkPalette)
{
    QWidget window;
    auto* label = new UrlLabel(&window);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    ASSERT_LT(platform::ui::ContrastRatio(dark.color(QPalette::Link), dark.color(QPalette::Window)), 4.5);
    window.setPalette(dark);
    const QColor shown = label->palette().color(QPalette::Link);
    EXPECT_GE(platform::ui::ContrastRatio(shown, dark.color(QPalette::Window)), 4.5) << shown.name().toStdString();
    EXPECT_GT(shown.blueF(), shown.redF()) << "still a blue";

    QPalette readable = dark;
    readable.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    window.setPalette(readable);
    EXPECT_EQ(label->palette().color(QPalette::Link), QColor(0x8a, 0xb4, 0xf8));
}

TEST(Contrast, RatiosOfWcag)
{
    struct Row {
        QColor first, second;
        double ratio;
    };
    const Row rows[] = {
        {Qt::black, Qt::white, 21.0}, {Qt::white, Qt::white, 1.0}, {Qt::blue, Qt::white, 8.59},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48}, {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(platform::ui::ContrastRatio(row.first, row.second), row.ratio, 0.01) << row.first.name().toStdString();
        EXPECT_NEAR(platform::ui::ContrastRatio(row.second, row.first), row.ratio, 0.01) << "either way round";
    }
    // A colour that reads is kept; one that does not goes towards white on dark, black on light.
    EXPECT_EQ(platform::ui::ReadableOn(Qt::blue, Qt::white), QColor(Qt::blue));
    const QColor onDark = platform::ui::ReadableOn(Qt::blue, QColor(0x20, 0x20, 0x20));
    EXPECT_GE(platform::ui::ContrastRatio(onDark, QColor(0x20, 0x20, 0x20)), 4.5);
    EXPECT_LT(platform::ui::ContrastRatio(onDark, QColor(0x20, 0x20, 0x20)), 5.0) << "the nearest that reads";
    const QColor onLight = platform::ui::ReadableOn(QColor(0xaa, 0xaa, 0xff), QColor(0xf0, 0xf0, 0xf0));
    EXPECT_GE(platform::ui::ContrastRatio(onLight, QColor(0xf0, 0xf0, 0xf0)), 4.5);
}

} // namespace
