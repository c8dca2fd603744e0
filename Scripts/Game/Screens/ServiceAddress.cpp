#include "Scripts/Game/Screens/ServiceAddress.h"

#include <algorithm>
#include <cctype>

namespace Game::ServiceAddress
{
namespace
{
bool IsDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Four decimal parts of 0..255; *first gets the first part.
bool IsIPv4(std::string_view text, int* first = nullptr)
{
    int parts = 0;
    size_t start = 0;
    while (parts < 4)
    {
        const size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!IsDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255)
            return false;
        if (parts == 0 && first != nullptr)
            *first = std::stoi(std::string(part));
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4 && text.find('.', start) == std::string_view::npos;
}

bool IsIPv6(std::string_view text)
{
    if (text.size() < 2 || text.find("::") != text.rfind("::"))
        return false;
    int groups = 0;
    for (size_t start = 0; start <= text.size();)
    {
        size_t colon = text.find(':', start);
        const std::string_view group = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (group.size() > 4 || !std::all_of(group.begin(), group.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
            return false;
        ++groups;
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    return groups <= 8 && (groups == 8 || text.find("::") != std::string_view::npos);
}

bool IsHostName(std::string_view text)
{
    if (text.empty() || text.size() > 253)
        return false;
    size_t start = 0;
    while (true)
    {
        const size_t dot = text.find('.', start);
        const std::string_view label = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-'))
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// Splits "<host>[:port]" (the host bracketed for IPv6); false when the shape is wrong.
bool SplitHostPort(std::string_view text, std::string_view& host, std::string& reason)
{
    std::string_view port;
    if (!text.empty() && text.front() == '[')
    {
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
        {
            reason = "an unclosed IPv6 bracket";
            return false;
        }
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
        {
            reason = "text after the IPv6 address";
            return false;
        }
        if (!IsIPv6(host))
        {
            reason = "not an IPv6 address";
            return false;
        }
        port = rest.empty() ? rest : rest.substr(1);
        if (!rest.empty() && port.empty())
        {
            reason = "an empty port";
            return false;
        }
    }
    else
    {
        const size_t colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string_view::npos)
        {
            port = text.substr(colon + 1);
            if (port.empty())
            {
                reason = "an empty port";
                return false;
            }
        }
        if (!IsIPv4(host) && !IsHostName(host))
        {
            reason = "not a host name or address";
            return false;
        }
    }
    if (!port.empty() && (!IsDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535))
    {
        reason = "not a port from 1 to 65535";
        return false;
    }
    return true;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}
} // namespace

bool IsLoopbackHost(std::string_view host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    int first = 0;
    return Lower(host) == "localhost" || (IsIPv4(host, &first) && first == 127) || host == "::1";
}

bool IsFetchable(std::string_view url, std::string& reason)
{
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127)
        {
            reason = "blanks or control characters";
            return false;
        }
    const size_t separator = url.find("://");
    const std::string scheme = Lower(url.substr(0, separator == std::string_view::npos ? 0 : separator));
    if (scheme != "https" && scheme != "http")
    {
        reason = "neither https nor http";
        return false;
    }
    const std::string_view rest = url.substr(separator + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
    {
        reason = "a user part";
        return false;
    }
    std::string_view host;
    if (!SplitHostPort(authority, host, reason))
        return false;
    if (scheme == "http" && !IsLoopbackHost(host))
    {
        reason = "http to a host that is not loopback";
        return false;
    }
    return true;
}

bool IsServerText(std::string_view text, std::string& reason)
{
    if (text.find_first_of("/?#@ \t\r\n") != std::string_view::npos)
    {
        reason = "a scheme, path, query, user part or blank";
        return false;
    }
    std::string_view host;
    return SplitHostPort(text, host, reason);
}
} // namespace Game::ServiceAddress
