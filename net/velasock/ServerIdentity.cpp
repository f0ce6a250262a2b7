#include "net/velasock/ServerIdentity.h"

#include <string_view>

namespace net {
namespace {

bool IsLabelCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

bool IsCheckableHostName(const std::string& name)
{
    std::string_view rest(name);
    if (rest.ends_with('.'))
        rest.remove_suffix(1);
    if (rest.empty())
        return false;
    std::size_t labelStart = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != '.') {
            if (!IsLabelCharacter(rest[i]))
                return false;
            continue;
        }
        if (i == labelStart)
            return false; // an empty label
        labelStart = i + 1;
    }
    const std::size_t lastLabel = rest.rfind('.') == std::string_view::npos ? 0 : rest.rfind('.') + 1;
    return !(rest[lastLabel] >= '0' && rest[lastLabel] <= '9');
}

} // namespace net
