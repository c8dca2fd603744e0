#include "Platform/WebSocketKit/WebSocketAddress.h"

namespace WebSocketKit
{
bool ParseAddress(std::string_view text, Address& address, std::string& error)
{
    // The cast matters where char is signed: a byte from 0x80 up would be negative and count as a
    // control character. Refusing CR and LF here also keeps them out of the request head built
    // from hostHeader and target.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
        {
            error = "the address holds a space or a control character";
            return false;
        }
    if (text.substr(0, 5) == "ws://")
        address.secure = false, text.remove_prefix(5);
    else if (text.substr(0, 6) == "wss://")
        address.secure = true, text.remove_prefix(6);
    else
    {
        error = "the address is neither ws:// nor wss://";
        return false;
    }
    const size_t targetStart = text.find_first_of("/?#");
    std::string_view authority = text.substr(0, targetStart);
    std::string_view target = targetStart == std::string_view::npos ? std::string_view() : text.substr(targetStart);
    if (target.find('#') != std::string_view::npos)
    {
        error = "the address has a fragment";
        return false;
    }
    if (authority.find('@') != std::string_view::npos)
    {
        error = "the address has user information";
        return false;
    }
    address.hostHeader.assign(authority);
    std::string_view port;
    if (!authority.empty() && authority.front() == '[')
    {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos)
        {
            error = "an IPv6 host without its closing bracket";
            return false;
        }
        address.host.assign(authority.substr(1, close - 1));
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
        {
            error = "text after the IPv6 host";
            return false;
        }
        // "[::1]:" has a colon but no port. The "!" fails the digit check below, where an empty
        // port would select the default.
        port = rest.empty() ? rest : rest.substr(1);
        if (rest.size() == 1)
            port = "!";
    }
    else
    {
        // An IPv6 host without brackets is cut at its first colon: "fe80::1" gives the port ":1",
        // which is refused.
        const size_t colon = authority.find(':');
        address.host.assign(authority.substr(0, colon));
        if (colon != std::string_view::npos)
            port = authority.size() == colon + 1 ? std::string_view("!") : authority.substr(colon + 1);
    }
    if (address.host.empty())
    {
        error = "the address has no host";
        return false;
    }
    if (port.empty())
        address.port = address.secure ? "443" : "80";
    else
    {
        unsigned value = 0;
        for (const char c : port)
        {
            // Testing value before the multiplication keeps it from overflowing: it reaches 655359
            // at most.
            if (c < '0' || c > '9' || value > 65535)
            {
                error = "the port is not a number";
                return false;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        // The length test refuses leading zeros such as "000080", whose value is a valid 80.
        if (value == 0 || value > 65535 || port.size() > 5)
        {
            error = "the port is not in 1..65535";
            return false;
        }
        address.port.assign(port);
    }
    address.target = target.empty() ? "/" : target.front() == '?' ? "/" + std::string(target) : std::string(target);
    return true;
}
} // namespace WebSocketKit
