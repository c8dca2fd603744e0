#pragma once
// System.Uri over liburiparser (RFC 3986): absolute URIs and relative references, parsed once at
// construction into their parts, and references resolved against an absolute base. The texts it
// answers are escaped. Where the class library's own forms differ from RFC 3986, these rules of
// ours hold (README.md lists them): bytes a URI cannot hold are escaped before parsing, scheme
// and host are lower-cased, dot segments removed, the default ports of http, https and ftp
// dropped, and http, https and ftp need a host. Bad text raises UriFormatException. Not
// implemented: Windows paths and UNC names, international host names, user-info and port
// properties, comparison, MakeRelativeUri, the unescaped ToString form.
#include "Platform/Tarnix/Exception.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Image;
class String;

// A URI text that does not parse as the kind asked for.
class UriFormatException : public FormatException
{
    TARNIX_CLASS(UriFormatException, FormatException)
};

enum class UriKind : int32_t
{
    RelativeOrAbsolute = 0,
    Absolute = 1,
    Relative = 2,
};
TARNIX_ENUM(UriKind)

class Uri : public Object
{
    TARNIX_CLASS(Uri, Object)

public:
    // An absolute URI. A null text raises ArgumentNullException naming "uriString".
    void Ctor(String* uriString);
    void Ctor(String* uriString, UriKind kind);
    // The reference resolved against the base (a relative base raises InvalidOperationException);
    // an absolute reference is taken as it is.
    void Ctor(Uri* baseUri, Uri* relativeUri);
    void Ctor(Uri* baseUri, String* relativeUri);
    static Uri* New(String* uriString, UriKind kind);
    static Uri* New(Uri* baseUri, Uri* relativeUri);
    // The C++ forms for callers that hold UTF-8.
    static Uri* New(const std::string& uriString, UriKind kind);

    bool GetIsAbsoluteUri() const { return m_Scheme != nullptr; }
    // The properties below raise InvalidOperationException for a relative URI.
    bool GetIsFile();
    // An empty host, "localhost", 127.x.x.x or ::1.
    bool GetIsLoopback();
    // Lower case, without its ':'.
    String* GetScheme();
    // Lower case; an IPv6 address in brackets; "" without an authority.
    String* GetHost();
    // "/" for an empty path under an authority.
    String* GetAbsolutePath();
    // The path and the query with its '?'.
    String* GetPathAndQuery();
    // With its '#'; "" without one.
    String* GetFragment();
    // The whole URI, escaped.
    String* GetAbsoluteUri();
    // The text given, white space around it trimmed; a resolved URI's is its absolute form.
    String* GetOriginalString() const { return m_OriginalString; }

    std::string AbsolutePathText();
    std::string PathAndQueryText();
    std::string FragmentText();
    std::string AbsoluteUriText();

    String* m_OriginalString;
    String* m_Scheme;   // null for a relative reference
    String* m_UserInfo; // null without one
    String* m_Host;     // null without an authority
    String* m_Port;     // digits; null without one or when it is the scheme's default
    String* m_Path;     // escaped, as written after the authority
    String* m_Query;    // null without a '?'
    String* m_Fragment; // null without a '#'
};

void RegisterUri(Image* corlib);
} // namespace Tarnix
