#include "app/about/AboutBox.h"

#include "app/Captions.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/FormFont.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/StandardIcon.h"
#include "platform/ui/UrlLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

// The picture is compiled into this static library; its resources are registered by name, or
// the linker would leave them out.
static void RegisterAboutResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(about);
        return true;
    }();
    (void)registered;
}

namespace gorvane {
namespace {

using platform::ui::UrlLabel;

constexpr const char* kLogoFile = ":/about/about.bmp";
constexpr QRgb kTransparentColour = 0xFF0000FF; // pure blue

constexpr const char* kExplanation =
    "I wrote this because one sender would not stop filling my mailbox, and I did not want to "
    "work through my mail client's filter settings by hand just to ban a single address.";
constexpr const char* kThanks = "If you like this program, please thank";
constexpr const char* kClosing =
    "for the idea of a ban in one click, and for trying every test build on more mail clients "
    "than I knew existed.";

QLabel* AddLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* AddParagraph(QWidget* parent, const char* name, const char* text)
{
    QLabel* label = AddLabel(parent, name, text);
    label->setWordWrap(true);
    return label;
}

UrlLabel* AddLink(QWidget* parent, const char* name, const char* caption, const char* target)
{
    auto* link = new UrlLabel(parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setCaption(caption);
    link->setTarget(target);
    return link;
}

// The picture with its pure blue turned transparent.
QPixmap LogoPicture()
{
    QPixmap picture(QString::fromLatin1(kLogoFile));
    picture.setMask(picture.createMaskFromColor(QColor::fromRgb(kTransparentColour), Qt::MaskInColor));
    return picture;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : Dialog(parent, Centering::EveryShow)
{
    RegisterAboutResources();
    setObjectName("frmAbout");
    setWindowTitle("About Mobrey");
    platform::ui::UseFormFont(*this);

    CreateControls();
    ArrangeControls();
    // Wider where the thanks and their address need it on one line.
    resize(QSize(294, 254).expandedTo(minimumSizeHint()));

    connect(btnOK, &QPushButton::clicked, this, [this] { done(platform::ui::mrOk); });
}

void TfrmAbout::CreateControls()
{
    imgLogo = new QLabel(this);
    imgLogo->setObjectName("imgLogo");
    imgLogo->setPixmap(LogoPicture());
    imgLogo->setFixedSize(32, 32);
    imgLogo->setAccessibleName("A letter under a prohibition sign");

    lblTitle = AddLabel(this, "lblTitle", captions::kTitle);
    QFont titleFont = lblTitle->font();
    titleFont.setFamily("Courier New");
    titleFont.setBold(true);
    titleFont.setPixelSize(19);
    lblTitle->setFont(titleFont);
    // The palette's text colour, black on a light palette, so that a dark one keeps it readable.

    lblCredit = AddLabel(this, "lblCredit", "by Quillon");
    lblExplanation = AddParagraph(this, "lblExplanation", kExplanation);
    lblThanks = AddLabel(this, "lblThanks", kThanks);
    lnkThanked = AddLink(this, "lnkThanked", "kestrel@example.org", "mailto:kestrel@example.org");
    lblClosing = AddParagraph(this, "lblClosing", kClosing);
    lnkEmail = AddLink(this, "lnkEmail", "My Email Addy", "mailto:quillon@example.org");
    lnkPage = AddLink(this, "lnkPage", "My Page", "https://quillon.example.org/");
    lnkGroup = AddLink(this, "lnkGroup", "Vorlak", "https://vorlak.example.org/");

    btnOK = new QPushButton(platform::ui::StandardIcon(QStyle::SP_DialogOkButton), "OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setFixedSize(std::max(75, platform::ui::CaptionRoom(*btnOK)), std::max(25, platform::ui::LineRoom(*btnOK)));
    btnOK->setDefault(true);
    btnOK->setFocus();

    // Tab goes through the links in the order they are read, then to OK.
    QWidget* order[] = {lnkThanked, lnkEmail, lnkPage, lnkGroup, btnOK};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmAbout::ArrangeControls()
{
    auto* heading = new QVBoxLayout;
    heading->setSpacing(0);
    heading->addWidget(lblTitle);
    heading->addWidget(lblCredit);

    auto* top = new QHBoxLayout;
    top->addWidget(imgLogo, 0, Qt::AlignTop);
    top->addLayout(heading, 1);

    // The thanks sentence runs on into the address on one line, never broken: where the font is
    // too wide for both in the window's own width, the window widens. It is never wider than its
    // line, so a wide window does not push the address away from it.
    lblThanks->setMaximumWidth(lblThanks->fontMetrics().horizontalAdvance(lblThanks->text()) + 2);
    auto* thanks = new QHBoxLayout;
    thanks->setSpacing(3);
    thanks->addWidget(lblThanks, 1, Qt::AlignBottom);
    thanks->addWidget(lnkThanked, 0, Qt::AlignBottom);
    thanks->addStretch(0);

    auto* links = new QHBoxLayout;
    links->addWidget(lnkEmail);
    links->addStretch(1);
    links->addWidget(lnkPage);
    links->addStretch(1);
    links->addWidget(lnkGroup);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(lblExplanation);
    layout->addLayout(thanks);
    layout->addWidget(lblClosing);
    layout->addLayout(links);
    layout->addStretch(1);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
}

} // namespace gorvane
