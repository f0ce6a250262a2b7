// Fuzz target for the writer of Thunderbird's filter file. The input is an address, a line
// feed, then the bytes the file holds already (no line feed: an address and no file). For any
// such bytes, the filter added after them must leave every attribute Thunderbird reads from
// them as it was and add exactly the one filter, read back whole; or the file is damaged or the
// address can't be written, and nothing changes. The bytes followed in pieces of any size must
// decide the same as followed whole, and the writer on a real file (for inputs of up to 64 KiB)
// must leave exactly those bytes, or the old ones and nothing beside them. Built for libFuzzer
// with clang (scripts/fuzz.sh), and run over its corpus and mutations of it by the test suite.
#include "app/rules/ThunderbirdFilter.h"
#include "app/rules/BanAddress.h"
#include "app/rules/ThunderbirdRule.h"
#include "platform/error/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gorvane::rules::FilterFileEnd;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The file as Thunderbird reads it: name="value" pairs in order, and how the bytes end. A value
// takes `\"` as a quote, `\\` as a backslash with the character after it as it stands, and any
// other backslash as itself with the character after it; it ends at a quote or a line end. The
// byte 0xFF is the end of the file to it. Written as a reader, apart from the writer's own
// following of the bytes, so that the two judge each other.
struct Reading {
    enum class End { Clean, OpenValue, Damaged };
    std::vector<std::pair<std::string, std::string>> pairs;
    End end = End::Clean;
};

Reading Read(std::string_view text)
{
    Reading reading;
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto damaged = [&reading] {
        reading.end = Reading::End::Damaged;
        return reading;
    };
    for (;;) {
        while (i < n && IsSpace(text[i]))
            ++i;
        if (i == n)
            return reading;
        const std::size_t start = i;
        while (i < n && !IsSpace(text[i]) && text[i] != '=' && text[i] != '\xFF')
            ++i;
        if (i == n || text[i] == '\xFF')
            return damaged();
        std::string name(text.substr(start, i - start));
        ++i;
        while (i < n && IsSpace(text[i]))
            ++i;
        if (i == n || text[i] != '"')
            return damaged();
        ++i;
        std::string value;
        for (;;) {
            if (i == n) {
                reading.pairs.emplace_back(std::move(name), std::move(value));
                reading.end = Reading::End::OpenValue;
                return reading;
            }
            const char c = text[i++];
            if (c == '\\') {
                if (i == n)
                    return damaged();
                const char next = text[i++];
                if (next == '"') {
                    value += '"';
                } else if (next == '\\') {
                    if (i == n)
                        return damaged();
                    value += '\\';
                    value += text[i++];
                } else {
                    value += '\\';
                    value += next;
                }
                continue;
            }
            if (c == '"' || c == '\n' || c == '\r' || c == '\xFF')
                break;
            value += c;
        }
        reading.pairs.emplace_back(std::move(name), std::move(value));
    }
}

// What the writer refuses in an address before it looks at the file: a control character, or
// the byte that Thunderbird's reader takes for the end of the file.
bool Unreadable(std::string_view address)
{
    for (char c : address) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f' || c == '\xFF')
            return true;
    }
    return false;
}

// What the writer must make of the old bytes: the expected file, or nothing when it must refuse.
std::optional<std::string> CheckedAddition(std::string_view old, std::string_view address)
{
    const std::optional<std::string> whole = gorvane::rules::WithThunderbirdBanFilter(old, address);
    // Followed in pieces of one size (from the input itself), the bytes decide the same.
    const std::size_t pieceSize = 1 + (old.size() * 31 + address.size()) % 97;
    FilterFileEnd end;
    for (std::size_t at = 0; at < old.size(); at += pieceSize)
        end.Read(old.substr(at, pieceSize));
    const std::optional<std::string> addition = end.Addition(address);
    Check(whole.has_value() == addition.has_value(), "pieces and whole bytes disagree on refusing");
    Check(!whole || *whole == std::string(old) + *addition, "pieces and whole bytes give other additions");
    if (Unreadable(address))
        return whole;

    const Reading before = Read(old);
    const bool writable = gorvane::rules::ThunderbirdBanFilter(address, "\n").has_value();
    Check(whole.has_value() == (writable && before.end != Reading::End::Damaged),
          "refused exactly when the file is damaged or the address can't be written");
    Check(end.TakesAFilter() == (before.end != Reading::End::Damaged), "a damaged file is known as one");
    if (!whole)
        return std::nullopt;
    Check(whole->compare(0, old.size(), old) == 0, "the old bytes stay as they were");

    const Reading after = Read(*whole);
    Check(after.end == Reading::End::Clean, "the new file ends cleanly");
    std::vector<std::pair<std::string, std::string>> expected = before.pairs;
    if (old.empty()) {
        expected.emplace_back("version", "9");
        expected.emplace_back("logging", "no");
    }
    Check(after.pairs.size() == expected.size() + 5, "exactly one filter is added");
    for (std::size_t i = 0; i < expected.size(); ++i)
        Check(after.pairs[i] == expected[i], "every old attribute reads as before");
    const auto* added = after.pairs.data() + expected.size();
    Check(added[0] == std::pair<std::string, std::string>("name", "Ban On " + std::string(address)),
          "the filter's name holds the address");
    Check(added[1] == std::pair<std::string, std::string>("enabled", "yes"), "enabled");
    Check(added[2] == std::pair<std::string, std::string>("type", "17"), "type");
    Check(added[3] == std::pair<std::string, std::string>("action", "Delete"), "action");
    Check(added[4].first == "condition" && added[4].second.starts_with("AND (from,contains,") &&
              added[4].second.ends_with(")"),
          "condition");
    return whole;
}

// An account folder on a file system in memory where there is one: a write there costs no disk.
const std::string& AccountFolder()
{
    static const std::string folder = [] {
        std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string root = base + "/thunderbird-fuzz-" + std::to_string(::getpid());
        fs::create_directories(root + "/Mail/pop.example.org");
        static const std::string removed = root;
        std::atexit([] { fs::remove_all(removed); });
        return root + "/Mail/pop.example.org";
    }();
    return folder;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The writer itself on a real file of those bytes.
void CheckOnDisk(std::string_view old, std::string_view address, const std::optional<std::string>& expected)
{
    const std::string folder = AccountFolder();
    const std::string path = folder + "/msgFilterRules.dat";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(old.data(), static_cast<std::streamsize>(old.size()));
    // The writer is given only what the check lets through; a text it trims or widens to a
    // domain is another address than these bytes, and the check's own fuzzing covers it.
    const gorvane::rules::BanCheck check = gorvane::rules::CheckBan(address, gorvane::rules::BanClient::Thunderbird);
    if (check.ban && check.ban->Text() != address)
        return;
    bool written = check.ban.has_value();
    try {
        if (check.ban)
            gorvane::rules::AddThunderbirdRule(folder, *check.ban, {});
    } catch (const platform::Error&) {
        written = false;
    }
    if (check.ban)
        Check(written == (expected && !Unreadable(address)), "the writer refuses exactly what it must");
    Check(ReadWhole(path) == (written ? *expected : std::string(old)), "the file holds what it must");
    Check(std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1, "nothing is left beside it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t feed = input.find('\n');
    const std::string_view address = input.substr(0, feed);
    const std::string_view old = feed == std::string_view::npos ? std::string_view() : input.substr(feed + 1);
    const std::optional<std::string> expected = CheckedAddition(old, address);
    if (size <= 64 * 1024)
        CheckOnDisk(old, address, expected);
    return 0;
}
