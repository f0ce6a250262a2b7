#pragma once

#include <string>

namespace filestest {

// An advisory lock on a file taken through an open of its own, as another program would hold
// it; released when the object goes.
class ForeignLock {
public:
    enum class Kind { Shared, Exclusive };

    ForeignLock(const std::string& hostPath, Kind kind);
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// True when another open could take an exclusive lock on the file right now.
bool CanLockExclusively(const std::string& hostPath);

} // namespace filestest
