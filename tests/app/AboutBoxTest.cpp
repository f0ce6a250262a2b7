#include "app/about/AboutBox.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/UrlLabel.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

using gorvane::TfrmAbout;
using platform::ui::UrlLabel;
using testing::ElementsAre;

class AboutBoxTest : public testing::Test {
protected:
    AboutBoxTest()
    {
        desktop_.SetDefault("x-scheme-handler/mailto", "mail.desktop");
        desktop_.SetDefault("x-scheme-handler/https", "browser.desktop");
    }

    // Shows the box modally; `end` runs inside the showing and should end it.
    int ShowModalAndThen(const std::function<void()>& end)
    {
        QTimer::singleShot(0, &about_, end);
        return about_.ShowModal();
    }

    testsupport::FakeDesktop desktop_;
    testsupport::MessageBoxRecorder boxes_;
    TfrmAbout about_;
};

TEST_F(AboutBoxTest, CaptionAndResizableSize)
{
    EXPECT_EQ(about_.windowTitle(), "About Mobrey");
    // Its own 294 pixels, or wider where the thanks and their address need it for one line.
    EXPECT_GE(about_.width(), 294);
    EXPECT_EQ(about_.height(), 254);
    about_.resize(400, 320);
    EXPECT_EQ(about_.size(), QSize(400, 320));
}

// "If you like this program, please thank" and the address it thanks stay on one line, whatever
// the font's measure: the box widens for them.
TEST_F(AboutBoxTest, TheThanksAndTheirAddressShareOneLine)
{
    const QFont before = QApplication::font();
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}) {
        QApplication::setFont(QFont(family));
        TfrmAbout about;
        about.ShowOffScreen();
        QLabel* thanks = about.lblThanks;
        EXPECT_EQ(thanks->text(), "If you like this program, please thank");
        EXPECT_LT(thanks->height(), 2 * thanks->fontMetrics().lineSpacing()) << family;
        EXPECT_GE(thanks->width(), thanks->fontMetrics().horizontalAdvance(thanks->text())) << family;
        EXPECT_EQ(thanks->geometry().bottom(), about.lnkThanked->geometry().bottom()) << family;
        EXPECT_LT(thanks->geometry().right(), about.lnkThanked->x()) << family;
        EXPECT_GE(about.lnkThanked->width(), about.lnkThanked->sizeHint().width()) << family;
        EXPECT_TRUE(about.rect().contains(about.lnkThanked->geometry())) << family;
    }
    QApplication::setFont(before);
}

TEST_F(AboutBoxTest, CentredOnTheScreenWheneverShown)
{
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (int showing = 0; showing < 2; ++showing) {
        about_.ShowOffScreen();
        EXPECT_LE((about_.frameGeometry().center() - screenCentre).manhattanLength(), 1) << showing;
        about_.move(about_.pos() + QPoint(40, 30));
    }
}

TEST_F(AboutBoxTest, TitleInBoldCourierNewOfNineteenPixels)
{
    EXPECT_EQ(about_.lblTitle->text(), "Gorvane v1.0");
    const QFont font = about_.lblTitle->font();
    EXPECT_EQ(font.family(), "Courier New");
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pixelSize(), 19);
    EXPECT_EQ(about_.lblTitle->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The rest of the box keeps the form's font.
    EXPECT_EQ(about_.lblCredit->font().pixelSize(), 11);
    EXPECT_EQ(about_.lnkThanked->font().pixelSize(), 11);
}

// Tab visits the links in the order they are read, then OK.
TEST_F(AboutBoxTest, TabReachesEveryLinkThenOk)
{
    about_.ShowOffScreen();
    std::vector<QWidget*> visited;
    QWidget* widget = about_.lnkThanked;
    for (int step = 0; step < 5; ++step, widget = widget->nextInFocusChain()) {
        while (!(widget->focusPolicy() & Qt::TabFocus))
            widget = widget->nextInFocusChain();
        visited.push_back(widget);
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{about_.lnkThanked, about_.lnkEmail, about_.lnkPage, about_.lnkGroup,
                                              about_.btnOK}));
    about_.close();
}

