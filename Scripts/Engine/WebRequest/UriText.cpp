#include "Scripts/Engine/WebRequest/UriText.h"

#include "Scripts/Engine/WebRequest/AsciiCase.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
bool IsSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The scheme's length when the text starts with one and its ':' (one letter is a drive, not a scheme).
size_t SchemeLength(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return 0;
    size_t i = 1;
    while (i < text.size() && IsSchemeChar(text[i]))
        ++i;
    return i >= 2 && i < text.size() && text[i] == ':' ? i : 0;
}

bool UsesSlashPaths(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "ftp";
}

const char* DefaultPort(const std::string& scheme)
{
    if (scheme == "http")
        return "80";
    if (scheme == "https")
        return "443";
    if (scheme == "ftp")
        return "21";
    return nullptr;
}

// RFC 3986, section 5.2.4.
std::string RemoveDotSegments(const std::string& path)
{
    std::string input = path, output;
    while (!input.empty())
    {
        if (input.compare(0, 3, "../") == 0)
            input.erase(0, 3);
        else if (input.compare(0, 2, "./") == 0)
            input.erase(0, 2);
        else if (input.compare(0, 3, "/./") == 0)
            input.erase(0, 2);
        else if (input == "/.")
            input = "/";
        else if (input.compare(0, 4, "/../") == 0 || input == "/..")
        {
            input = input.size() == 3 ? std::string("/") : input.substr(3);
            size_t last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        }
        else if (input == "." || input == "..")
            input.clear();
        else
        {
            size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

bool ParseAuthority(const std::string& authority, UriText& uri, std::string& error)
{
    std::string hostPort = authority;
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
    {
        uri.userInfo = authority.substr(0, at);
        hostPort = authority.substr(at + 1);
    }
    size_t colon = hostPort.rfind(':');
    if (colon != std::string::npos && hostPort.find(']', colon) == std::string::npos)
    {
        uri.port = hostPort.substr(colon + 1);
        hostPort.erase(colon);
        if (uri.port.empty() || uri.port.size() > 5 || uri.port.find_first_not_of("0123456789") != std::string::npos ||
            std::atoi(uri.port.c_str()) > 65535)
        {
            error = "Invalid URI: Invalid port specified.";
            return false;
        }
    }
    for (char c : hostPort)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 32 || byte == 127 || std::strchr("\"<>\\^`{|}/?#", c) != nullptr)
        {
            error = "Invalid URI: The hostname could not be parsed.";
            return false;
        }
    }
    uri.host = LowerAscii(hostPort);
    const char* defaultPort = DefaultPort(uri.scheme);
    if (defaultPort != nullptr && !uri.port.empty() && std::atoi(uri.port.c_str()) == std::atoi(defaultPort))
        uri.port.clear();
    return true;
}

// Everything after the scheme's ':' (or the whole text of a relative reference).
bool ParseRest(const std::string& rest, UriText& uri, std::string& error)
{
    std::string text = rest;
    if (UsesSlashPaths(uri.scheme) || uri.scheme.empty())
    {
        size_t end = text.find_first_of("?#");
        for (size_t i = 0; i < (end == std::string::npos ? text.size() : end); ++i)
            if (text[i] == '\\' && !uri.scheme.empty())
                text[i] = '/';
    }
    size_t hash = text.find('#');
    if (hash != std::string::npos)
    {
        uri.hasFragment = true;
        uri.fragment = text.substr(hash + 1);
        text.erase(hash);
    }
    size_t question = text.find('?');
    if (question != std::string::npos)
    {
        uri.hasQuery = true;
        uri.query = text.substr(question + 1);
        text.erase(question);
    }
    if (text.compare(0, 2, "//") == 0)
    {
        uri.hasAuthority = true;
        size_t slash = text.find('/', 2);
        if (!ParseAuthority(text.substr(2, slash == std::string::npos ? std::string::npos : slash - 2), uri, error))
            return false;
        text.erase(0, slash == std::string::npos ? text.size() : slash);
    }
    uri.path = text;
    if (uri.IsAbsolute() && (uri.hasAuthority || (!uri.path.empty() && uri.path[0] == '/')))
        uri.path = RemoveDotSegments(uri.path);
    return true;
}

void AppendEscaped(std::string& out, const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const bool escape = byte <= 32 || byte >= 127 || std::strchr("\"<>\\^`{|}", byte) != nullptr ||
                            (byte == '%' && !(i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])));
        if (escape)
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        else
            out += char(byte);
    }
}
} // namespace

