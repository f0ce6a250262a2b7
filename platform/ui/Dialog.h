#pragma once

#include <QDialog>

namespace platform::ui {

// A dialog with the life of a form: it tells when it is shown, when it closes and when it is
// about to be destroyed, so that a settings storage can load and save at those moments.
//
// Qt ends a modal showing through done() without a close event, and closes a hidden dialog
// without done(); Closed() is sent exactly once for every close, whichever way it came.
class Dialog : public QDialog {
    Q_OBJECT
public:
    enum class Centering { FirstShow, EveryShow };

    explicit Dialog(QWidget* parent = nullptr, Centering centering = Centering::EveryShow);
    ~Dialog() override;

    // Shows the dialog modally: mrOk, or mrCancel for Cancel, Esc and the close box.
    int ShowModal();

    // Runs what showing runs (the storage's load, the centring) without putting the window on
    // the screen, and hides it again.
    void ShowOffScreen();

    void done(int result) override;

signals:
    void Shown();
    void Closed();
    void Destroying();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Centering centering_;
    bool shownBefore_ = false;
};

// Centres a top-level window on the screen it is on.
void CenterOnScreen(QWidget& window);

} // namespace platform::ui
