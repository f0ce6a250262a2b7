#include "platform/ui/Application.h"

#include "platform/ui/MessageBox.h"

namespace platform::ui {
namespace {

struct State {
    std::string title;
    std::string exeName;
    bool terminated = false;
};

State& Current()
{
    static State state;
    return state;
}

} // namespace

const std::string& Application::Title() { return Current().title; }
void Application::SetTitle(std::string title) { Current().title = std::move(title); }

const std::string& Application::ExeName() { return Current().exeName; }
void Application::SetExeName(std::string path) { Current().exeName = std::move(path); }

void Application::ShowException(const std::exception& error)
{
    ShowMessageBox({nullptr, std::string(error.what()) + ".", Title(), MessageIcon::Stop});
}

void Application::Terminate() { Current().terminated = true; }
bool Application::Terminated() { return Current().terminated; }
void Application::ClearTerminated() { Current().terminated = false; }

} // namespace platform::ui
