#include "platform/winsock/Resolver.h"

#include "platform/seam/Replaceable.h"
#include "platform/winsock/ErrorMapping.h"
#include "platform/winsock/ErrorNumbers.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <strings.h>

namespace platform::winsock {
namespace {

int ResolverError(int code)
{
    switch (code) {
    case EAI_NONAME: return kWSAHOST_NOT_FOUND;
    case EAI_AGAIN: return kWSATRY_AGAIN;
    case EAI_FAIL: return kWSANO_RECOVERY;
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return kWSANO_DATA;
    case EAI_MEMORY: return kWSAENOBUFS;
    case EAI_FAMILY: return kWSAEAFNOSUPPORT;
    case EAI_SYSTEM: return WinsockError(errno);
    default: return kWSANO_RECOVERY;
    }
}

std::string LocalHostName()
{
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

// The host's own IPv4 addresses, those of its network interfaces before loopback.
HostAnswer LocalHostAnswer(const std::string& name)
{
    HostAnswer answer;
    answer.name = name;
    std::vector<std::uint32_t> loopback;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
            if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
                continue;
            const auto address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
            (entry->ifa_flags & IFF_LOOPBACK ? loopback : answer.addresses).push_back(address);
        }
        ::freeifaddrs(interfaces);
    }
    answer.addresses.insert(answer.addresses.end(), loopback.begin(), loopback.end());
    if (answer.addresses.empty())
        answer.addresses.push_back(htonl(INADDR_LOOPBACK));
    return answer;
}

Replaceable<HostAnswer(const std::string&)>& Current()
{
    static Replaceable<HostAnswer(const std::string&)> resolver(ResolveHost);
    return resolver;
}

std::mutex& SeamMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

HostAnswer ResolveHost(const std::string& name)
{
    const std::string local = LocalHostName();
    if (name.empty() || (!local.empty() && ::strcasecmp(name.c_str(), local.c_str()) == 0))
        return LocalHostAnswer(local);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    HostAnswer answer;
    if (const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &found); code != 0) {
        answer.error = ResolverError(code);
        return answer;
    }
    answer.name = found->ai_canonname != nullptr ? found->ai_canonname : name;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET)
            continue;
        const auto address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        if (std::find(answer.addresses.begin(), answer.addresses.end(), address) == answer.addresses.end())
            answer.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (answer.addresses.empty())
        answer.error = kWSANO_DATA;
    if (answer.name != name)
        answer.aliases.push_back(name);
    return answer;
}

Resolver SetResolver(Resolver resolver)
{
    std::lock_guard lock(SeamMutex());
    return Current().Replace(std::move(resolver));
}

Resolver CurrentResolver()
{
    // Copied on the caller's thread when a look-up starts; the look-up's thread runs the copy.
    std::lock_guard lock(SeamMutex());
    return [copy = Current()](const std::string& name) { return copy(name); };
}

} // namespace platform::winsock
