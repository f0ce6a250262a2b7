#pragma once

#include <thread>

namespace platform::ui {

// The desktop's font configuration, which Qt reads when a window first measures text: several
// milliseconds, much of a small window's start. Made before the application, this reads it on a
// thread of its own while the application connects to the window system. Wait as soon as the
// application is made: its first text then finds the configuration read instead of reading it
// once more, and the application, whose end frees the configuration, cannot end while it is
// being read.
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
