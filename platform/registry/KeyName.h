#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// Key and value names are UTF-8 and compare without regard to case, as the registry compares
// them: the letters of every script, accented ones included, match their capitals.
bool SameName(std::string_view a, std::string_view b);
// One spelling for all the names that SameName finds equal, for indexing them.
std::string FoldName(std::string_view name);

// The names of a key path such as "Vorlak\Mobrey\Options". Empty names, as a leading, a
// trailing or a doubled backslash leaves them, are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);
std::string JoinKeyPath(const std::vector<std::string>& names);
// A key as an open key names it: below the current key, or from the root when it starts with a
// backslash.
std::string ResolveKeyPath(std::string_view current, std::string_view key);

} // namespace platform::registry
