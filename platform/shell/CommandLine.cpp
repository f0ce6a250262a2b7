#include "platform/shell/CommandLine.h"

namespace platform::shell {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

CommandLine SplitCommandLine(std::string_view line)
{
    line = Trim(line);
    CommandLine result;
    std::string_view tail;
    if (!line.empty() && line.front() == '"') {
        const std::size_t close = line.find('"', 1);
        result.program = std::string(line.substr(1, close == std::string_view::npos ? close : close - 1));
        tail = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
    } else {
        const std::size_t blank = line.find_first_of(kBlanks);
        result.program = std::string(line.substr(0, blank));
        tail = blank == std::string_view::npos ? std::string_view() : line.substr(blank);
    }

    tail = Trim(tail);
    if (tail.size() >= 2 && tail.front() == '"' && tail.back() == '"')
        tail = tail.substr(1, tail.size() - 2);
    result.argument = std::string(tail);
    return result;
}

} // namespace platform::shell
