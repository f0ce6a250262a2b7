#pragma once

#include <cstddef>
#include <string>

namespace platform::files {

// Why a file that holds a secret was not read.
enum class SecretFileProblem {
    None,
    CannotOpen,    // the system refused to open it, or it does not exist: see `error`
    NotAFile,      // a folder, a device, a pipe, a socket: nothing that holds a secret
    OpenToOthers,  // its group or others have some permission on it
    TooLarge,      // more than kMostSecretFileBytes
    HoldsZeroByte, // which would end the secret short without a word
    NoSecret,      // empty, or its first line is
    CannotRead,    // a read failed: see `error`
};

struct SecretFileRead {
    SecretFileProblem problem = SecretFileProblem::None;
    // The Windows error number (FileErrors.h) of CannotOpen and CannotRead.
    unsigned error = 0;
};

// Far more than any password or passphrase, and little enough to take in one read.
inline constexpr std::size_t kMostSecretFileBytes = 4096;

// Reads the first line of the file at a host path, taken as exactly the bytes it is given as,
// into `secret`, without its line end (a LF, a CR or a CR LF). The rest of the file is not
// looked at but for a zero byte. Only a regular file that only its owner may use is read, as
// programs that keep private keys require, and no more of it than kMostSecretFileBytes; opening
// it never waits, whatever the path names. Every buffer that held its bytes is wiped; so is
// `secret` when the file is refused. Call platform::secrets::KeepOutOfCoreDumps first.
SecretFileRead ReadSecretLine(const std::string& hostPath, std::string& secret);

} // namespace platform::files
