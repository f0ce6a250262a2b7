#include "platform/translation/Translate.h"

#include <vector>

namespace platform::translation {

std::string Substitute(std::string_view text, std::initializer_list<std::string_view> arguments)
{
    const std::vector<std::string_view> given(arguments);
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::size_t number = next >= '1' && next <= '9' ? static_cast<std::size_t>(next - '0') : 0;
        if (text[i] == '%' && number != 0 && number <= given.size()) {
            result += given[number - 1];
            ++i;
            continue;
        }
        result += text[i];
    }
    return result;
}

} // namespace platform::translation