// Under a dark palette the title is drawn in the palette's text colour and the links in a blue
// that reads on the dark background: both reach WCAG AA's 4.5.
TEST_F(AboutBoxTest, TitleAndLinksReadableUnderADarkPalette)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Link, QColor(0x1d, 0x54, 0x9f));
    about_.setPalette(dark);
    const QColor background = dark.color(QPalette::Window);
    EXPECT_GE(platform::ui::ContrastRatio(about_.lblTitle->palette().color(about_.lblTitle->foregroundRole()), background), 4.5);
    for (UrlLabel* link : {about_.lnkThanked, about_.lnkEmail, about_.lnkPage, about_.lnkGroup})
        EXPECT_GE(platform::ui::ContrastRatio(link->palette().color(link->foregroundRole()), background), 4.5)
            << link->Caption();
}

TEST_F(AboutBoxTest, TextsAndTheOkButton)
{
    EXPECT_EQ(about_.lblCredit->text(), "by Quillon");
    EXPECT_EQ(about_.lblThanks->text(), "If you like this program, please thank");
    EXPECT_EQ(about_.btnOK->text(), "OK");
    EXPECT_FALSE(about_.btnOK->icon().isNull());
    EXPECT_TRUE(about_.btnOK->isDefault());
}

TEST_F(AboutBoxTest, EachLinkHandsItsTargetToTheDesktop)
{
    struct Case {
        UrlLabel* link;
        const char* caption;
        const char* target;
    } cases[] = {
        {about_.lnkThanked, "kestrel@example.org", "mailto:kestrel@example.org"},
        {about_.lnkEmail, "My Email Addy", "mailto:quillon@example.org"},
        {about_.lnkPage, "My Page", "https://quillon.example.org/"},
        {about_.lnkGroup, "Vorlak", "https://vorlak.example.org/"},
    };
    about_.ShowOffScreen();
    for (const Case& c : cases) {
        EXPECT_EQ(c.link->Caption(), c.caption);
        EXPECT_EQ(c.link->Target(), c.target);
        const std::size_t before = desktop_.detached().size();
        QTest::mouseClick(c.link, Qt::LeftButton);
        ASSERT_EQ(desktop_.detached().size(), before + 1) << c.caption;
        EXPECT_EQ(desktop_.detached().back().program, "xdg-open");
        EXPECT_THAT(desktop_.detached().back().arguments, ElementsAre(c.target));
    }
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(AboutBoxTest, PictureIsThirtyTwoSquareWithItsBlueTransparent)
{
    QFile file(":/about/about.bmp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 30);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24u) << "bits per pixel";
    const QImage drawn = QImage::fromData(bytes, "BMP");
    ASSERT_EQ(drawn.size(), QSize(32, 32));

    const QImage shown = about_.imgLogo->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(32, 32));
    int blue = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool isBlue = drawn.pixel(x, y) == qRgb(0, 0, 255);
            blue += isBlue;
            EXPECT_EQ(qAlpha(shown.pixel(x, y)), isBlue ? 0 : 255) << x << "," << y;
        }
    }
    EXPECT_GT(blue, 0);
    EXPECT_LT(blue, 32 * 32);
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(AboutBoxTest, ControlsFitTheWindowTopToBottom)
{
    about_.ShowOffScreen();
    const std::vector<QWidget*> controls = {
        about_.imgLogo, about_.lblTitle, about_.lblCredit, about_.lblExplanation, about_.lblThanks,
        about_.lnkThanked, about_.lblClosing, about_.lnkEmail, about_.lnkPage, about_.lnkGroup, about_.btnOK};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QString name = controls[i]->objectName();
        EXPECT_TRUE(about_.rect().contains(controls[i]->geometry())) << name.toStdString();
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << name.toStdString() << " " << controls[j]->objectName().toStdString();
    }
    for (QLabel* paragraph : {about_.lblExplanation, about_.lblThanks, about_.lblClosing})
        EXPECT_GE(paragraph->height(), paragraph->heightForWidth(paragraph->width()))
            << paragraph->objectName().toStdString() << " is cut";
    // The two paragraphs are a few lines each at the box's own width.
    for (QLabel* paragraph : {about_.lblExplanation, about_.lblClosing}) {
        const int lines = paragraph->height() / paragraph->fontMetrics().lineSpacing();
        EXPECT_GE(lines, 2) << paragraph->objectName().toStdString();
        EXPECT_LE(lines, 4) << paragraph->objectName().toStdString();
    }

    auto top = [](QWidget* w) { return w->geometry().top(); };
    auto bottom = [](QWidget* w) { return w->geometry().bottom(); };
    EXPECT_EQ(about_.objectName(), "frmAbout");
    EXPECT_EQ(top(about_.imgLogo), top(about_.lblTitle));
    EXPECT_LT(about_.imgLogo->geometry().right(), about_.lblTitle->x());
    EXPECT_LT(bottom(about_.lblTitle), top(about_.lblCredit));
    EXPECT_LT(std::max(bottom(about_.imgLogo), bottom(about_.lblCredit)), top(about_.lblExplanation));
    EXPECT_LT(bottom(about_.lblExplanation), top(about_.lblThanks));
    // The address follows the last line of the sentence.
    EXPECT_EQ(bottom(about_.lnkThanked), bottom(about_.lblThanks));
    EXPECT_LT(about_.lblThanks->geometry().right(), about_.lnkThanked->x());
    EXPECT_LT(bottom(about_.lblThanks), top(about_.lblClosing));
    EXPECT_LT(bottom(about_.lblClosing), top(about_.lnkEmail));
    EXPECT_EQ(top(about_.lnkPage), top(about_.lnkEmail));
    EXPECT_EQ(top(about_.lnkGroup), top(about_.lnkEmail));
    EXPECT_LT(about_.lnkEmail->geometry().right(), about_.lnkPage->x());
    EXPECT_LT(about_.lnkPage->geometry().right(), about_.lnkGroup->x());
    EXPECT_LT(bottom(about_.lnkEmail), top(about_.btnOK));
    EXPECT_LE(std::abs(about_.btnOK->geometry().center().x() - about_.rect().center().x()), 1);
}

