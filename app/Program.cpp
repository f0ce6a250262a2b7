#include "app/Program.h"

#include "app/Captions.h"
#include "app/about/AboutBox.h"
#include "app/MainWindow.h"
#include "app/options/FirstStartCheck.h"
#include "app/options/OptionsDialog.h"
#include "platform/registry/Store.h"
#include "platform/ui/Application.h"
#include "platform/ui/FirstPaint.h"

#include <QApplication>
#include <QIcon>

namespace gorvane {

Program::Program(std::shared_ptr<platform::registry::Store> store) : store_(std::move(store))
{
    platform::ui::Application::SetTitle(captions::kTitle);
    // The desktop matches the windows to the launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vorlak.Gorvane"));
    main_ = std::make_unique<TfrmMain>();
    if (platform::ui::Application::Terminated())
        return;
    // The icon comes from the icon theme, whose index takes a while to read: the main window's
    // content shows first.
    platform::ui::AfterFirstPaint(*main_, [] { QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("gorvane"))); });
    started_ = true;
    main_->SetAboutBox([this] { return About(); });
    main_->SetOptionsDialog([this] { return Options(); });
    main_->SetFirstStart(options::NothingStoredYet(store_ ? store_->Path() : platform::registry::Store::DefaultPath()));
}

TfrmAbout* Program::About()
{
    if (!about_ && started_)
        about_ = std::make_unique<TfrmAbout>();
    return about_.get();
}

// Its storage attaches itself to the dialog's show, close and destroy events as it is built.
TfrmOptions* Program::Options()
{
    if (!options_ && started_)
        options_ = std::make_unique<TfrmOptions>(store_);
    return options_.get();
}

// The options dialog goes first: its storage may save once more as it is destroyed.
Program::~Program()
{
    options_.reset();
    about_.reset();
    main_.reset();
}

int Program::Run()
{
    main_->show();
    QApplication::exec();
    return 0;
}

} // namespace gorvane
