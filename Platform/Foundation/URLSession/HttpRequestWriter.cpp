/*
 * Turns a URL and the caller's header fields into the text of an HTTP/1.1 request head, refusing
 * input that would break its lines. ParseHttpUrl splits and checks the URL, and
 * WriteHttpRequestHead then copies its target and hostField without looking at them again. An
 * HttpUrl handed to the writer must therefore come from a parse that returned 0.
 */
#include "Platform/Foundation/URLSession/HttpRequestWriter.h"

#include <cstring>
#include <strings.h>

namespace
{
// True for NUL as well, because strchr also finds the string's terminator; IsToken therefore rules
// out 0 first.
bool IsTokenCharacter(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (c == 0 || !IsTokenCharacter(c))
            return false;
    return true;
}

// The value on one line: a folding becomes one space; any other CR, LF or NUL refuses it.
bool OneLine(const std::string& value, std::string& line)
{
    line.clear();
    for (size_t i = 0; i < value.size(); ++i)
    {
        char c = value[i];
        // A fold needs a blank after the CRLF, so a value that ends in CRLF falls through to the
        // refusal below. In "a\r\n \tb" the CR at 1 moves i to the space at 3, the loop skips the
        // tab at 4, and the line becomes "a b".
        if (c == '\r' && i + 2 < value.size() + 0 && value[i + 1] == '\n' && (value[i + 2] == ' ' || value[i + 2] == '\t'))
        {
            line += ' ';
            i += 2;
            while (i + 1 < value.size() && (value[i + 1] == ' ' || value[i + 1] == '\t'))
                ++i;
            continue;
        }
        if (c == '\r' || c == '\n' || c == 0)
            return false;
        line += c;
    }
    return true;
}

// 19 digits are at most 9999999999999999999, which still fits an unsigned 64-bit number.
bool IsDecimal(const std::string& text)
{
    if (text.empty() || text.size() > 19)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Text of blanks alone becomes empty, which IsDecimal then refuses.
std::string Trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}
} // namespace

// url is reset first and filled step by step, so after a refusal it may hold some parts; use it
// only when the result is 0.
int ParseHttpUrl(const std::string& text, HttpUrl& url)
{
    url = HttpUrl();
    size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos)
        return kHttpUnsupportedURL;
    std::string scheme = text.substr(0, schemeEnd);
    if (strcasecmp(scheme.c_str(), "https") == 0)
        url.secure = true;
    else if (strcasecmp(scheme.c_str(), "http") != 0)
        return kHttpUnsupportedURL;
    size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = text.find_first_of("/?#", authorityStart);
    std::string authority = text.substr(authorityStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
    // Without this, "user@host" would be taken whole as the host name.
    if (authority.find('@') != std::string::npos)
        return kHttpUnsupportedURL;
    std::string port;
    if (!authority.empty() && authority[0] == '[')
    {
        size_t close = authority.find(']');
        if (close == std::string::npos)
            return kHttpUnsupportedURL;
        // For "[::1]:81" close is 4, so the host is the three characters from 1, "::1", and the
        // port starts at 6.
        url.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size())
        {
            if (authority[close + 1] != ':')
                return kHttpUnsupportedURL;
            port = authority.substr(close + 2);
        }
    }
    else
    {
        // The first colon starts the port, so an IPv6 address without brackets is refused:
        // "fe80::1" leaves ":1", which is not decimal.
        size_t colon = authority.find(':');
        url.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            port = authority.substr(colon + 1);
    }
    if (url.host.empty())
        return kHttpUnsupportedURL;
    for (unsigned char c : url.host)
        if (c <= ' ' || c == 0x7F)
            return kHttpUnsupportedURL;
    url.port = url.secure ? 443 : 80;
    // An empty port, as in "host:", keeps the default, and the colon is left out of hostField.
    if (!port.empty())
    {
        // The digit and length checks come before std::stoul, which would otherwise throw on text
        // or on a number too large.
        if (!IsDecimal(port) || port.size() > 5 || std::stoul(port) == 0 || std::stoul(port) > 65535)
            return kHttpUnsupportedURL;
        url.port = uint16_t(std::stoul(port));
    }
    std::string rest = authorityEnd == std::string::npos ? std::string() : text.substr(authorityEnd);
    // The fragment goes before the character check, so a space inside it does not refuse the URL.
    rest = rest.substr(0, rest.find('#'));
    for (unsigned char c : rest)
        if (c <= ' ' || c == 0x7F)
            return kHttpUnsupportedURL;
    url.target = rest.empty() || rest[0] != '/' ? "/" + rest : rest;
    // Only the bracketed branch can leave a colon in the host, so a colon means the brackets must
    // be put back.
    bool bracket = url.host.find(':') != std::string::npos;
    url.hostField = (bracket ? "[" + url.host + "]" : url.host) + (port.empty() ? "" : ":" + std::to_string(url.port));
    return 0;
}

// The fields collect in lines and head is put together at the very end, so a refusal leaves head
// empty and chunkedBody false.
int WriteHttpRequestHead(const std::string& method, const HttpUrl& url, const std::vector<std::pair<std::string, std::string>>& fields,
                         HttpBody body, std::string& head, bool& chunkedBody)
{
    head.clear();
    chunkedBody = false;
    if (!IsToken(method))
        return kHttpBadURL;
    std::string lines;
    bool hasLength = false, hasChunked = false;
    std::string line;
    for (const auto& [name, value] : fields)
    {
        if (!IsToken(name) || !OneLine(value, line))
            return kHttpBadURL;
        // Skipped only after the checks above, so a malformed Host or Connection value still
        // refuses the request.
        if (strcasecmp(name.c_str(), "Host") == 0 || strcasecmp(name.c_str(), "Connection") == 0)
            continue;
        if (strcasecmp(name.c_str(), "Content-Length") == 0)
        {
            // A second length is refused even when it equals the first.
            if (hasLength || !IsDecimal(Trimmed(line)))
                return kHttpBadURL;
            hasLength = true;
            line = Trimmed(line);
        }
        else if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0)
        {
            if (hasChunked || strcasecmp(Trimmed(line).c_str(), "chunked") != 0)
                return kHttpBadURL;
            hasChunked = true;
            line = "chunked";
        }
        lines += name + ": " + line + "\r\n";
    }
    if (hasLength && hasChunked)
        return kHttpBadURL;
    // Decided after the loop, when the caller's framing is known. With HttpBody::None nothing is
    // added, but a framing field from the caller is still written and a chunked one reported.
    if (body == HttpBody::Streamed && !hasLength && !hasChunked)
    {
        lines += "Transfer-Encoding: chunked\r\n";
        hasChunked = true;
    }
    chunkedBody = hasChunked;
    head = method + " " + url.target + " HTTP/1.1\r\nHost: " + url.hostField + "\r\n" + lines + "Connection: close\r\n\r\n";
    return 0;
}
