#include "tests/app/AppFixture.h"

#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/notify/DesktopNotices.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Application.h"
#include "tests/support/EventLoop.h"

namespace testsupport {

AppFixture::AppFixture() : config_("XDG_CONFIG_HOME", folder_ / "config"), home_("HOME", folder_ / "home")
{
    platform::ui::Application::SetExeName(folder_ / "gorvane");
    // As the program's start does, so that a test of one window alone sees the boxes' caption.
    platform::ui::Application::SetTitle("Gorvane v1.0");
    platform::ui::Application::ClearTerminated();
    WriteFile(NotificationFile(), "You have been ignored.\n");
    gorvane::notify::SetDesktopTeller([this](const std::string& summary, const std::string& body) {
        desktopNotices_.push_back(summary + ": " + body);
    });
}

AppFixture::~AppFixture()
{
    gorvane::notify::SetDesktopTeller({});
    platform::ui::Application::ClearTerminated();
}

std::unique_ptr<gorvane::Program> AppFixture::Start()
{
    auto program = std::make_unique<gorvane::Program>();
    EXPECT_TRUE(program->Started());
    ShowUntilSettingsLoaded(*program);
    return program;
}

void AppFixture::ShowUntilSettingsLoaded(gorvane::Program& program)
{
    program.MainWindow()->show();
    EXPECT_TRUE(testsupport::RunUntil([&program] { return program.MainWindow()->SettingsLoaded(); }))
        << "the options were not loaded after the first paint";
}

void AppFixture::WriteStoredOptions(std::string_view valueLines)
{
    WriteFile(StoreFile(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n" + std::string(valueLines));
}

std::string AppFixture::StoredOption(const std::string& name) const
{
    platform::registry::Registry registry;
    if (!registry.OpenKey("\\Vorlak\\Mobrey\\Options", false) || !registry.ValueExists(name))
        return "<missing>";
    return registry.ReadString(name);
}

} // namespace testsupport
