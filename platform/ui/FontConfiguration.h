#pragma once

#include <thread>

namespace platform::ui {

// The desktop's font configuration, which Qt reads when a window first measures text: several
// milliseconds, much of a small window's start. Made before the application, this reads it on a
// thread of its own while the application connects to the window system; Wait, before the
// first window is built, lets the first text find it read instead of reading it once more.
class FontConfigurationReader {
public:
    FontConfigurationReader();
    ~FontConfigurationReader();
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

    void Wait();

private:
    std::thread reader_;
};

} // namespace platform::ui
