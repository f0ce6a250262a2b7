#include "net/velasock/ServerIdentity.h"

#include <algorithm>
#include <string_view>

namespace net {
namespace {

bool IsLabelCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsCheckableHostName(const std::string& name)
{
    std::string_view rest(name);
    if (rest.ends_with('.'))
        rest.remove_suffix(1);
    for (;;) {
        const std::size_t dot = rest.find('.');
        const std::string_view label = rest.substr(0, dot);
        if (label.empty() || !std::all_of(label.begin(), label.end(), IsLabelCharacter))
            return false;
        if (dot == std::string_view::npos)
            return !IsDigit(label.front());
        rest.remove_prefix(dot + 1);
    }
}

} // namespace net
