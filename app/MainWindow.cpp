#include "app/MainWindow.h"

#include "app/Captions.h"
#include "app/FirstStart.h"
#include "app/NotificationFileSearch.h"
#include "app/ban/BanClients.h"
#include "app/ban/BanRule.h"
#include "app/ban/BanText.h"
#include "app/ban/BansWindow.h"
#include "app/about/AboutBox.h"
#include "app/notify/DesktopNotices.h"
#include "app/notify/RuleErrorBox.h"
#include "app/rules/ThunderbirdFilter.h"
#include "app/options/OptionsDialog.h"
#include "app/options/ServerDialog.h"
#include "app/options/SieveDialog.h"
#include "app/options/SubmissionSettings.h"
#include "app/rules/AlreadyBanned.h"
#include "mail/Inetmail/SendMail.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/error/Error.h"
#include "platform/files/WinPath.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FirstPaint.h"
#include "platform/ui/FormFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/QtEventLoop.h"
#include "platform/ui/SingleLineEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

namespace gorvane {
namespace {

using platform::ui::Application;
using platform::ui::Guarded;

constexpr int kMaxAddressLength = static_cast<int>(rules::kMaxBanCharacters);

QPushButton* AddButton(QWidget* parent, const char* name, const char* text, int left)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 60, 75, 25);
    return button;
}

constexpr int kLabelWidth = 82;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kBoxHeight = 21;

// Its "&" marks the letter that Alt takes to the buddy.
void AddLabel(QWidget* parent, const char* text, QWidget* buddy, int top)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(4, top, kLabelWidth, 21);
    label->setBuddy(buddy);
}

} // namespace

