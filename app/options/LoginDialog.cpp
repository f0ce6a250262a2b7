#include "app/options/LoginDialog.h"

#include "platform/secrets/CoreDumps.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/FormFont.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SingleLineEdit.h"
#include "platform/ui/StandardIcon.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace gorvane {
namespace {

constexpr int kLabelLeft = 4;
constexpr int kLabelWidth = 93;
constexpr int kBoxLeft = 101;
constexpr int kBoxWidth = 180;
constexpr int kBoxHeight = 21;
constexpr int kRowGap = 7;
constexpr int kButtonHeight = 25;

// A row as tall as its box needs for its line of text in the dialog's style and font.
template <typename Box>
Box* AddRow(QWidget* parent, Box* box, const TfrmLogin::Box& names, int& top)
{
    const int height = std::max(kBoxHeight, platform::ui::LineRoom(*box));
    box->setObjectName(QString::fromLatin1(names.objectName));
    box->setGeometry(kBoxLeft, top, kBoxWidth, height);
    auto* text = new QLabel(QString::fromLatin1(names.label), parent);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setGeometry(kLabelLeft, top, kLabelWidth, height);
    text->setBuddy(box);
    top += height + kRowGap;
    return box;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent, const Form& form) : Dialog(parent, Centering::EveryShow)
{
    setObjectName(QString::fromLatin1(form.objectName));
    setWindowTitle(QString::fromLatin1(form.title));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    platform::ui::UseFormFont(*this);

    int top = 8;
    if (form.server.objectName)
        edServer = AddRow(this, new platform::ui::SingleLineEdit(this), form.server, top);
    edPort = AddRow(this, new platform::ui::SingleLineEdit(this), form.port, top);
    edPort->setValidator(new QIntValidator(1, 65535, edPort));
    cmbSecurity = AddRow(this, new QComboBox(this), form.security, top);
    for (const std::string_view name : form.securityNames)
        cmbSecurity->addItem(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    edUser = AddRow(this, new platform::ui::SingleLineEdit(this), form.user, top);
    edPassword = AddRow(this, new QLineEdit(this), form.password, top);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setPlaceholderText("(kept in the keyring)");

    top += 2;
    btnOk = new QPushButton(platform::ui::StandardIcon(QStyle::SP_DialogOkButton), "OK", this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(platform::ui::StandardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
    const int buttonHeight = std::max({kButtonHeight, platform::ui::LineRoom(*btnOk), platform::ui::LineRoom(*btnCancel)});
    btnOk->setGeometry(60, top, 75, buttonHeight);
    btnCancel->setGeometry(145, top, 75, buttonHeight);
    setFixedSize(290, top + buttonHeight + 8);

    connect(btnOk, &QPushButton::clicked, this, [this] { done(platform::ui::mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(platform::ui::mrCancel); });
}

int TfrmLogin::Execute()
{
    const QString server = edServer ? edServer->text() : QString();
    const QString port = edPort->text();
    const QString security = cmbSecurity->currentText();
    const QString user = edUser->text();
    edPassword->clear();
    // What is typed into the password box must not reach a core file.
    platform::secrets::KeepOutOfCoreDumps();
    const int result = ShowModal();
    if (result == platform::ui::mrOk) {
        if (!edPassword->text().isEmpty() && OnPasswordEntered)
            OnPasswordEntered(edPassword->text().toStdString());
    } else {
        if (edServer)
            edServer->setText(server);
        edPort->setText(port);
        cmbSecurity->setCurrentText(security);
        edUser->setText(user);
    }
    // Never shown again, and not kept in a widget longer than needed.
    edPassword->clear();
    return result;
}

} // namespace gorvane
