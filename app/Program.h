#pragma once

#include <memory>

namespace platform::registry {
class Store;
}

namespace gorvane {

class TfrmAbout;
class TfrmMain;
class TfrmOptions;

// The program's start: the application's title, then the main window, then the about box and
// the options dialog, hidden. When the main window's creation ends the program, nothing else is created.
class Program {
public:
    // `store` is the registry's file; the default one when empty.
    explicit Program(std::shared_ptr<platform::registry::Store> store = {});
    ~Program();

    bool Started() const { return options_ != nullptr; }
    TfrmMain* MainWindow() const { return main_.get(); }
    TfrmAbout* About() const { return about_.get(); }
    TfrmOptions* Options() const { return options_.get(); }

    // Shows the main window and runs the message loop until it is closed. The exit code.
    int Run();

private:
    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<TfrmAbout> about_;
    std::unique_ptr<TfrmOptions> options_;
};

} // namespace gorvane