TfrmMain::TfrmMain() : QWidget(nullptr)
{
    setObjectName("frmMain");
    setWindowTitle(captions::kTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(383, 88);
    platform::ui::UseFormFont(*this);
    platform::ui::InstallAccessibleInterfaces();
    platform::ui::UseQtEventLoop();
    CreateControls();
    FitCaptions();
    SetupSendMail1();
    SetupSieveFilter1();
    platform::ui::RunGuarded([this] { FormCreate(); });
}

// The mail sender and the Sieve client go first, while the window they report to is still whole.
TfrmMain::~TfrmMain()
{
    SendMail1.reset();
    SieveFilter1.reset();
}

void TfrmMain::CreateControls()
{
    cmbClient = new QComboBox(this);
    cmbClient->setObjectName("cmbClient");
    cmbClient->setEditable(false);
    for (const ban::BanClientName& client : ban::kBanClients)
        cmbClient->addItem(QString::fromLatin1(client.shown));
    cmbClient->setGeometry(86, 8, 295, 21);
    AddLabel(this, "&Email Client:", cmbClient, 8);

    edEmail = new platform::ui::SingleLineEdit(this);
    edEmail->setObjectName("edEmail");
    // A paste that the box can't hold whole is refused, never cut: a rule for part of an
    // address bans another sender. The box is told once the refused change has ended.
    edEmail->RefuseWhole(kMaxAddressLength, [this](platform::ui::SingleLineValidator::Refusal refusal) {
        QTimer::singleShot(0, this, Guarded([this, refusal] { edEmailRefused(refusal); }));
    });
    edEmail->setGeometry(86, 33, 295, 21);
    AddLabel(this, "Email A&ddress:", edEmail, 33);

    btnIgnore = AddButton(this, "btnIgnore", "&Reject!", 3);
    btnBans = AddButton(this, "btnBans", "&Bans...", 79);
    btnOptions = AddButton(this, "btnOptions", "&Options...", 155);
    btnAbout = AddButton(this, "btnAbout", "&About...", 231);
    btnClose = AddButton(this, "btnClose", "&Close", 307);
    btnIgnore->setEnabled(false);

    QWidget* order[] = {edEmail, btnIgnore, btnBans, btnAbout, btnClose, cmbClient, btnOptions};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    edEmail->setFocus();

    connect(edEmail, &QLineEdit::textChanged, this, Guarded([this] { edEmailChange(); }));
    connect(btnIgnore, &QPushButton::clicked, this, Guarded([this] { btnIgnoreClick(); }));
    // As a dialog's default button: Enter in the box presses Reject!, and nothing while it is disabled.
    connect(edEmail, &QLineEdit::returnPressed, btnIgnore, &QPushButton::click);
    connect(btnBans, &QPushButton::clicked, this, Guarded([this] { btnBansClick(); }));
    connect(btnOptions, &QPushButton::clicked, this, Guarded([this] { btnOptionsClick(); }));
    connect(btnAbout, &QPushButton::clicked, this, Guarded([this] { btnAboutClick(); }));
    connect(btnClose, &QPushButton::clicked, this, Guarded([this] { btnCloseClick(); }));
}

// The layout's sizes are those of the window's own font and style; where a style or font needs
// more room for a caption, or more height for a line of text, the controls and the window grow
// to hold it.
void TfrmMain::FitCaptions()
{
    const int labelWidth = platform::ui::LabelsRoom(*this, kLabelWidth);
    int buttonWidth = kButtonWidth;
    int buttonHeight = kButtonHeight;
    QPushButton* buttons[] = {btnIgnore, btnBans, btnOptions, btnAbout, btnClose};
    for (QPushButton* button : buttons) {
        buttonWidth = std::max(buttonWidth, platform::ui::CaptionRoom(*button));
        buttonHeight = std::max(buttonHeight, platform::ui::LineRoom(*button));
    }
    const int boxHeight = std::max({kBoxHeight, platform::ui::LineRoom(*cmbClient), platform::ui::LineRoom(*edEmail)});
    if (labelWidth == kLabelWidth && buttonWidth == kButtonWidth && boxHeight == kBoxHeight &&
        buttonHeight == kButtonHeight)
        return;
    const int shift = labelWidth - kLabelWidth;
    const int clientTop = 8;
    const int addressTop = clientTop + boxHeight + 4;
    const int buttonTop = addressTop + boxHeight + 6;
    cmbClient->setGeometry(cmbClient->x() + shift, clientTop, cmbClient->width(), boxHeight);
    edEmail->setGeometry(edEmail->x() + shift, addressTop, edEmail->width(), boxHeight);
    for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        label->setGeometry(label->x(), label->buddy()->y(), labelWidth, boxHeight);
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        buttons[i]->setGeometry(3 + static_cast<int>(i) * (buttonWidth + 1), buttonTop, buttonWidth, buttonHeight);
    setFixedSize(std::max(width() + shift, static_cast<int>(std::size(buttons)) * (buttonWidth + 1) + 3),
                 buttonTop + buttonHeight + 3);
}

void TfrmMain::ShowFoundLine(const QString& text)
{
    if (!lblFound) {
        if (text.isEmpty())
            return;
        lblFound = new QLabel(this);
        lblFound->setObjectName("lblFound");
        lblFound->setWordWrap(true);
    }
    const int gap = 3;
    lblFound->setText(text);
    const int room = text.isEmpty() ? 0 : lblFound->heightForWidth(edEmail->width()) + gap;
    if (room > 0)
        lblFound->setGeometry(edEmail->x(), edEmail->geometry().bottom() + 1 + gap, edEmail->width(), room - gap);
    lblFound->setVisible(room > 0);
    const int shift = room - foundLineRoom_;
    foundLineRoom_ = room;
    for (QPushButton* button : {btnIgnore, btnBans, btnOptions, btnAbout, btnClose})
        button->move(button->x(), button->y() + shift);
    setFixedSize(width(), height() + shift);
}

std::string TfrmMain::Caption() const
{
    return windowTitle().toStdString();
}

void TfrmMain::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

rules::BanClient TfrmMain::ChosenClient() const
{
    return static_cast<rules::BanClient>(std::clamp(cmbClient->currentIndex(), 0, static_cast<int>(ban::kBanClients.size()) - 1));
}

std::optional<rules::BanAddress> TfrmMain::CheckedBan()
{
    rules::BanCheck check = rules::CheckBan(edEmail->text().toStdString(), ChosenClient());
    if (!check.ban)
        throw platform::Error(ban::RefusalText(check).toStdString());
    if (check.ban->Kind() == rules::BanKind::Text &&
        platform::ui::ShowMessageBox({nullptr, ban::TextBanQuestion(*check.ban).toStdString(), Application::Title(),
                                      platform::ui::MessageIcon::Question, platform::ui::MessageButtons::YesNo}) !=
            platform::ui::mrYes)
        return std::nullopt;
    return std::move(check.ban);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    platform::ui::CenterOnScreen(*this);
    if (!shownBefore_) {
        shownBefore_ = true;
        // Nothing the window shows comes from the stored options, so building the options
        // dialog to load them waits for the window's first look; only a first start's search
        // changes what it shows.
        if (firstStart_)
            platform::ui::RunGuarded([this] { FormShow(); });
        else
            platform::ui::AfterFirstPaint(*this, [this] { FormShow(); });
    }
}

// A window closed before its first paint still stores the options, as any first start does.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (shownBefore_)
        platform::ui::RunGuarded([this] { LoadSettingsOnce(); });
    QWidget::closeEvent(event);
}

