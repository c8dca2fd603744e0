/*
 * Turns the URL text a script gives into the text for the native request, and resolves redirects.
 * MakeInitialUrl tries several readings of the target in a fixed order, then passes the parsed URI
 * to MakeUriString, which chooses how to write it. The prependProtocol flag between them says that
 * the target had no usable scheme of its own. The host-name pattern is shared static state that
 * Cctor must fill before use.
 */
#include "Scripts/Engine/WebRequest/WebRequestUtils.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Regex.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/WebRequest/WebRequestTexts.h"
#include "Scripts/Engine/WebRequest/WebTranscoder.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace
{
using Tarnix::String;
using Tarnix::Uri;
using Tarnix::UriKind;

String* StringOf(const std::string& text)
{
    String* string = String::NewWithLength(text.data(), text.size());
    if (string == nullptr)
        throw std::bad_alloc();
    return string;
}

bool Contains(String* text, char16_t unit)
{
    for (int32_t i = 0; i < text->GetLength(); ++i)
        if (text->GetChars()[i] == unit)
            return true;
    return false;
}

std::string DecodedPath(Uri& uri)
{
    String* path = uri.GetAbsolutePath();
    // Unescaping also turns '+' into a space, so it is skipped for a path without '%': "/a+b"
    // keeps its plus sign.
    return Tarnix::Utf8Of(Contains(path, u'%') ? WebRequestUtils::UnescapeUrl(path) : path);
}

// The URI, or null with the format error in `error` (on the caller's stack, which the collector scans).
template<class Parse>
Uri* TryUri(Parse&& parse, Tarnix::Exception*& error)
{
    try
    {
        return parse();
    }
    catch (const Tarnix::ManagedException& e)
    {
        Tarnix::UriFormatException* format = e.As<Tarnix::UriFormatException>();
        // Only a format error counts as "not a URI"; other exceptions go on to the caller.
        if (format == nullptr)
            throw;
        error = format;
        return nullptr;
    }
}
} // namespace

Tarnix::Regex* WebRequestUtils::s_DomainPattern = nullptr;

void WebRequestUtils::Cctor()
{
    Tarnix::Collector::StoreReference(&s_DomainPattern, Tarnix::Regex::New(String::New(WebRequestTexts::kDomainPattern)));
}

String* WebRequestUtils::MakeInitialUrl(String* targetUrl, String* localUrl)
{
    // Makes sure that Cctor has run, since s_DomainPattern is dereferenced below.
    StaticClass()->EnsureInitialized();
    if (targetUrl == nullptr || targetUrl->GetLength() == 0)
        return String::Empty();
    // Parsed before the target is looked at, so a bad local URL raises even when the target is
    // absolute.
    Uri* localUri = Uri::New(localUrl, UriKind::Absolute);
    Uri* result = nullptr;
    bool prependProtocol = false;
    if (targetUrl->GetChars()[0] == u'/')
    {
        result = Uri::New(localUri, Uri::New(targetUrl, UriKind::RelativeOrAbsolute));
        prependProtocol = true;
    }
    if (result == nullptr && s_DomainPattern->IsMatch(targetUrl))
    {
        targetUrl = StringOf(Tarnix::Utf8Of(localUri->GetScheme()) + "://" + Tarnix::Utf8Of(targetUrl));
        prependProtocol = true;
    }
    Tarnix::Exception* absoluteError = nullptr;
    // A target with a leading dot, such as "../a", can only be relative, so the absolute parse is
    // skipped and absoluteError stays null.
    if (result == nullptr && targetUrl->GetChars()[0] != u'.')
        result = TryUri([&] { return Uri::New(targetUrl, UriKind::Absolute); }, absoluteError);
    if (result == nullptr)
    {
        Tarnix::Exception* relativeError = nullptr;
        result = TryUri([&] { return Uri::New(localUri, Uri::New(targetUrl, UriKind::RelativeOrAbsolute)); }, relativeError);
        // When both readings fail, the error of the absolute one is raised; the relative one's
        // serves where no absolute parse was tried.
        if (result == nullptr)
            Tarnix::Raise(absoluteError != nullptr ? absoluteError : relativeError);
        prependProtocol = true;
    }
    return MakeUriString(result, targetUrl, prependProtocol);
}

