#include "platform/ui/MessageBox.h"

#include "platform/ansi/Ansi.h"
#include "platform/ui/ModalResult.h"

#include <QMessageBox>

namespace platform::ui {
namespace {

int ShowQtMessageBox(const MessageBoxRequest& request)
{
    QMessageBox box(request.icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Information,
                    ansi::ToQString(request.caption), ansi::ToQString(request.text), QMessageBox::Ok,
                    request.owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return mrOk;
}

MessageBoxFunction& CurrentFunction()
{
    static MessageBoxFunction function = ShowQtMessageBox;
    return function;
}

} // namespace

int ShowMessageBox(const MessageBoxRequest& request)
{
    return CurrentFunction()(request);
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function)
{
    MessageBoxFunction previous = std::move(CurrentFunction());
    CurrentFunction() = function ? std::move(function) : MessageBoxFunction(ShowQtMessageBox);
    return previous;
}

} // namespace platform::ui
