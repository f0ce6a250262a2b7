// Every line of text in the windows is drawn whole, under the styles of the desktops and fonts of
// every family's measure: no frame or margin of a style cuts a descender or an accent.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/about/AboutBox.h"
#include "app/options/OptionsDialog.h"
#include "app/options/ServerDialog.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <functional>
#include <vector>

namespace {

// A style whose boxes and buttons draw a frame far thicker than the ones the windows were laid
// out for: it fails wherever a height is fixed, whatever styles the machine has.
class ThickFrameStyle : public QProxyStyle {
public:
    ThickFrameStyle() : QProxyStyle("Fusion") {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_DefaultFrameWidth)
            return 6;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        if (element == SE_PushButtonContents)
            return option->rect.adjusted(6, 6, -6, -6);
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

// How a control's text is shown and taken away, to see its ink alone.
struct Shown {
    QWidget* control;
    std::function<void(const QString&)> setText;
};

std::vector<Shown> LinesOf(QWidget& window)
{
    std::vector<Shown> lines;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        lines.push_back({edit, [edit](const QString& text) { edit->setText(text); }});
    for (QComboBox* list : window.findChildren<QComboBox*>())
        lines.push_back({list, [list](const QString& text) { list->setItemText(list->currentIndex(), text); }});
    for (QPushButton* button : window.findChildren<QPushButton*>())
        lines.push_back({button, [button](const QString& text) { button->setText(text); }});
    return lines;
}

// The rows of the control's picture where the text leaves ink: those that differ from the same
// control without text.
int InkHeight(const Shown& line, const QString& text)
{
    line.setText(text);
    const QImage with = line.control->grab().toImage();
    line.setText(QString());
    const QImage without = line.control->grab().toImage();
    int top = -1, bottom = -1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// The control that holds the line: a box with a browse button for its edit part.
QWidget* Holder(QWidget* control)
{
    QWidget* parent = control->parentWidget();
    return qobject_cast<platform::ui::ComboEdit*>(parent) ? parent : control;
}

// Each line's ink at the control's own height is its ink in a control of the same kind that has
// room to spare.
void ExpectEveryLineWhole(QWidget& window, const std::string& where)
{
    const QString text = QString::fromUtf8("ÉMyAccount.org gjpqy");
    for (const Shown& line : LinesOf(window)) {
        QWidget* holder = Holder(line.control);
        const QSize size = holder->size();
        const QString name = holder->objectName().isEmpty() ? QString(holder->metaObject()->className()) : holder->objectName();
        const int shown = InkHeight(line, text);
        holder->resize(size.width(), size.height() + 40);
        const int whole = InkHeight(line, text);
        holder->resize(size);
        EXPECT_GT(whole, 0) << where << " " << name.toStdString();
        EXPECT_EQ(shown, whole) << where << " " << name.toStdString() << " is " << size.height() << " high";
    }
}

class TextFitsTest : public testsupport::AppFixture {
protected:
    ~TextFitsTest() override
    {
        QApplication::setStyle(style_);
        QApplication::setFont(font_);
    }
    const QString style_ = QApplication::style()->name();
    const QFont font_ = QApplication::font();
};

TEST_F(TextFitsTest, EveryLineIsDrawnWholeUnderEveryStyleAndFont)
{
    std::vector<std::pair<std::string, std::function<QStyle*()>>> styles = {
        {"thick frames", [] { return new ThickFrameStyle; }}};
    for (const char* name : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark"})
        if (QStyleFactory::keys().contains(name, Qt::CaseInsensitive))
            styles.emplace_back(name, [name] { return QStyleFactory::create(name); });
    for (const auto& [styleName, makeStyle] : styles) {
        for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}) {
            QApplication::setStyle(makeStyle());
            QApplication::setFont(QFont(family));
            const std::string where = styleName + ", " + family;
            {
                auto program = Start();
                ExpectEveryLineWhole(*program->MainWindow(), where + ", main window");
                ExpectEveryLineWhole(*program->Options(), where + ", options");
                ExpectEveryLineWhole(*program->Options()->frmServer, where + ", server");
            }
            gorvane::TfrmAbout about;
            ExpectEveryLineWhole(about, where + ", about box");
        }
    }
}

// Where the text fits as it is, the windows keep their own sizes (a later start's: a first
// start's line under the address box is FirstStartTest's).
TEST_F(TextFitsTest, WhereTheTextFitsTheSizesStay)
{
    QApplication::setStyle("Fusion");
    QApplication::setFont(QFont("DejaVu Sans"));
    WriteStoredOptions("\"edPegasus_Text\"=\"C:\\\\PMAIL\"\r\n");
    auto program = Start();
    EXPECT_EQ(program->MainWindow()->size(), QSize(383, 88));
    EXPECT_EQ(program->Options()->size(), QSize(380, 275));
}

// A long folder is shown from its drive on, not scrolled to its end.
TEST_F(TextFitsTest, AFolderBoxShowsTheStartOfItsText)
{
    auto program = Start();
    gorvane::TfrmOptions& options = *program->Options();
    options.ShowOffScreen();
    for (platform::ui::ComboEdit* box : {options.edPegasus, options.edNetscape}) {
        box->setText(box->text() + "\\a folder with a long name\\and another under it");
        QLineEdit* edit = box->edit();
        ASSERT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width());
        EXPECT_EQ(edit->cursorPosition(), 0) << box->objectName().toStdString();
        EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8) << box->objectName().toStdString();
    }
}

} // namespace
