#pragma once

#include <cstdint>
#include <string>
#include <utility>

// ServerIdentity: whom the server's certificate must name. A server the user gave by host name
// is checked by that name. A server given as an address is checked by the address the
// connection went to, not by the text typed: "127.1", "2130706433", "0x7f.1" and "0177.0.0.1"
// all reach 127.0.0.1, and the certificate must name 127.0.0.1.
namespace net {

class ServerIdentity {
public:
    static ServerIdentity HostName(std::string name) { return ServerIdentity(std::move(name), 0, false); }
    // `address` as the socket connects to it: IPv4, in network byte order.
    static ServerIdentity Address(std::uint32_t address) { return ServerIdentity({}, address, true); }

    bool IsAddress() const { return isAddress_; }
    // The host name; empty for an address.
    const std::string& Name() const { return name_; }
    // The address's four bytes in network order; zeros for a host name.
    std::uint32_t AddressBytes() const { return address_; }

private:
    ServerIdentity(std::string name, std::uint32_t address, bool isAddress)
        : name_(std::move(name)), address_(address), isAddress_(isAddress)
    {
    }

    std::string name_;
    std::uint32_t address_;
    bool isAddress_;
};

// Whether `name` can be checked against a certificate as a host name: labels of letters, digits,
// "-" and "_" between single dots (one dot may end it). A last label that begins with a digit
// is refused, because the resolver reads such a name as an address in one of its forms; so are
// IPv6 literals, which this connection cannot reach, an empty name, which would leave nothing
// to check, and any other character.
bool IsCheckableHostName(const std::string& name);

} // namespace net
