#pragma once

#include "platform/files/SecretFile.h"

#include <cstddef>
#include <string>

namespace platform::files {

// A secret's file, open and found small enough, as a backend reads it.
class SecretSource {
public:
    // Reads up to `count` bytes: true with `got` (0 at the end), or false with the Windows
    // error number in `error`.
    virtual bool Read(char* into, std::size_t count, std::size_t& got, unsigned& error) = 0;

protected:
    ~SecretSource() = default;
};

// The rest of ReadSecretLine: reads the source to its end or to one byte past the most
// allowed, and takes the first line into `secret`, every buffer wiped.
SecretFileRead ReadSecretLineFrom(SecretSource& source, std::string& secret);

} // namespace platform::files