String* WebRequestUtils::MakeUriString(Uri* targetUri, String* targetUrl, bool prependProtocol)
{
    if (targetUri->GetIsFile())
    {
        // A file on another host keeps its text as given, because the form built below has no
        // place for a host.
        if (!targetUri->GetIsLoopback())
            return targetUri->GetOriginalString();
        std::string path = DecodedPath(*targetUri);
        if (!path.empty() && path[0] != '/')
            path.insert(0, 1, '/');
        return StringOf("file://" + path);
    }
    const std::string scheme = Tarnix::Utf8Of(targetUri->GetScheme());
    const int32_t schemeLength = int32_t(scheme.size());
    if (!prependProtocol && targetUrl->GetLength() >= schemeLength + 2 && targetUrl->GetChars()[schemeLength + 1] != u'/')
    {
        std::string text;
        text.reserve(size_t(targetUrl->GetLength()));
        text += scheme;
        text += ':';
        if (scheme == WebRequestTexts::kArchiveScheme)
        {
            const std::string path = DecodedPath(*targetUri);
            if (path.compare(0, 6, "file:/") == 0 && path.size() >= 7 && path[6] != '/')
            {
                text += "file://";
                text += path.substr(5);
            }
            else
                text += path;
        }
        else
        {
            text += targetUri->PathAndQueryText();
            text += targetUri->FragmentText();
        }
        return StringOf(text);
    }
    // A '%' is taken as a sign that the text is already escaped; the original string avoids
    // escaping it again.
    if (Contains(targetUrl, u'%'))
        return targetUri->GetOriginalString();
    return targetUri->GetAbsoluteUri();
}

String* WebRequestUtils::RedirectTo(String* baseUri, String* redirectUri)
{
    if (redirectUri == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // Raised by hand because the next step reads the first character.
    if (redirectUri->GetLength() == 0)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), "Index was outside the bounds of the array.");
    // A leading '/' is forced to be relative, so it cannot be taken for an absolute file path and
    // resolves against baseUri below.
    Uri* redirect = Uri::New(redirectUri, redirectUri->GetChars()[0] == u'/' ? UriKind::Relative : UriKind::RelativeOrAbsolute);
    if (redirect->GetIsAbsoluteUri())
        return redirect->GetAbsoluteUri();
    // baseUri is parsed only for a relative redirect, and must then be absolute.
    return Uri::New(Uri::New(baseUri, UriKind::Absolute), redirect)->GetAbsoluteUri();
}

String* WebRequestUtils::UnescapeUrl(String* text)
{
    Tarnix::Encoding* utf8 = Tarnix::Encoding::GetUTF8();
    // Decoding works on bytes, so that escapes forming one character are joined before the text is
    // read: "%C3%A9" becomes the two bytes of a single accented letter.
    return utf8->GetString(WebTranscoder::DecodeUrl(utf8->GetBytes(text)));
}

void RegisterWebRequestUtils(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef WebRequestUtils U;
    constexpr uint16_t kPrivateStaticMethod = MethodAttributes::Private | MethodAttributes::Static;
    // Cctor is registered as the type initialiser, which is what EnsureInitialized in
    // MakeInitialUrl relies on.
    ClassBuilder<U>(module, "TrelmEngineInternal", "WebRequestUtils", kStaticClass)
        .StaticField("domainPattern", &U::s_DomainPattern, kPrivateStatic)
        .TypeInitializer<&U::Cctor>()
        .Method("MakeInitialUrl", &U::MakeInitialUrl, MethodAttributes::Public | MethodAttributes::Static)
        .Method("MakeUriString", &U::MakeUriString, kPrivateStaticMethod)
        .Method("RedirectTo", &U::RedirectTo, kPrivateStaticMethod)
        .Method("UnescapeUrl", &U::UnescapeUrl, kPrivateStaticMethod);
}
} // namespace TrelmEngine
