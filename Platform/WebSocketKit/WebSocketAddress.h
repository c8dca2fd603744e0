#pragma once
// "ws://host[:port][/path][?query]" and "wss://...": the parts a connection needs.
#include <string>
#include <string_view>

namespace WebSocketKit
{
struct Address
{
    bool secure = false;
    std::string host;    // without the brackets of an IPv6 literal
    std::string port;    // "80" or "443" when the address names none
    std::string target;  // path and query, "/" at least
    std::string hostHeader; // the Host header: host[:port] as written
};

// False with the reason for anything else (another scheme, no host, a port that is no number
// in 1..65535, user information, a fragment, spaces or control characters).
bool ParseAddress(std::string_view text, Address& address, std::string& error);
} // namespace WebSocketKit
