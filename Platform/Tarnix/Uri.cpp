/*
 * Builds System.Uri on liburiparser. Text is trimmed and escaped by Prepare, parsed by ParseInto,
 * normalised, and split by Fill into one managed string per part. Resolving against a base goes
 * the other way first: Reference writes both URIs out from their parts, the library combines them,
 * and Fill stores the result. A null part means that it was absent, an empty one that it was
 * present without text, and Reference depends on that difference. Malformed text raises
 * UriFormatException, while failed allocations and failed library steps after the parse become
 * std::bad_alloc.
 */
#include "Platform/Tarnix/Uri.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"

#include <uriparser/Uri.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace Tarnix
{
namespace
{
const char* const kEmpty = "Invalid URI: The URI is empty.";
const char* const kUndetermined = "Invalid URI: The format of the URI could not be determined.";
const char* const kBadHost = "Invalid URI: The hostname could not be parsed.";
const char* const kBadPort = "Invalid URI: Invalid port specified.";
const char* const kAbsoluteGiven = "A relative URI cannot be created because the 'uriString' parameter represents an absolute URI.";
const char* const kRelativeUri = "This operation is not supported for a relative URI.";

// Lower-case scheme and host, uniform escapes and no dot segments in the path: what normalising
// does to an absolute URI.
constexpr int kAllParts = URI_NORMALIZE_SCHEME | URI_NORMALIZE_USER_INFO | URI_NORMALIZE_HOST | URI_NORMALIZE_PATH | URI_NORMALIZE_QUERY |
                          URI_NORMALIZE_FRAGMENT;
// A relative path keeps its dot segments: they mean something once it is resolved.
constexpr int kRelativeParts = kAllParts & ~URI_NORMALIZE_PATH;

[[noreturn]] void RaiseFormat(const char* message)
{
    RaiseNew(UriFormatException::StaticClass(), message);
}

// liburiparser's parts, freed however the parse ends.
struct ParsedUri
{
    UriUriA uri;
    // Zeroed so that the destructor can free it even when nothing was parsed into it, as for
    // `resolved` when parsing the base text raises.
    ParsedUri() { std::memset(&uri, 0, sizeof(uri)); }
    ~ParsedUri() { uriFreeUriMembersA(&uri); }
    // A copy would share the library's allocations and free them twice.
    ParsedUri(const ParsedUri&) = delete;
    ParsedUri& operator=(const ParsedUri&) = delete;
};

// Written out instead of calling isxdigit, whose argument must not be negative, as a char above
// 127 can be.
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The scheme's length when the text starts with one and its ':', else 0.
size_t SchemeLength(const std::string& text)
{
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (text.empty() || !isAlpha(text[0]))
        return 0;
    size_t i = 1;
    while (i < text.size() && (isAlpha(text[i]) || (text[i] >= '0' && text[i] <= '9') || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    return i < text.size() && text[i] == ':' ? i : 0;
}

// The comparison is exact, so callers pass the scheme in lower case, as for the two functions
// below.
bool UsesSlashPaths(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "ftp";
}

bool NeedsHost(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

int DefaultPort(const std::string& scheme)
{
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    if (scheme == "ftp")
        return 21;
    // -1 equals no parsed port, so a port given with another scheme is always kept.
    return -1;
}

// Where the authority of the prepared text lies: [begin, end), or begin == end == npos.
struct Authority
{
    size_t begin = std::string::npos, end = std::string::npos;
    // `end` itself is included, so a parse error reported at the delimiter right after the
    // authority still counts as the authority's. In Prepare this changes nothing: that character
    // is '/', '?' or the first '#', which is copied as it is anyway.
    bool Contains(size_t at) const { return begin != std::string::npos && at >= begin && at <= end; }
};

// The text as liburiparser can read it: trimmed, '\' as '/' before the query of the schemes with
// slash paths, and every byte a URI cannot hold as it is escaped (%XX): controls, space, bytes
// above 126, "\"<>\\^`{|}", '[' and ']', a '%' that starts no escape and a '#' after the first;
// inside the authority only the bytes above 127.
std::string Prepare(const std::string& given, Authority& authority)
{
    // Text made only of spaces ends with begin == end and becomes empty, which ParseText handles
    // according to the kind.
    size_t begin = 0, end = given.size();
    while (begin < end && IsAsciiSpace(given[begin]))
        ++begin;
    while (end > begin && IsAsciiSpace(given[end - 1]))
        --end;
    std::string text = given.substr(begin, end - begin);
    const size_t schemeLength = SchemeLength(text);
    if (schemeLength != 0 && UsesSlashPaths(LowerAscii(text.substr(0, schemeLength))))
        for (size_t i = schemeLength + 1; i < text.size() && text[i] != '?' && text[i] != '#'; ++i)
            if (text[i] == '\\')
                text[i] = '/';
    const size_t rest = schemeLength == 0 ? 0 : schemeLength + 1;
    if (text.compare(rest, 2, "//") == 0)
    {
        authority.begin = rest + 2;
        authority.end = text.find_first_of("/?#", authority.begin);
        if (authority.end == std::string::npos)
            authority.end = text.size();
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    bool inFragment = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Unsigned, because a char may be negative for bytes above 127: the range checks would go
        // wrong and the shift would give an index outside kHex.
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const bool bracket = byte == '[' || byte == ']';
        // "%41" is left alone, so text that is already escaped is not escaped again. "50%" and
        // "%zz" become "50%25" and "%25zz".
        const bool looseEscape = byte == '%' && !(i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]));
        // Has to be computed before inFragment is set, or the first '#' would count as the second.
        // "a#b#c" becomes "a#b%23c".
        const bool secondHash = byte == '#' && inFragment;
        if (byte == '#')
            inFragment = true;
        // Inside the authority only non-ASCII bytes are escaped (a host in UTF-8): anything else a
        // host cannot hold stays, so the parse refuses it.
        if (authority.Contains(i) && byte < 128)
            out += char(byte);
        else if (byte <= 32 || byte >= 127 || std::strchr("\"<>\\^`{|}", byte) != nullptr || bracket || looseEscape || secondHash)
        {
            // Two hex digits, the high half first: a space is 32, or 2 and 0, and gives %20.
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        else
            out += char(byte);
    }
    // Escapes only grow the text after the scheme; the authority's place moves with them.
    if (authority.begin != std::string::npos)
    {
        authority.begin = (schemeLength == 0 ? 0 : schemeLength + 1) + 2;
        authority.end = out.find_first_of("/?#", authority.begin);
        if (authority.end == std::string::npos)
            authority.end = out.size();
    }
    return out;
}

// An absent range and an empty one both give "", so callers that must tell them apart test `first`
// themselves.
std::string TextOf(const UriTextRangeA& range)
{
    return range.first != nullptr ? std::string(range.first, range.afterLast) : std::string();
}

// Turns a failed allocation into std::bad_alloc, so callers can store the result without a check.
String* StringOf(const std::string& text)
{
    String* string = String::NewWithLength(text.data(), text.size());
    if (string == nullptr)
        throw std::bad_alloc();
    return string;
}

// Fills the script object's parts from a parsed and normalised URI; raises for a port out of
// range and a missing host where the scheme needs one.
void Fill(Uri& target, const UriUriA& uri)
{
    const bool absolute = uri.scheme.first != nullptr;
    const std::string scheme = LowerAscii(TextOf(uri.scheme));
    // Tests the pointers and not the text, so a host that is present but empty still makes an
    // authority.
    const bool hasAuthority = uri.hostText.first != nullptr || uri.hostData.ip6 != nullptr || uri.hostData.ipFuture.first != nullptr;
    std::string host = LowerAscii(TextOf(uri.hostText));
    // The parser leaves the brackets off these addresses. They are put back because Reference
    // writes the host as stored and GetIsLoopback compares with "[::1]".
    if (uri.hostData.ip6 != nullptr || uri.hostData.ipFuture.first != nullptr)
        host = "[" + host + "]";
    std::string port = TextOf(uri.portText);
    if (!port.empty())
    {
        // The parser leaves only digits here.
        if (port.size() > 5 || std::atoi(port.c_str()) > 65535)
            RaiseFormat(kBadPort);
        if (std::atoi(port.c_str()) == DefaultPort(scheme))
            port.clear();
    }
    if (absolute && NeedsHost(scheme) && host.empty())
        RaiseFormat(kBadHost);
    std::string path = uri.absolutePath && !hasAuthority ? "/" : "";
    for (const UriPathSegmentA* segment = uri.pathHead; segment != nullptr; segment = segment->next)
    {
        if (segment != uri.pathHead || hasAuthority)
            path += '/';
        path += TextOf(segment->text);
    }
    // Both format checks lie above the first store, so a bad port or host raises before any part
    // has been written.
    Collector::StoreReference(&target.m_Scheme, absolute ? StringOf(scheme) : nullptr);
    Collector::StoreReference(&target.m_UserInfo, uri.userInfo.first != nullptr ? StringOf(TextOf(uri.userInfo)) : nullptr);
    // Null stands for no authority, and an empty string for one with no host text. Reference
    // writes "//" only for the second.
    Collector::StoreReference(&target.m_Host, hasAuthority ? StringOf(host) : nullptr);
    Collector::StoreReference(&target.m_Port, port.empty() ? nullptr : StringOf(port));
    // Never null, even for an empty path, so AbsolutePathText can ask for its length without a
    // check.
    Collector::StoreReference(&target.m_Path, StringOf(path));
    Collector::StoreReference(&target.m_Query, uri.query.first != nullptr ? StringOf(TextOf(uri.query)) : nullptr);
    Collector::StoreReference(&target.m_Fragment, uri.fragment.first != nullptr ? StringOf(TextOf(uri.fragment)) : nullptr);
}

// Parses prepared text; a refusal raises with what failed where.
void ParseInto(ParsedUri& parsed, const std::string& text, const Authority& authority)
{
    const char* errorAt = nullptr;
    if (uriParseSingleUriExA(&parsed.uri, text.data(), text.data() + text.size(), &errorAt) == URI_SUCCESS)
        return;
    // Needs the authority of this very text. Resolving passes an empty one, and a refusal there is
    // reported as undetermined.
    if (errorAt != nullptr && authority.Contains(size_t(errorAt - text.data())))
    {
        // A refusal after the authority's last ':' (outside brackets) is the port's.
        const std::string inside = text.substr(authority.begin, authority.end - authority.begin);
        const size_t colon = inside.rfind(':');
        const bool afterColon = colon != std::string::npos && inside.find(']', colon) == std::string::npos &&
                                size_t(errorAt - text.data()) > authority.begin + colon;
        RaiseFormat(afterColon ? kBadPort : kBadHost);
    }
    RaiseFormat(kUndetermined);
}

// Writes the URI from its stored parts, for relative ones too. Resolving needs that, because it
// parses this text again.
std::string Reference(Uri& uri)
{
    std::string text;
    if (uri.m_Scheme != nullptr)
        text = Utf8Of(uri.m_Scheme) + ":";
    // User information and port are written only along with a host, since they have no place
    // outside an authority.
    if (uri.m_Host != nullptr)
    {
        text += "//";
        if (uri.m_UserInfo != nullptr)
            text += Utf8Of(uri.m_UserInfo) + "@";
        text += Utf8Of(uri.m_Host);
        if (uri.m_Port != nullptr)
            text += ":" + Utf8Of(uri.m_Port);
    }
    // AbsolutePathText raises for a relative URI, so there the stored path is taken directly.
    const std::string path = uri.m_Scheme != nullptr ? uri.AbsolutePathText() : Utf8Of(uri.m_Path);
    // Without an authority a path of "//..." would read back as one: "/." keeps it a path
    // (removing dot segments leaves such paths: "a:.///b" would be written "a://b").
    if (uri.m_Host == nullptr && path.compare(0, 2, "//") == 0)
        text += "/.";
    text += path;
    if (uri.m_Query != nullptr)
        text += "?" + Utf8Of(uri.m_Query);
    if (uri.m_Fragment != nullptr)
        text += "#" + Utf8Of(uri.m_Fragment);
    return text;
}

void RequireAbsolute(const Uri& uri)
{
    if (!uri.GetIsAbsoluteUri())
        RaiseNew(InvalidOperationException::StaticClass(), kRelativeUri);
}

// The object has no parts yet: a Ctor or ParseText must fill it before it is handed out.
Uri* NewUri()
{
    Uri* uri = static_cast<Uri*>(Uri::StaticClass()->NewObject());
    if (uri == nullptr)
        throw std::bad_alloc();
    return uri;
}

void ParseText(Uri& target, String* uriString, const std::string& given, UriKind kind)
{
    // Keeps the string exactly as given, before the trimming and escaping that the parts go
    // through.
    Collector::StoreReference(&target.m_OriginalString, uriString);
    Authority authority;
    // The parsed ranges point into this string, so it has to stay unchanged and outlive `parsed`,
    // which is declared after it.
    const std::string text = Prepare(given, authority);
    // Only an absolute URI must not be empty. For the other kinds, empty text goes on to the
    // parser as a relative reference.
    if (text.empty() && kind == UriKind::Absolute)
        RaiseFormat(kEmpty);
    ParsedUri parsed;
    ParseInto(parsed, text, authority);
    const bool absolute = parsed.uri.scheme.first != nullptr;
    if (kind == UriKind::Absolute && !absolute)
        RaiseFormat(kUndetermined);
    // RelativeOrAbsolute passes both of these checks, and the text alone decides which of the two
    // it is.
    if (kind == UriKind::Relative && absolute)
        RaiseFormat(kAbsoluteGiven);
    // The text has been accepted by now, so a failure of this step is treated as lack of memory
    // and not as bad format.
    if (uriNormalizeSyntaxExA(&parsed.uri, absolute ? kAllParts : kRelativeParts) != URI_SUCCESS)
        throw std::bad_alloc();
    Fill(target, parsed.uri);
}
} // namespace

void Uri::Ctor(String* uriString)
{
    Ctor(uriString, UriKind::Absolute);
}

void Uri::Ctor(String* uriString, UriKind kind)
{
    // Checked before Utf8Of reads the string.
    if (uriString == nullptr)
        Raise(ArgumentNullException::New("uriString"));
    ParseText(*this, uriString, Utf8Of(uriString), kind);
}

void Uri::Ctor(Uri* baseUri, Uri* relativeUri)
{
    if (baseUri == nullptr)
        Raise(ArgumentNullException::New("baseUri"));
    if (relativeUri == nullptr)
        Raise(ArgumentNullException::New("relativeUri"));
    RequireAbsolute(*baseUri);
    // An absolute second URI replaces the base entirely. Its parts are taken over as they are,
    // with no new parse.
    if (relativeUri->GetIsAbsoluteUri())
    {
        Collector::StoreReference(&m_OriginalString, relativeUri->m_OriginalString);
        Collector::StoreReference(&m_Scheme, relativeUri->m_Scheme);
        Collector::StoreReference(&m_UserInfo, relativeUri->m_UserInfo);
        Collector::StoreReference(&m_Host, relativeUri->m_Host);
        Collector::StoreReference(&m_Port, relativeUri->m_Port);
        Collector::StoreReference(&m_Path, relativeUri->m_Path);
        Collector::StoreReference(&m_Query, relativeUri->m_Query);
        Collector::StoreReference(&m_Fragment, relativeUri->m_Fragment);
        return;
    }
    // Both texts are ones this class wrote, so they parse again.
    const std::string baseText = Reference(*baseUri), referenceText = Reference(*relativeUri);
    // The library's result may point into both parsed inputs and their texts, so all of them must
    // stay alive until Fill has copied the parts.
    ParsedUri base, reference, resolved;
    Authority none;
    ParseInto(base, baseText, none);
    ParseInto(reference, referenceText, none);
    if (uriAddBaseUriExA(&resolved.uri, &reference.uri, &base.uri, URI_RESOLVE_STRICTLY) != URI_SUCCESS ||
        uriNormalizeSyntaxExA(&resolved.uri, kAllParts) != URI_SUCCESS)
        throw std::bad_alloc();
    Fill(*this, resolved.uri);
    // Must follow Fill, because the text is put together from the parts just stored.
    Collector::StoreReference(&m_OriginalString, StringOf(AbsoluteUriText()));
}

void Uri::Ctor(Uri* baseUri, String* relativeUri)
{
    // Checked here although New checks too: New would name its own parameter, "uriString", in the
    // exception. A null base is left to the constructor called below.
    if (relativeUri == nullptr)
        Raise(ArgumentNullException::New("relativeUri"));
    Ctor(baseUri, New(relativeUri, UriKind::RelativeOrAbsolute));
}

Uri* Uri::New(String* uriString, UriKind kind)
{
    Uri* uri = NewUri();
    uri->Ctor(uriString, kind);
    return uri;
}

Uri* Uri::New(Uri* baseUri, Uri* relativeUri)
{
    Uri* uri = NewUri();
    uri->Ctor(baseUri, relativeUri);
    return uri;
}

// For native callers: there is no managed string yet, so one is made to serve as the original
// string, and the parse works on the native text directly.
Uri* Uri::New(const std::string& uriString, UriKind kind)
{
    Uri* uri = NewUri();
    ParseText(*uri, StringOf(uriString), uriString, kind);
    return uri;
}

bool Uri::GetIsFile()
{
    RequireAbsolute(*this);
    // Fill stores schemes in lower case, so "FILE:" matches as well.
    return Utf8Of(m_Scheme) == "file";
}

bool Uri::GetIsLoopback()
{
    RequireAbsolute(*this);
    const std::string host = m_Host != nullptr ? Utf8Of(m_Host) : std::string();
    const bool dottedDigits = host.find_first_not_of("0123456789.") == std::string::npos;
    return host.empty() || host == "localhost" || (dottedDigits && host.compare(0, 4, "127.") == 0) || host == "[::1]";
}

String* Uri::GetScheme()
{
    RequireAbsolute(*this);
    return m_Scheme;
}

String* Uri::GetHost()
{
    RequireAbsolute(*this);
    // Scripts get an empty string here. Null stays an internal mark for a missing authority.
    return m_Host != nullptr ? m_Host : String::Empty();
}

std::string Uri::AbsolutePathText()
{
    RequireAbsolute(*this);
    if (m_Host != nullptr && m_Path->GetLength() == 0)
        return "/";
    return Utf8Of(m_Path);
}

std::string Uri::PathAndQueryText()
{
    std::string text = AbsolutePathText();
    // A query that is present but empty still adds its '?'.
    if (m_Query != nullptr)
        text += "?" + Utf8Of(m_Query);
    return text;
}

std::string Uri::FragmentText()
{
    RequireAbsolute(*this);
    return m_Fragment != nullptr ? "#" + Utf8Of(m_Fragment) : std::string();
}

std::string Uri::AbsoluteUriText()
{
    // Reference would also write a relative URI, so the check has to be made here.
    RequireAbsolute(*this);
    return Reference(*this);
}

String* Uri::GetAbsolutePath()
{
    // Put together on each call, unlike the scheme and host, which are returned as stored.
    return StringOf(AbsolutePathText());
}

String* Uri::GetPathAndQuery()
{
    return StringOf(PathAndQueryText());
}

String* Uri::GetFragment()
{
    return StringOf(FragmentText());
}

String* Uri::GetAbsoluteUri()
{
    return StringOf(AbsoluteUriText());
}

// Makes the classes known to scripts under their managed names. Script code finds fields and
// methods by these strings, so m_OriginalString is seen as "m_String". The casts each pick one of
// the four Ctor overloads, since the bare name would be ambiguous.
void RegisterUri(Image* corlib)
{
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    constexpr uint16_t kAccessor = MethodAttributes::Public | MethodAttributes::SpecialName;
    ClassBuilder<UriFormatException>(corlib, "System", "UriFormatException", TypeAttributes::Public | TypeAttributes::Serializable);
    ClassBuilder<UriKind>(corlib, "System", "UriKind");
    ClassBuilder<Uri>(corlib, "System", "Uri", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("m_String", &Uri::m_OriginalString, kPrivate)
        .Field("m_Scheme", &Uri::m_Scheme, kPrivate)
        .Field("m_UserInfo", &Uri::m_UserInfo, kPrivate)
        .Field("m_Host", &Uri::m_Host, kPrivate)
        .Field("m_Port", &Uri::m_Port, kPrivate)
        .Field("m_Path", &Uri::m_Path, kPrivate)
        .Field("m_Query", &Uri::m_Query, kPrivate)
        .Field("m_Fragment", &Uri::m_Fragment, kPrivate)
        .Method(".ctor", static_cast<void (Uri::*)(String*)>(&Uri::Ctor), kConstructor)
        .Method(".ctor", static_cast<void (Uri::*)(String*, UriKind)>(&Uri::Ctor), kConstructor)
        .Method(".ctor", static_cast<void (Uri::*)(Uri*, Uri*)>(&Uri::Ctor), kConstructor)
        .Method(".ctor", static_cast<void (Uri::*)(Uri*, String*)>(&Uri::Ctor), kConstructor)
        .Method("get_IsAbsoluteUri", &Uri::GetIsAbsoluteUri, kAccessor)
        .Method("get_IsFile", &Uri::GetIsFile, kAccessor)
        .Method("get_IsLoopback", &Uri::GetIsLoopback, kAccessor)
        .Method("get_Scheme", &Uri::GetScheme, kAccessor)
        .Method("get_Host", &Uri::GetHost, kAccessor)
        .Method("get_AbsolutePath", &Uri::GetAbsolutePath, kAccessor)
        .Method("get_PathAndQuery", &Uri::GetPathAndQuery, kAccessor)
        .Method("get_Fragment", &Uri::GetFragment, kAccessor)
        .Method("get_AbsoluteUri", &Uri::GetAbsoluteUri, kAccessor)
        .Method("get_OriginalString", &Uri::GetOriginalString, kAccessor);
}
} // namespace Tarnix
