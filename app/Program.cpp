#include "app/Program.h"

#include "app/Captions.h"
#include "app/about/AboutBox.h"
#include "app/MainWindow.h"
#include "app/options/OptionsDialog.h"
#include "platform/ui/Application.h"

#include <QApplication>

namespace gorvane {

Program::Program(std::shared_ptr<platform::registry::Store> store)
{
    platform::ui::Application::SetTitle(captions::kTitle);
    main_ = std::make_unique<TfrmMain>();
    if (platform::ui::Application::Terminated())
        return;
    about_ = std::make_unique<TfrmAbout>();
    options_ = std::make_unique<TfrmOptions>(std::move(store));
    main_->SetAboutBox(about_.get());
    main_->SetOptionsDialog(options_.get());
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
