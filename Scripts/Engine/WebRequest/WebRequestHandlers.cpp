/*
 * Implements the script classes that own the native side of a web request's certificate check,
 * download and upload. A constructor stores the pointer that its Create call returns in m_Ptr;
 * Dispose, also reached from the finaliser, hands it back through the class's release call.
 * Reading text goes from GetText to the virtual GetData, then to GetTextEncoder, which picks the
 * charset out of the content type. RegisterWebRequestHandlers publishes these methods under their
 * script names.
 */
#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/WebRequest/WebRequestTexts.h"

#include <cstring>
#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
using Tarnix::String;

// The quoted text is the key of the engine function. An instance function has its receiver in the
// C++ signature but not in the key, while a static one such as Create lists the handler in both.
Tarnix::InternalCallSite<void(CertificateHandler*)> s_CertificateRelease("TrelmEngine.Networking.CertificateHandler::Release()");
Tarnix::InternalCallSite<void(DownloadHandler*)> s_DownloadRelease("TrelmEngine.Networking.DownloadHandler::Release()");
Tarnix::InternalCallSite<Tarnix::String*(DownloadHandler*)> s_GetContentType("TrelmEngine.Networking.DownloadHandler::GetContentType()");
Tarnix::InternalCallSite<Tarnix::ArrayOf<uint8_t>*(DownloadHandler*)> s_InternalGetByteArray(
    "TrelmEngine.Networking.DownloadHandler::InternalGetByteArray(TrelmEngine.Networking.DownloadHandler)");
Tarnix::InternalCallSite<void*(DownloadHandlerBuffer*)> s_BufferCreate(
    "TrelmEngine.Networking.DownloadHandlerBuffer::Create(TrelmEngine.Networking.DownloadHandlerBuffer)");
Tarnix::InternalCallSite<void(UploadHandler*)> s_UploadRelease("TrelmEngine.Networking.UploadHandler::Release()");
Tarnix::InternalCallSite<void*(UploadHandlerRaw*, Tarnix::ArrayOf<uint8_t>*)> s_RawCreate(
    "TrelmEngine.Networking.UploadHandlerRaw::Create(TrelmEngine.Networking.UploadHandlerRaw,System.Byte[])");
Tarnix::InternalCallSite<void(UploadHandlerRaw*, Tarnix::String*)> s_RawSetContentType(
    "TrelmEngine.Networking.UploadHandlerRaw::InternalSetContentType(System.String)");

// The release call reads the pointer from the object: it is cleared only after the call.
template<class Handler, class Release>
void DisposeOnce(Handler* handler, Release& release)
{
    // Null means already released, so a finaliser that runs after an explicit Dispose makes no
    // second release call.
    if (handler->m_Ptr != nullptr)
    {
        release(handler);
        handler->m_Ptr = nullptr;
    }
    // Reached with a null pointer as well, since a disposed handler has nothing left to finalise.
    // If the release call throws, neither the clearing nor this line runs.
    Tarnix::Finalizers::Suppress(handler);
}

bool IsWhiteSpace(char16_t c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00a0' || c == u'\u2028' || c == u'\u2029' || c == u'\u0085' ||
           (c >= u'\u2000' && c <= u'\u200a') || c == u'\u1680' || c == u'\u202f' || c == u'\u205f' || c == u'\u3000';
}