void TfrmMain::FormCreate()
{
    const NotificationFileSearch search = FindNotificationFile();
    if (search.path.empty()) {
        platform::ui::ShowMessageBox({nullptr, NotificationFileMissingMessage(search), "Information",
                                      platform::ui::MessageIcon::Information});
        Application::Terminate();
        return;
    }
    cmbClient->setCurrentIndex(0);
}

// The options dialog's storage loads when the dialog is shown and saves when it closes, so
// this loads the stored options, copies them and writes them back.
void TfrmMain::FormShow()
{
    LoadSettingsOnce();
}

void TfrmMain::LoadSettingsOnce()
{
    if (settingsLoaded_)
        return;
    TfrmOptions* options = Options();
    if (!options)
        return;
    settingsLoaded_ = true;
    options->ShowOffScreen();
    if (options->FirstStart()) {
        const FirstStart start = FirstStart::Choose(options->FoundClients());
        if (start.client)
            cmbClient->setCurrentIndex(static_cast<int>(*start.client));
        ShowFoundLine(start.note);
        // Centred again at the height the line gave it.
        platform::ui::CenterOnScreen(*this);
    }
    CopySettings();
    options->close();
}

TfrmOptions* TfrmMain::Options()
{
    if (!options_ && optionsSource_)
        options_ = optionsSource_();
    return options_;
}

TfrmAbout* TfrmMain::About()
{
    if (!about_ && aboutSource_)
        about_ = aboutSource_();
    return about_;
}

void TfrmMain::CopySettings()
{
    const TfrmOptions& options = *Options();
    settings_.SenderName = options.edName->text().toStdString();
    settings_.ReturnAddress = options.edRAddress->text().toStdString();
    settings_.SmtpServer = options.edServer->text().toStdString();
    settings_.PegasusDir = options.edPegasus->text().toStdString();
    settings_.EudoraDir = options.edEudora->text().toStdString();
    settings_.NetscapeDir = options.edNetscape->text().toStdString();
    settings_.ThunderbirdDir = options.edThunderbird->text().toStdString();
    settings_.NotifyEnabled = options.cbNotify->isChecked();
    const TfrmServer& server = *options.frmServer;
    settings_.Security = options::SecurityFromName(server.cmbSecurity->currentText().toStdString());
    settings_.SmtpPort = options::PortFromText(server.edPort->text().toStdString(), settings_.Security);
    settings_.UserName = server.edUser->text().toStdString();
    const TfrmSieve& sieve = *options.frmSieve;
    settings_.SieveServer = sieve.edServer->text().toStdString();
    settings_.SievePort = options::SievePortFromText(sieve.edPort->text().toStdString());
    settings_.SieveSecurity = options::SecurityFromName(sieve.cmbSecurity->currentText().toStdString());
    settings_.SieveUser = sieve.edUser->text().toStdString();
}

void TfrmMain::edEmailChange()
{
    // A box of spaces alone bans nothing.
    btnIgnore->setEnabled(!edEmail->text().trimmed().isEmpty());
}

void TfrmMain::edEmailRefused(platform::ui::SingleLineValidator::Refusal refusal)
{
    const QString text =
        refusal == platform::ui::SingleLineValidator::Refusal::TooLong
            ? tr("The address box holds at most %1 characters, so the text was not put in: no mail address is longer")
                  .arg(kMaxAddressLength)
            : tr("The text holds a line break, a tab or another control character, so it was not put into the address "
                 "box: part of it could be another address");
    platform::ui::ShowMessageBox(
        {nullptr, text.toStdString(), tr("Information").toStdString(), platform::ui::MessageIcon::Information});
}

