#pragma once
// TrelmEngineInternal.WebRequestUtils, in "TrelmEngine.TrelmWebRequestModule.dll": a request's
// target URL made absolute against the local base before it reaches the native request, and a
// redirect's Location resolved for the native transport, over the class library's System.Uri.
// Bad URIs raise UriFormatException. Main thread (RedirectTo also on the thread the transport
// calls it from).
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class Regex;
class String;
class Uri;
}

namespace TrelmEngine
{
class WebRequestUtils : public Tarnix::Object
{
    TARNIX_CLASS(WebRequestUtils, Tarnix::Object)
public:
    // "" for null or empty; '/' and host-name targets ("example.com/a") resolve against the local
    // URL, other targets parse as absolute URIs or resolve against the local URL.
    static Tarnix::String* MakeInitialUrl(Tarnix::String* targetUrl, Tarnix::String* localUrl);
    // The text the native request stores for the parsed target: a local file's decoded path, an
    // opaque or archive URI in its own form, text already escaped as it was given, else the
    // escaped absolute form.
    static Tarnix::String* MakeUriString(Tarnix::Uri* targetUri, Tarnix::String* targetUrl, bool prependProtocol);
    // The absolute target of a redirect; an empty redirect raises IndexOutOfRangeException.
    static Tarnix::String* RedirectTo(Tarnix::String* baseUri, Tarnix::String* redirectUri);
    // '%' escapes decoded as UTF-8 ('+' becomes a space).
    static Tarnix::String* UnescapeUrl(Tarnix::String* text);
    static void Cctor();

    // Matches a target that begins with a host name.
    static Tarnix::Regex* s_DomainPattern;
};

void RegisterWebRequestUtils(Tarnix::Image* module);
} // namespace TrelmEngine
