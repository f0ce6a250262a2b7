#include "platform/ui/Dialog.h"

#include "platform/ui/ModalResult.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace platform::ui {

Dialog::Dialog(QWidget* parent, Centering centering) : QDialog(parent), centering_(centering) {}

Dialog::~Dialog()
{
    emit Destroying();
}

int Dialog::ShowModal()
{
    int result = exec();
    return result == QDialog::Rejected ? mrCancel : result;
}

void Dialog::ShowOffScreen()
{
    bool offScreen = testAttribute(Qt::WA_DontShowOnScreen);
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, offScreen);
}

void Dialog::done(int result)
{
    QDialog::done(result);
    emit Closed();
}

void Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    emit Shown();
    if (centering_ == Centering::EveryShow || !shownBefore_)
        CenterOnScreen(*this);
    shownBefore_ = true;
}

void Dialog::closeEvent(QCloseEvent* event)
{
    // A visible dialog closes through reject() and so through done(); a hidden one has no
    // showing to end and closes here.
    if (isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    event->accept();
    emit Closed();
}

void CenterOnScreen(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace platform::ui
