#pragma once

// The calling thread's last error of the sockets library, as WSAGetLastError gives it. A call
// that succeeds leaves it as it was.
namespace platform::winsock {

int LastError();
void SetLastError(int error);

// Records the error and answers the failure result a call returns with it.
template <typename Result>
Result Fail(int error, Result result)
{
    SetLastError(error);
    return result;
}

} // namespace platform::winsock
