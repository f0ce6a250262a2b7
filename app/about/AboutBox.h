#pragma once

#include "platform/ui/Dialog.h"

class QLabel;
class QPushButton;

namespace platform::ui {
class UrlLabel;
}

namespace gorvane {

// The about box: the program's picture, title and author, why it was written, whom to thank,
// and links to write to the author and to visit the author's pages. OK ends it with mrOk.
class TfrmAbout : public platform::ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* imgLogo;
    QLabel* lblTitle;
    QLabel* lblCredit;
    QLabel* lblExplanation;
    QLabel* lblThanks;
    platform::ui::UrlLabel* lnkThanked;
    QLabel* lblClosing;
    platform::ui::UrlLabel* lnkEmail;
    platform::ui::UrlLabel* lnkPage;
    platform::ui::UrlLabel* lnkGroup;
    QPushButton* btnOK;

private:
    void CreateControls();
    void ArrangeControls();
};

} // namespace gorvane
