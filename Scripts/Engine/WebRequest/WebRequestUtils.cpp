#include "Scripts/Engine/WebRequest/WebRequestUtils.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/WebRequest/UriText.h"
#include "Scripts/Engine/WebRequest/WebTranscoder.h"

#include <cctype>
#include <cstring>
#include <new>

namespace TrelmEngine
{
namespace
{
using Networking::UriText;

[[noreturn]] void RaiseUriFormat(const std::string& message)
{
    Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), message.c_str());
}

UriText AbsoluteOrRaise(const std::string& text)
{
    UriText uri;
    std::string error;
    if (!Networking::ParseAbsoluteUri(text, uri, error))
        RaiseUriFormat(error);
    return uri;
}

Tarnix::String* StringOf(const std::string& text)
{
    Tarnix::String* string = Tarnix::String::NewWithLength(text.data(), text.size());
    if (string == nullptr)
        throw std::bad_alloc();
    return string;
}

bool IsLabelChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}
} // namespace

bool WebRequestUtils::MatchesDomainPattern(const std::string& target)
{
    size_t i = 0, labels = 0, lastLabelStart = 0;
    while (true)
    {
        const size_t start = i;
        while (i < target.size() && IsLabelChar(target[i]))
            ++i;
        if (i == start)
            return false;
        ++labels;
        lastLabelStart = start;
        if (i < target.size() && target[i] == '.' && i + 1 < target.size() && IsLabelChar(target[i + 1]))
        {
            ++i;
            continue;
        }
        break;
    }
    if (labels < 2 || i - lastLabelStart < 2)
        return false;
    for (size_t c = lastLabelStart; c < i; ++c)
        if (!std::isalpha(static_cast<unsigned char>(target[c])))
            return false;
    if (i < target.size() && target[i] == ':')
    {
        const size_t digits = ++i;
        while (i < target.size() && std::isdigit(static_cast<unsigned char>(target[i])))
            ++i;
        if (i == digits)
            return false;
    }
    return i == target.size() || std::strchr("/?#", target[i]) != nullptr;
}

std::string WebRequestUtils::UnescapeUrl(const std::string& text)
{
    Tarnix::ArrayOf<uint8_t>* bytes = Tarnix::ArrayOf<uint8_t>::New(int32_t(text.size()));
    if (bytes == nullptr)
        throw std::bad_alloc();
    if (!text.empty())
        std::memcpy(bytes->Data(), text.data(), text.size());
    Tarnix::ArrayOf<uint8_t>* decoded = WebTranscoder::DecodeUrl(bytes);
    return std::string(reinterpret_cast<const char*>(decoded->Data()), size_t(decoded->GetLength()));
}

std::string WebRequestUtils::MakeUriString(const UriText& uri, const std::string& targetUrl, bool prependProtocol)
{
    if (uri.IsFile())
    {
        if (!uri.IsLoopback())
            return uri.original;
        std::string path = uri.AbsolutePath();
        if (path.find('%') != std::string::npos)
            path = UnescapeUrl(path);
        if (!path.empty() && path[0] != '/')
            path.insert(0, 1, '/');
        return "file://" + path;
    }
    const std::string& scheme = uri.scheme;
    if (!prependProtocol && targetUrl.size() >= scheme.size() + 2 && targetUrl[scheme.size() + 1] != '/')
    {
        std::string text = scheme + ":";
        if (scheme == kArchiveScheme)
        {
            std::string path = uri.AbsolutePath();
            if (path.find('%') != std::string::npos)
                path = UnescapeUrl(path);
            if (path.compare(0, 6, "file:/") == 0 && path.size() >= 7 && path[6] != '/')
                text += "file://" + path.substr(5);
            else
                text += path;
        }
        else
            text += uri.PathAndQuery() + uri.Fragment();
        return text;
    }
    if (targetUrl.find('%') != std::string::npos)
        return uri.original;
    return uri.AbsoluteUri();
}

std::string WebRequestUtils::MakeInitialUrl(const std::string& targetUrlIn, const std::string& localUrl)
{
    if (targetUrlIn.empty())
        return std::string();
    std::string targetUrl = targetUrlIn;
    const UriText localUri = AbsoluteOrRaise(localUrl);
    UriText result;
    bool haveResult = false, prependProtocol = false;
    std::string error;
    if (targetUrl[0] == '/')
    {
        UriText reference;
        if (Networking::ParseUriReference(targetUrl, reference, error))
        {
            result = Networking::ResolveUri(localUri, reference);
            haveResult = true;
        }
        prependProtocol = true;
    }
    if (!haveResult && MatchesDomainPattern(targetUrl))
    {
        targetUrl = localUri.scheme + "://" + targetUrl;
        prependProtocol = true;
    }
    std::string absoluteError;
    if (!haveResult && targetUrl[0] != '.')
        haveResult = Networking::ParseAbsoluteUri(targetUrl, result, absoluteError);
    if (!haveResult)
    {
        UriText reference;
        if (!Networking::ParseUriReference(targetUrl, reference, error))
            RaiseUriFormat(absoluteError.empty() ? error : absoluteError);
        result = Networking::ResolveUri(localUri, reference);
        prependProtocol = true;
    }
    return MakeUriString(result, targetUrl, prependProtocol);
}

Tarnix::String* WebRequestUtils::MakeInitialUrl(Tarnix::String* targetUrl, Tarnix::String* localUrl)
{
    if (targetUrl == nullptr || targetUrl->GetLength() == 0)
        return Tarnix::String::Empty();
    return StringOf(MakeInitialUrl(Tarnix::Utf8Of(targetUrl), Tarnix::Utf8Of(localUrl)));
}

Tarnix::String* WebRequestUtils::RedirectTo(Tarnix::String* baseUri, Tarnix::String* redirectUri)
{
    if (redirectUri == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    if (redirectUri->GetLength() == 0)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), "Index was outside the bounds of the array.");
    UriText redirect;
    std::string error;
    if (!Networking::ParseUriReference(Tarnix::Utf8Of(redirectUri), redirect, error))
        RaiseUriFormat(error);
    if (redirect.IsAbsolute())
        return StringOf(redirect.AbsoluteUri());
    return StringOf(Networking::ResolveUri(AbsoluteOrRaise(Tarnix::Utf8Of(baseUri)), redirect).AbsoluteUri());
}

Tarnix::String* WebRequestUtils::UnescapeUrl(Tarnix::String* text)
{
    return StringOf(UnescapeUrl(Tarnix::Utf8Of(text)));
}

void RegisterWebRequestUtils(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef WebRequestUtils U;
    ClassBuilder<U>(module, "TrelmEngineInternal", "WebRequestUtils", kStaticClass)
        .Method("MakeInitialUrl", Static<String*(String*, String*)>(&U::MakeInitialUrl), MethodAttributes::Public | MethodAttributes::Static)
        .Method("RedirectTo", Static<String*(String*, String*)>(&U::RedirectTo), MethodAttributes::Private | MethodAttributes::Static)
        .Method("UnescapeUrl", Static<String*(String*)>(&U::UnescapeUrl), MethodAttributes::Private | MethodAttributes::Static);
}
} // namespace TrelmEngine
