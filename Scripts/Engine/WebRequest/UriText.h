#pragma once
// The URI parsing the web request's script side needs: absolute URIs and references split into
// their parts, references resolved against a base, and the escaped absolute form. Plain UTF-8
// text in and out; no script objects.
#include <string>

namespace TrelmEngine
{
namespace Networking
{
struct UriText
{
    std::string original; // the text parsed, trimmed of surrounding white space
    std::string scheme;   // lower case; empty for a relative reference
    bool hasAuthority = false;
    std::string userInfo;
    std::string host; // lower case
    std::string port; // digits, without the default port of http, https and ftp
    std::string path;
    bool hasQuery = false;
    std::string query; // without its '?'
    bool hasFragment = false;
    std::string fragment; // without its '#'

    bool IsAbsolute() const { return !scheme.empty(); }
    bool IsFile() const { return scheme == "file"; }
    // An empty host (file:///path) counts as loopback, as do "localhost" and 127.x.x.x.
    bool IsLoopback() const;

    // The escaped path ("/" for an empty path under an authority).
    std::string AbsolutePath() const;
    // The escaped path and the query with its '?'.
    std::string PathAndQuery() const;
    // The fragment with its '#', escaped; empty without one.
    std::string Fragment() const;
    // The whole URI, escaped: scheme, authority, path, query, fragment.
    std::string AbsoluteUri() const;
};

// False (with a reason) unless the text is an absolute URI with a scheme; http, https and ftp
// need a host.
bool ParseAbsoluteUri(const std::string& text, UriText& uri, std::string& error);
// Any reference, absolute or relative.
bool ParseUriReference(const std::string& text, UriText& uri, std::string& error);
// The reference resolved against an absolute base (RFC 3986, section 5.2), dot segments removed.
UriText ResolveUri(const UriText& base, const UriText& reference);
// %XX escapes the bytes a URI cannot hold as they are: controls, space, bytes above 126 and
// "\"<>\\^`{|}"; a '%' starts an escape only before two hexadecimal digits.
std::string EscapeUriText(const std::string& text);
} // namespace Networking
} // namespace TrelmEngine
