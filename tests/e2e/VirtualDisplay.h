#pragma once

#include <QProcess>
#include <QProcessEnvironment>

#include <string>
#include <vector>

namespace e2e {

// An X server of the test's own (Xvfb, no TCP) and xdotool to type and click on it as a
// person would, so that the real program can be driven through its windows.
class VirtualDisplay {
public:
    ~VirtualDisplay();
    // Empty on success, else what went wrong.
    std::string Start();
    // The environment for a program shown on this display (leaks not checked).
    QProcessEnvironment Environment() const;

    // The first window whose title is exactly `title`, waiting for it to appear; empty when
    // none did.
    std::string WaitForWindow(const std::string& title);
    std::string WindowTitle(const std::string& window);
    // Waits until the window's title is `title`; false when it never became that.
    bool WaitForTitle(const std::string& window, const std::string& title);
    // Gives the window the keyboard, types the text, then presses the named keys ("Tab").
    bool Type(const std::string& window, const std::string& text, const std::vector<std::string>& keys);

private:
    std::string Xdotool(const std::vector<std::string>& arguments, bool* succeeded = nullptr);

    QProcess server_;
    std::string name_;
};

} // namespace e2e
