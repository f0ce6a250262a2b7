#pragma once

#include "app/options/Keyring.h"

#include <map>
#include <string>

namespace testsupport {

// A keyring of the test's own, in memory: the entries of a map that the test keeps and looks
// at; without a map, none at all, as on a desktop without a keyring.
class MemoryKeyring : public gorvane::options::Keyring {
public:
    explicit MemoryKeyring(std::map<std::string, std::string>* entries) : entries_(entries) {}

    Outcome Write(const std::string& key, const std::string& password) override
    {
        if (!entries_)
            return Outcome::Unavailable;
        (*entries_)[key] = password;
        return Outcome::Done;
    }

    Outcome Read(const std::string& key, std::string& password) override
    {
        if (!entries_)
            return Outcome::Unavailable;
        const auto found = entries_->find(key);
        if (found == entries_->end())
            return Outcome::NotFound;
        password = found->second;
        return Outcome::Done;
    }

private:
    std::map<std::string, std::string>* entries_;
};

} // namespace testsupport