TEST_F(AboutBoxTest, InAWideWindowTheThanksTakeOneLineFromTheMargin)
{
    about_.resize(600, 254);
    about_.ShowOffScreen();
    QLabel* thanks = about_.lblThanks;
    const int textWidth = thanks->fontMetrics().horizontalAdvance(thanks->text());
    EXPECT_EQ(thanks->x(), about_.lblExplanation->x());
    EXPECT_LE(thanks->width() - textWidth, 4);
    EXPECT_EQ(thanks->height(), about_.lnkThanked->height());
    EXPECT_LE(about_.lnkThanked->x() - thanks->geometry().right(), 6);
}

TEST_F(AboutBoxTest, OkEnterAndTheCloseBoxEndTheShowing)
{
    struct Case {
        const char* name;
        std::function<void(TfrmAbout&)> end;
        int result;
    } cases[] = {
        {"OK", [](TfrmAbout& about) { about.btnOK->click(); }, platform::ui::mrOk},
        {"Enter", [](TfrmAbout& about) { QTest::keyClick(&about, Qt::Key_Return); }, platform::ui::mrOk},
        {"keypad Enter", [](TfrmAbout& about) { QTest::keyClick(&about, Qt::Key_Enter, Qt::KeypadModifier); },
         platform::ui::mrOk},
        {"close box", [](TfrmAbout& about) { about.close(); }, platform::ui::mrCancel},
    };
    for (const Case& c : cases) {
        // A showing that the action does not end is ended here, so that it fails instead of hanging.
        bool ended = false;
        const int result = ShowModalAndThen([&] {
            c.end(about_);
            ended = !about_.isVisible();
            if (!ended)
                about_.done(-1);
        });
        EXPECT_TRUE(ended) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

} // namespace
