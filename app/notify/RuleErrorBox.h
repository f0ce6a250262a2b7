#pragma once

#include "app/SettingsSnapshot.h"
#include "app/rules/BanAddress.h"

#include <QString>
#include <exception>
#include <string>

namespace gorvane::notify {

// The text of the box for a rule that could not be written: the writer's own text as its first
// line, with its full stop, then the folder or file as typed and as it is on this computer, and
// the step that mends it. The client's folder is the one the settings hold. An error that is no
// failure of the rule file (rules::RuleFileError) is shown as its message alone.
QString RuleErrorText(const std::exception& error, rules::BanClient client, const SettingsSnapshot& settings);

} // namespace gorvane::notify
