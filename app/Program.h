#pragma once

#include <memory>

namespace platform::registry {
class Store;
}

namespace gorvane {

class TfrmAbout;
class TfrmMain;
class TfrmOptions;

// The program's start: the application's title, then the main window. The about box and the
// options dialog are built when first needed, hidden: the options dialog when the main window
// loads the stored options, right after its first paint, the about box when "About..." first
// opens it, so that neither delays the main window's first paint. When the main window's creation ends the
// program, nothing else is created.
class Program {
public:
    // `store` is the registry's file; the default one when empty.
    explicit Program(std::shared_ptr<platform::registry::Store> store = {});
    ~Program();

    bool Started() const { return started_; }
    TfrmMain* MainWindow() const { return main_.get(); }
    // Each is built on the first call; null when the program did not start.
    TfrmAbout* About();
    TfrmOptions* Options();

    // Shows the main window and runs the message loop until it is closed. The exit code.
    int Run();

private:
    std::shared_ptr<platform::registry::Store> store_;
    bool started_ = false;
    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<TfrmAbout> about_;
    std::unique_ptr<TfrmOptions> options_;
};

} // namespace gorvane
