#include "Modules/TrelmWebRequest/Public/TrelmWebRequestTransport.h"

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstring>

namespace
{
bool StartsWithIgnoringCase(const char* text, const char* prefix)
{
    for (; *prefix != 0; ++text, ++prefix)
    {
        char a = *text >= 'A' && *text <= 'Z' ? char(*text - 'A' + 'a') : *text;
        char b = *prefix >= 'A' && *prefix <= 'Z' ? char(*prefix - 'A' + 'a') : *prefix;
        if (*text == 0 || a != b)
            return false;
    }
    return true;
}

constexpr size_t kSchemeLength = 7; // "file://"
constexpr size_t kHostLength = 9;   // "localhost", "127.0.0.1"
} // namespace

bool IsLocalFileUrl(const char* url)
{
    if (url == nullptr || !StartsWithIgnoringCase(url, "file://"))
        return false;
    const char* rest = url + kSchemeLength;
    if (rest[0] == '/')
        return rest[1] != '/';
    return StartsWithIgnoringCase(rest, "localhost") || StartsWithIgnoringCase(rest, "127.0.0.1");
}

core::string GetLocalFilePath(const char* url)
{
    if (url == nullptr)
        return core::string(kMemWebRequest);
    if (!StartsWithIgnoringCase(url, "file://"))
        return core::string(url, kMemWebRequest);
    const char* rest = url + kSchemeLength;
    if (StartsWithIgnoringCase(rest, "localhost") || StartsWithIgnoringCase(rest, "127.0.0.1"))
        rest += kHostLength;
    return core::string(rest, kMemWebRequest);
}

TrelmWebRequestError MapPlatformError(int64_t code)
{
    switch (code)
    {
        case -999: return kWebErrorAborted;
        case -1000: return kWebErrorUnknown;
        case -1001: return kWebErrorTimeout;
        case -1002: return kWebErrorMalformattedUrl;
        case -1003: return kWebErrorCannotResolveHost;
        case -1004:
        case -1005: return kWebErrorCannotConnectToHost;
        case -1006: return kWebErrorUnknown;
        case -1007: return kWebErrorTooManyRedirects;
        case -1008: return kWebErrorUnknown;
        case -1009: return kWebErrorNoInternetConnection;
        case -1010: return kWebErrorInvalidRedirect;
        case -1015:
        case -1016: return kWebErrorUnrecognizedContentEncoding;
        case -1102: return kWebErrorReadError;
        case -1200: return kWebErrorSSLCannotConnect;
        case -3003: return kWebErrorWriteError;
        case -72007: return kWebErrorTimeout;
        case 122: return kWebErrorLoginFailed;
        case 300: return kWebErrorSSLNotSupported;
        case 303: return kWebErrorHeaderNameContainsInvalidCharacters;
        case 305: return kWebErrorMalformattedUrl;
        case 306: return kWebErrorCannotResolveProxy;
        default: break;
    }
    if (code >= -1206 && code <= -1201)
        return kWebErrorSSLCertificateError;
    // -1011 to -1014, 301, 302, 304 and every other code.
    return kWebErrorUnknown;
}