std::optional<rules::RuleAdded> TfrmMain::AddChosenClientsRule(const rules::BanAddress& ban)
{
    return ban::WriteBanRule(ban, settings_, [this] { SetCaption(captions::kAddingFilter); });
}

void TfrmMain::ShowRuleFileNote(const std::optional<rules::RuleAdded>& added)
{
    const QString text = added ? ban::RuleFileNote(*added) : QString();
    if (text.isEmpty())
        return;
    platform::ui::ShowMessageBox(
        {nullptr, text.toStdString(), tr("Information").toStdString(), platform::ui::MessageIcon::Information});
}

// A rule file that failed, named as typed and as on disk with what mends it; the caption no
// longer says that a rule is being added.
void TfrmMain::ShowRuleError(const std::exception& error)
{
    SetCaption(captions::kTitle);
    platform::ui::ShowMessageBox({nullptr, notify::RuleErrorText(error, ChosenClient(), settings_).toStdString(),
                                  Application::Title(), platform::ui::MessageIcon::Stop});
}

void TfrmMain::TellBanned(const std::string& address, const std::string& where)
{
    notify::TellOnDesktop(notify::BannedSummary(),
                          notify::BannedBody(address, ban::NameOf(ChosenClient()).shown, where));
}

// Nothing was written and no notice goes out: the sender was banned before.
void TfrmMain::ShowAlreadyBanned(const rules::AlreadyBanned& banned)
{
    SetCaption(captions::kTitle);
    platform::ui::ShowMessageBox({nullptr, (ban::AlreadyBannedText(banned) + '.').toStdString(),
                                  tr("Banned already").toStdString(), platform::ui::MessageIcon::Information});
}

void TfrmMain::btnIgnoreClick()
{
    LoadSettingsOnce();
    std::optional<rules::BanAddress> ban;
    try {
        ban = CheckedBan();
    } catch (const platform::Error&) {
        SetCaption(captions::kTitle);
        throw;
    }
    if (!ban) {
        SetCaption(captions::kTitle);
        return;
    }
    if (SieveClientChosen()) {
        AddSieveRule(*ban);
        return;
    }
    std::optional<rules::RuleAdded> added;
    try {
        added = AddChosenClientsRule(*ban);
    } catch (const rules::AlreadyBanned& banned) {
        ShowAlreadyBanned(banned);
        return;
    } catch (const platform::Error& error) {
        ShowRuleError(error);
        return;
    }
    TellBanned(ban->Text(), added ? added->path : settings_.ThunderbirdDir + "/" + std::string(rules::kThunderbirdRuleFile));
    // A domain or a mere text has no one to send a notice to.
    if (!settings_.NotifyEnabled || ban->Kind() != rules::BanKind::Address) {
        SetCaption(ban::DoneCaption(*ban).toStdString());
        ShowRuleFileNote(added);
        return;
    }
    // Before the notice starts, so that its own boxes never come on top of this one.
    ShowRuleFileNote(added);
    SetCaption(captions::kSendingMail);
    BeginNotification(ban->Text());
}

void TfrmMain::btnBansClick()
{
    LoadSettingsOnce();
    TfrmBans::SieveAccess access;
    access.prepare = [this](mail::sieve::ManageSieve& sieve) { return PrepareSieveSession(sieve); };
    access.trust = [this](const net::CertificateInfo& certificate) {
        return TrustCertificateOf(settings_.SieveServer, settings_.SievePort, certificate);
    };
    TfrmBans bans(this, ChosenClient(), settings_, std::move(access));
    bans.ShowModal();
}

void TfrmMain::btnOptionsClick()
{
    LoadSettingsOnce();
    if (TfrmOptions* options = Options(); options && options->ShowModal() == platform::ui::mrOk) {
        CopySettings();
        ShowFoundLine({});
    }
}

void TfrmMain::btnAboutClick()
{
    if (TfrmAbout* about = About())
        about->ShowModal();
}

void TfrmMain::btnCloseClick()
{
    close();
}

} // namespace gorvane