// Drops matching characters from both ends and keeps those inside. Text made up of such characters
// alone gives an empty string, because begin stops at end and the second loop then has nothing to
// do.
std::u16string Trimmed(const std::u16string& text, bool (*drop)(char16_t))
{
    size_t begin = 0, end = text.size();
    while (begin < end && drop(text[begin]))
        ++begin;
    while (end > begin && drop(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char16_t LowerAscii(char16_t c)
{
    // Letters outside A to Z pass unchanged, so the match does not depend on any culture's casing
    // rules.
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// The charset parameter's value, false without one: after "charset" (ASCII case ignored) and its
// '=', up to a ';', trimmed of white space and quotes. The text is cut at the ';' before the
// quotes are trimmed, so a quoted name followed by another parameter keeps no quote.
bool CharsetOf(String* contentType, std::u16string& charset)
{
    if (contentType == nullptr || contentType->GetLength() == 0)
        return false;
    const std::u16string text(contentType->GetChars(), size_t(contentType->GetLength()));
    // Widens the parameter name character by character, which is right as long as the constant
    // stays plain ASCII.
    const std::u16string name(WebRequestTexts::kCharsetParameter, WebRequestTexts::kCharsetParameter + std::strlen(WebRequestTexts::kCharsetParameter));
    size_t at = std::u16string::npos;
    // The first match wins, as the loop ends once `at` is set. Adding on the left instead of
    // subtracting on the right keeps the unsigned sizes from wrapping when the text is shorter
    // than the name.
    for (size_t i = 0; at == std::u16string::npos && i + name.size() <= text.size(); ++i)
    {
        size_t k = 0;
        // Only the text is lowered, so kCharsetParameter must itself be lower case or nothing
        // would match.
        while (k < name.size() && LowerAscii(text[i + k]) == name[k])
            ++k;
        if (k == name.size())
            at = i;
    }
    if (at == std::u16string::npos)
        return false;
    const size_t equals = text.find(u'=', at);
    if (equals == std::u16string::npos)
        return false;
    std::u16string value = text.substr(equals + 1);
    // Without a ';' find gives npos and substr keeps the whole rest. For `text/html;
    // Charset="utf-8"; a=b` the value is `"utf-8"; a=b`, then `"utf-8"` here, and utf-8 once the
    // quotes are trimmed.
    value = value.substr(0, value.find(u';'));
    value = Trimmed(value, IsWhiteSpace);
    value = Trimmed(value, [](char16_t c) { return c == u'\'' || c == u'"'; });
    // The second white space pass removes blanks that stood inside the quotes, as in `" utf-8 "`.
    // An empty value still counts as found, so the caller then looks up an empty name.
    charset = Trimmed(value, IsWhiteSpace);
    return true;
}
} // namespace

// Chooses the encoding for GetText. A missing content type or charset gives UTF-8 silently; a name
// that the lookup refuses gives UTF-8 with a warning.
Tarnix::Encoding* DownloadHandler::GetTextEncoder()
{
    std::u16string charset;
    if (!CharsetOf(GetContentType(), charset))
        return Tarnix::Encoding::GetUTF8();
    String* name = String::NewUtf16(charset.data(), int32_t(charset.size()));
    try
    {
        return Tarnix::Encoding::GetEncoding(name);
    }
    catch (const Tarnix::ManagedException& e)
    {
        Tarnix::ArgumentException* refusal = e.As<Tarnix::ArgumentException>();
        // Only an ArgumentException is read as an unknown name. Anything else is rethrown
        // unchanged, so unrelated failures are not hidden behind the UTF-8 fallback.
        if (refusal == nullptr)
            throw;
        Debug::LogWarning(InvariantText::Format(WebRequestTexts::kUnknownCharsetFormat, {name, refusal->GetMessage()}));
    }
    return Tarnix::Encoding::GetUTF8();
}

namespace
{
// Allocates the script object for the New functions, which call Ctor themselves afterwards. A
// failed allocation becomes bad_alloc, so callers need no null check.
template<class T>
T* NewOf()
{
    T* object = static_cast<T*>(T::StaticClass()->NewObject());
    if (object == nullptr)
        throw std::bad_alloc();
    return object;
}
} // namespace

void CertificateHandler::Dispose()
{
    DisposeOnce(this, s_CertificateRelease);
}

bool CertificateHandler::ValidateCertificate(Tarnix::ArrayOf<uint8_t>* certificateData)
{
    (void)certificateData;
    // A subclass has to override this to accept anything; the engine reaches the override through
    // ValidateCertificateNative.
    return false;
}

void DownloadHandler::Dispose()
{
    DisposeOnce(this, s_DownloadRelease);
}

Tarnix::String* DownloadHandler::GetText()
{
    // Fetched once and kept, because GetData is virtual and the buffer's version makes a new copy
    // of the native bytes on every call.
    Tarnix::ArrayOf<uint8_t>* data = GetData();
    // Returning before the encoder is chosen also means that an empty body logs no charset
    // warning.
    if (data == nullptr || data->GetLength() < 1)
        return Tarnix::String::Empty();
    return GetTextEncoder()->GetString(data);
}

Tarnix::String* DownloadHandler::GetContentType()
{
    return s_GetContentType(this);
}

Tarnix::ArrayOf<uint8_t>* DownloadHandler::InternalGetByteArray(DownloadHandler* handler)
{
    return s_InternalGetByteArray(handler);
}

void DownloadHandlerBuffer::Ctor()
{
    // The inherited m_Ptr takes the new native handler, so the base class's Dispose and finaliser
    // release it without any code in this class.
    m_Ptr = s_BufferCreate(this);
}

DownloadHandlerBuffer* DownloadHandlerBuffer::New()
{
    DownloadHandlerBuffer* handler = NewOf<DownloadHandlerBuffer>();
    handler->Ctor();
    return handler;
}

void UploadHandler::Dispose()
{
    DisposeOnce(this, s_UploadRelease);
}

void UploadHandlerRaw::Ctor(Tarnix::ArrayOf<uint8_t>* data)
{
    // Null passes on to Create, while a zero-length array raises ArgumentException. The check
    // comes first so that no native handler exists yet when it raises.
    if (data != nullptr && data->GetLength() == 0)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), WebRequestTexts::kEmptyUpload);
    m_Ptr = s_RawCreate(this, data);
}

UploadHandlerRaw* UploadHandlerRaw::New(Tarnix::ArrayOf<uint8_t>* data)
{
    UploadHandlerRaw* handler = NewOf<UploadHandlerRaw>();
    handler->Ctor(data);
    return handler;
}

void UploadHandlerRaw::SetContentType(Tarnix::String* value)
{
    s_RawSetContentType(this, value);
}

// Adds the five handler classes to the module's image. Names and signatures here are what scripts
// bind to, so a renamed C++ method must keep its quoted name.
void RegisterWebRequestHandlers(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ArrayOf<uint8_t> Bytes;
    const char* const kNamespace = "TrelmEngine.Networking";
    // The void* field is declared to scripts as IntPtr, the type they use for a native pointer.
    ClassBuilder<CertificateHandler>(module, kNamespace, "CertificateHandler", TypeAttributes::Public)
        .FieldAs("m_Ptr", &CertificateHandler::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", &CertificateHandler::Ctor, kConstructor)
        .Method("Dispose", &CertificateHandler::Dispose, kOverride)
        .Method("ValidateCertificate", &CertificateHandler::ValidateCertificate, kOverride)
        .Method("ValidateCertificateNative", &CertificateHandler::ValidateCertificateNative, kInternal)
        .Finalizer<&CertificateHandler::Finalize>();
    // The accessors get_data and get_text map to separate C++ methods that call the virtual
    // GetData and GetText, so a subclass's override also serves the properties.
    ClassBuilder<DownloadHandler>(module, kNamespace, "DownloadHandler", TypeAttributes::Public)
        .FieldAs("m_Ptr", &DownloadHandler::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method("Dispose", &DownloadHandler::Dispose, kOverride)
        .Method("GetData", &DownloadHandler::GetData, kOverride)
        .Method("GetText", &DownloadHandler::GetText, kOverride)
        .Method("get_data", &DownloadHandler::GetDataProperty, kAccessor)
        .Method("get_text", &DownloadHandler::GetTextProperty, kAccessor)
        .Method("GetContentType", &DownloadHandler::GetContentType, kInternal)
        .Method("GetTextEncoder", &DownloadHandler::GetTextEncoder, kInternal)
        .Method("InternalGetByteArray", Static<Bytes*(DownloadHandler*)>(&DownloadHandler::InternalGetByteArray), kInternal)
        .Finalizer<&DownloadHandler::Finalize>();
    // Adds just the constructor and the GetData override; m_Ptr, Dispose and the finaliser are
    // registered on DownloadHandler.
    ClassBuilder<DownloadHandlerBuffer>(module, kNamespace, "DownloadHandlerBuffer", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method(".ctor", &DownloadHandlerBuffer::Ctor, kConstructor)
        .Method("GetData", &DownloadHandlerBuffer::GetData, kOverride);
    // No constructor is registered for this base; the one for uploads belongs to UploadHandlerRaw
    // below.
    ClassBuilder<UploadHandler>(module, kNamespace, "UploadHandler", TypeAttributes::Public)
        .FieldAs("m_Ptr", &UploadHandler::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method("Dispose", &UploadHandler::Dispose, kOverride)
        .Method("SetContentType", &UploadHandler::SetContentType, kOverride)
        .Method("set_contentType", &UploadHandler::SetContentTypeProperty, kAccessor)
        .Finalizer<&UploadHandler::Finalize>();
    ClassBuilder<UploadHandlerRaw>(module, kNamespace, "UploadHandlerRaw", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method(".ctor", &UploadHandlerRaw::Ctor, kConstructor)
        .Method("SetContentType", &UploadHandlerRaw::SetContentType, kOverride);
}
} // namespace Networking
} // namespace TrelmEngine
