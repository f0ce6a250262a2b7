#include "app/rules/RuleFormats.h"

namespace gorvane::rules {

std::string PegasusRecord(std::string_view address)
{
    std::string record = {1, 0, 0, 0, 2, 0};
    record.append(address.substr(0, kPegasusAddressSize));
    record.resize(kPegasusRecordSize, '\0');
    return record;
}

std::vector<std::string> EudoraBlock(std::string_view address)
{
    const std::string a(address);
    return {
        "rule From:Ban on " + a,
        "transfer Trash.mbx",
        "incoming",
        "header From:",
        "verb contains",
        "value " + a,
        // The second condition is empty: no header and no value.
        "conjunction ignore",
        "header ",
        "verb contains",
        "value ",
    };
}

std::vector<std::string> NetscapeBlock(std::string_view address)
{
    const std::string a(address);
    return {
        "name=\"Ban On " + a + "\"",
        "enabled=\"yes\"",
        "description=\"Gorvane v1.0 Ban\"",
        "type=\"1\"",
        "action=\"Delete\"",
        "condition=\"(from,contains," + a + ")\"",
    };
}

} // namespace gorvane::rules
