#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/WebRequest/TextDecoding.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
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
    if (handler->m_Ptr != nullptr)
    {
        release(handler);
        handler->m_Ptr = nullptr;
    }
    Tarnix::Finalizers::Suppress(handler);
}

TextEncoding TextEncodingOf(DownloadHandler& handler)
{
    const std::string charset = CharsetOfContentType(Tarnix::Utf8Of(handler.GetContentType()));
    TextEncoding encoding = TextEncoding::Utf8;
    if (!charset.empty() && !FindTextEncoding(charset, encoding))
    {
        const std::string warning = "Unsupported encoding '" + charset + "' (\"" + charset +
                                    "\" is not a supported encoding name.); the text is decoded as UTF-8";
        Debug::LogWarning(Tarnix::String::New(warning.c_str()));
        encoding = TextEncoding::Utf8;
    }
    return encoding;
}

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
    return false;
}

void DownloadHandler::Dispose()
{
    DisposeOnce(this, s_DownloadRelease);
}

Tarnix::String* DownloadHandler::GetText()
{
    Tarnix::ArrayOf<uint8_t>* data = GetData();
    if (data == nullptr || data->GetLength() < 1)
        return Tarnix::String::Empty();
    return DecodeText(data->Data(), size_t(data->GetLength()), TextEncodingOf(*this));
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
    if (data != nullptr && data->GetLength() == 0)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "Cannot create a data handler without payload data");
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

void RegisterWebRequestHandlers(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ArrayOf<uint8_t> Bytes;
    const char* const kNamespace = "TrelmEngine.Networking";
    ClassBuilder<CertificateHandler>(module, kNamespace, "CertificateHandler", TypeAttributes::Public)
        .FieldAs("m_Ptr", &CertificateHandler::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", &CertificateHandler::Ctor, kConstructor)
        .Method("Dispose", &CertificateHandler::Dispose, kOverride)
        .Method("ValidateCertificate", &CertificateHandler::ValidateCertificate, kOverride)
        .Method("ValidateCertificateNative", &CertificateHandler::ValidateCertificateNative, kInternal)
        .Finalizer<&CertificateHandler::Finalize>();
    ClassBuilder<DownloadHandler>(module, kNamespace, "DownloadHandler", TypeAttributes::Public)
        .FieldAs("m_Ptr", &DownloadHandler::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method("Dispose", &DownloadHandler::Dispose, kOverride)
        .Method("GetData", &DownloadHandler::GetData, kOverride)
        .Method("GetText", &DownloadHandler::GetText, kOverride)
        .Method("get_data", &DownloadHandler::GetDataProperty, kAccessor)
        .Method("get_text", &DownloadHandler::GetTextProperty, kAccessor)
        .Method("GetContentType", &DownloadHandler::GetContentType, kInternal)
        .Method("InternalGetByteArray", Static<Bytes*(DownloadHandler*)>(&DownloadHandler::InternalGetByteArray), kInternal)
        .Finalizer<&DownloadHandler::Finalize>();
    ClassBuilder<DownloadHandlerBuffer>(module, kNamespace, "DownloadHandlerBuffer", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method(".ctor", &DownloadHandlerBuffer::Ctor, kConstructor)
        .Method("GetData", &DownloadHandlerBuffer::GetData, kOverride);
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
