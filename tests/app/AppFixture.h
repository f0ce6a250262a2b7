#pragma once

#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gorvane {
class Program;
}

namespace testsupport {

// What the program needs around it: its own folder with the notification text, a settings
// store, a home folder and a Wine prefix of the test's own, and message boxes recorded
// instead of shown.
class AppFixture : public testing::Test {
protected:
    AppFixture();
    ~AppFixture() override;

    std::string NotificationFile() const { return folder_ / "gorvane.dat"; }
    std::string StoreFile() const { return folder_ / "config/gorvane/HKEY_CURRENT_USER.reg"; }

    // Starts the program as far as its first showing and the loading and storing of the options
    // that follows its first paint.
    static std::unique_ptr<gorvane::Program> Start();
    // Shows the started program's main window and runs the events until the options are loaded.
    static void ShowUntilSettingsLoaded(gorvane::Program& program);

    // Writes the settings store: the Options key with these value lines ("name"=data).
    void WriteStoredOptions(std::string_view valueLines);
    // A value of the Options key as text, or "<missing>".
    std::string StoredOption(const std::string& name) const;

    TempDir folder_;
    ScopedEnvironment config_;
    // A home of the test's own, so that no mail client of the machine's user is looked at.
    ScopedEnvironment home_;
    WinePrefix prefix_;
    MessageBoxRecorder boxes_;
    // The desktop's notifications, each as "summary: body", in place of the real ones.
    std::vector<std::string> desktopNotices_;
};

} // namespace testsupport
