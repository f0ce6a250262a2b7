#pragma once

#include "app/SettingsSnapshot.h"

#include <QWidget>
#include <string>

class QComboBox;
class QPushButton;

namespace platform::ui {
class SingleLineEdit;
}

namespace gorvane {

class TfrmOptions;

// The main window: pick a mail client, type the sender's address, press "Reject!". The caption
// is the program's only status display.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate, which ends the program (Application::Terminated) when the notification
    // text file is missing.
    TfrmMain();

    // The options dialog, created after the main window; needed before the window is shown.
    void SetOptionsDialog(TfrmOptions* options) { options_ = options; }

    const SettingsSnapshot& Settings() const { return settings_; }
    std::string Caption() const;

    QComboBox* cmbClient;
    platform::ui::SingleLineEdit* edEmail;
    QPushButton* btnIgnore;
    QPushButton* btnOptions;
    QPushButton* btnAbout;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void SetCaption(const std::string& caption);
    std::string Address() const;
    void CopySettings();

    void AddPegasusRule();
    void AddEudoraRule();
    void AddNetscapeRule();

    void FormCreate();
    void FormShow();
    void edEmailChange();
    void btnIgnoreClick();
    void btnOptionsClick();
    void btnCloseClick();

    TfrmOptions* options_ = nullptr;
    SettingsSnapshot settings_;
    bool shownBefore_ = false;
};

} // namespace gorvane