bool UriText::IsLoopback() const
{
    return host.empty() || host == "localhost" || host.compare(0, 4, "127.") == 0 || host == "[::1]";
}

std::string UriText::AbsolutePath() const
{
    if (hasAuthority && path.empty())
        return "/";
    return EscapeUriText(path);
}

std::string UriText::PathAndQuery() const
{
    std::string text = AbsolutePath();
    if (hasQuery)
    {
        text += '?';
        AppendEscaped(text, query);
    }
    return text;
}

std::string UriText::Fragment() const
{
    std::string text;
    if (hasFragment)
    {
        text += '#';
        AppendEscaped(text, fragment);
    }
    return text;
}

std::string UriText::AbsoluteUri() const
{
    std::string text = scheme + ":";
    if (hasAuthority)
    {
        text += "//";
        if (!userInfo.empty())
        {
            AppendEscaped(text, userInfo);
            text += '@';
        }
        text += host;
        if (!port.empty())
            text += ":" + port;
    }
    return text + PathAndQuery() + Fragment();
}

std::string EscapeUriText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

bool ParseAbsoluteUri(const std::string& text, UriText& uri, std::string& error)
{
    uri = UriText();
    uri.original = Trim(text);
    const size_t schemeLength = SchemeLength(uri.original);
    if (schemeLength == 0)
    {
        error = uri.original.empty() ? "Invalid URI: The URI is empty." : "Invalid URI: The format of the URI could not be determined.";
        return false;
    }
    uri.scheme = LowerAscii(uri.original.substr(0, schemeLength));
    if (!ParseRest(uri.original.substr(schemeLength + 1), uri, error))
        return false;
    if (DefaultPort(uri.scheme) != nullptr && (!uri.hasAuthority || uri.host.empty()))
    {
        error = "Invalid URI: The hostname could not be parsed.";
        return false;
    }
    return true;
}

bool ParseUriReference(const std::string& text, UriText& uri, std::string& error)
{
    if (SchemeLength(Trim(text)) != 0)
        return ParseAbsoluteUri(text, uri, error);
    uri = UriText();
    uri.original = text;
    return ParseRest(text, uri, error);
}

UriText ResolveUri(const UriText& base, const UriText& reference)
{
    if (reference.IsAbsolute())
        return reference;
    UriText target;
    target.scheme = base.scheme;
    if (reference.hasAuthority)
    {
        target.hasAuthority = true;
        target.userInfo = reference.userInfo;
        target.host = reference.host;
        target.port = reference.port;
        target.path = RemoveDotSegments(reference.path);
        target.hasQuery = reference.hasQuery;
        target.query = reference.query;
    }
    else
    {
        target.hasAuthority = base.hasAuthority;
        target.userInfo = base.userInfo;
        target.host = base.host;
        target.port = base.port;
        if (reference.path.empty())
        {
            target.path = base.path;
            target.hasQuery = reference.hasQuery || base.hasQuery;
            target.query = reference.hasQuery ? reference.query : base.query;
        }
        else
        {
            if (reference.path[0] == '/')
                target.path = RemoveDotSegments(reference.path);
            else
            {
                std::string merged;
                if (base.hasAuthority && base.path.empty())
                    merged = "/" + reference.path;
                else
                {
                    size_t last = base.path.rfind('/');
                    merged = (last == std::string::npos ? std::string() : base.path.substr(0, last + 1)) + reference.path;
                }
                target.path = RemoveDotSegments(merged);
            }
            target.hasQuery = reference.hasQuery;
            target.query = reference.query;
        }
    }
    target.hasFragment = reference.hasFragment;
    target.fragment = reference.fragment;
    target.original = target.AbsoluteUri();
    return target;
}
} // namespace Networking
} // namespace TrelmEngine
