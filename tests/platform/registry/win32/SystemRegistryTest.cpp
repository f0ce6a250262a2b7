// The settings on Windows: the system's registry under HKEY_CURRENT_USER, the same keys and
// value names as the settings file elsewhere, and UTF-8 text kept whole.
#include "platform/registry/Registry.h"

#include "platform/error/Error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace platform::registry {
namespace {

// The message of the platform::Error that `action` throws; empty when it throws none.
template <typename Action>
std::string ErrorOf(Action action)
{
    // Only platform::Error is turned into text; an exception of another type passes through and
    // fails the test.
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return {};
}

// What the system itself holds under HKEY_CURRENT_USER\key for the value: its type and wide text.
struct SystemValue {
    DWORD type = REG_NONE;
    std::wstring text;
};

SystemValue ReadBySystem(const wchar_t* key, const wchar_t* name)
{
    SystemValue value;
    // Room for 255 characters and the final zero. A longer value makes the read fail, and the text
    // stays empty.
    wchar_t data[256] = {};
    // The size is in bytes, not in characters.
    DWORD size = sizeof data;
    if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &value.type, data, &size) == ERROR_SUCCESS)
        value.text = data;
    return value;
}

class SystemRegistryTest : public testing::Test {
protected:
    // Cleared before as well as after, so that keys left by an interrupted run cannot affect a
    // test. This works on the current user's real registry, and a missing key is no error because
    // the result is ignored.
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Vorlak"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Vorlak"); }

    Registry registry_;
};

TEST_F(SystemRegistryTest, SettingsGoWhereTheSystemsOwnToolsFindThem)
{
    // The leading backslash starts at the root, and CurrentPath gives the path back without the
    // outer backslashes.
    ASSERT_TRUE(registry_.OpenKey("\\Vorlak\\Mobrey\\", true));
    EXPECT_EQ(registry_.CurrentPath(), "Vorlak\\Mobrey");
    // Makes the key below the open one without opening it, which is why the next call can open it
    // with false.
    registry_.CreateKey("Options");
    ASSERT_TRUE(registry_.OpenKey("Options", false));
    EXPECT_EQ(registry_.CurrentPath(), "Vorlak\\Mobrey\\Options");
    registry_.WriteString("edPegasus_Text", "C:\\PMAIL");
    // The literal is split because a hex escape takes in every hex digit that follows, so the
    // letter e would become part of \x9f.
    registry_.WriteString("edNotice_Text", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93"); // "Grüße ✓"

    const SystemValue path = ReadBySystem(L"Vorlak\\Mobrey\\Options", L"edPegasus_Text");
    EXPECT_EQ(path.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(path.text, L"C:\\PMAIL");
    // The same text in UTF-16, which shows that the UTF-8 bytes were converted and not stored one
    // by one as characters.
    EXPECT_EQ(ReadBySystem(L"Vorlak\\Mobrey\\Options", L"edNotice_Text").text, L"Gr\u00fc\u00dfe \u2713");

    // A second object has to find the values in the registry itself, not in anything the first one
    // remembers.
    Registry again;
    ASSERT_TRUE(again.OpenKey("\\vorlak\\MOBREY\\options", false)) << "names are found whatever their case";
    EXPECT_EQ(again.ReadString("EDPEGASUS_TEXT"), "C:\\PMAIL");
    EXPECT_EQ(again.ReadString("edNotice_Text"), "Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93");
    EXPECT_TRUE(again.ValueExists("edPegasus_Text"));
    EXPECT_FALSE(again.ValueExists("cbNotify_Checked"));
    // A missing value reads as an empty text without an error, so only ValueExists tells it from a
    // value that is empty.
    EXPECT_EQ(again.ReadString("cbNotify_Checked"), "");
}

TEST_F(SystemRegistryTest, AKeyThatIsMissingIsNotOpenedUnlessItMayBeMade)
{
    ASSERT_TRUE(registry_.OpenKey("\\Vorlak", true));
    EXPECT_FALSE(registry_.OpenKey("Missing\\Deeper", false));
    EXPECT_EQ(registry_.CurrentPath(), "Vorlak") << "the open key stays as it was";
    EXPECT_FALSE(registry_.KeyExists("Missing"));
    // Makes both levels in one call; the doubled and the trailing backslash add no empty names to
    // the path.
    EXPECT_TRUE(registry_.OpenKey("Made\\\\Deeper\\", true));
    EXPECT_EQ(registry_.CurrentPath(), "Vorlak\\Made\\Deeper");
    // Looked up from the root although a deeper key is open, because of the leading backslash.
    EXPECT_TRUE(registry_.KeyExists("\\Vorlak\\Made"));
    registry_.CloseKey();
    EXPECT_EQ(registry_.CurrentPath(), "");
}

TEST_F(SystemRegistryTest, ValuesOfOtherTypesKeepTheirBytes)
{
    ASSERT_TRUE(registry_.OpenKey("\\Vorlak\\Mobrey\\Options", true));
    const DWORD count = 42;
    // Written by the system call because the test needs a value that is not text.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, L"Vorlak\\Mobrey\\Options", L"Count", REG_DWORD, &count,
                                sizeof count),
              ERROR_SUCCESS);
    const auto value = registry_.ReadValue("Count");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, kNumber);
    // 42 is 0x2a, stored lowest byte first in four bytes. The length is given because the zeros
    // would otherwise end the literal after one byte.
    EXPECT_EQ(value->data, std::string("\x2a\0\0\0", 4));
    // ReadString refuses a number instead of turning it into text.
    EXPECT_EQ(ErrorOf([&] { registry_.ReadString("Count"); }), "Invalid data type for 'Count'");
}

} // namespace
} // namespace platform::registry
