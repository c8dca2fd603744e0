#pragma once
// TrelmEngineInternal.WebRequestUtils, in "TrelmEngine.TrelmWebRequestModule.dll": a request's
// target URL made absolute against the local base before it reaches the native request, and a
// redirect's Location resolved for the native transport. Bad URIs raise FormatException.
#include "Platform/Tarnix/Object.h"

#include <string>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
namespace Networking
{
struct UriText;
}

class WebRequestUtils : public Tarnix::Object
{
    TARNIX_CLASS(WebRequestUtils, Tarnix::Object)
public:
    // The scheme of archive URLs ("jar:file:///x.apk!/a" names a file in an archive).
    static constexpr const char* kArchiveScheme = "jar";

    // "" for null or empty; '/' and host-name targets ("example.com/a") resolve against the local
    // URL, other targets parse as absolute URIs or resolve against the local URL.
    static Tarnix::String* MakeInitialUrl(Tarnix::String* targetUrl, Tarnix::String* localUrl);
    // The absolute target of a redirect; an empty redirect raises IndexOutOfRangeException.
    static Tarnix::String* RedirectTo(Tarnix::String* baseUri, Tarnix::String* redirectUri);
    // '%' escapes decoded as UTF-8 ('+' becomes a space).
    static Tarnix::String* UnescapeUrl(Tarnix::String* text);

    // The C++ forms of the above, for callers that hold UTF-8.
    static std::string MakeInitialUrl(const std::string& targetUrl, const std::string& localUrl);
    static std::string MakeUriString(const Networking::UriText& uri, const std::string& targetUrl, bool prependProtocol);
    static std::string UnescapeUrl(const std::string& text);
    // Whether the target starts with a host name: labels joined by '.', a top label of letters,
    // an optional port, then the end or '/', '?' or '#'.
    static bool MatchesDomainPattern(const std::string& targetUrl);
};

void RegisterWebRequestUtils(Tarnix::Image* module);
} // namespace TrelmEngine
