#pragma once

#include <cstddef>
#include <string>

// Wiping the memory that held a secret, so that neither a core file nor memory handed out
// again shows it. The compiler may drop a plain memset of memory that is never read again;
// these writes it keeps.
namespace platform::secrets {

// Overwrites `count` bytes at `bytes` with zeros.
void WipeBytes(void* bytes, std::size_t count);

// Overwrites the whole of the text's buffer, the unused capacity included (bytes of an
// earlier, longer content linger there), and leaves it empty. The buffer is kept, so that a
// secret put in again of no greater length goes to the same memory.
void Wipe(std::string& text);

// Wipes a text when the scope that holds it ends, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& text) : text_(text) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { Wipe(text_); }

private:
    std::string& text_;
};

} // namespace platform::secrets
