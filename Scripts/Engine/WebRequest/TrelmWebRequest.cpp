#include "Scripts/Engine/WebRequest/TrelmWebRequest.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Boxing.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/WebRequest/WebRequestTexts.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"
#include "Scripts/Engine/WebRequest/WebRequestUtils.h"

#include <cstring>
#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
typedef TrelmWebRequest Request;
typedef Request::TrelmWebRequestMethod Method;
typedef Request::TrelmWebRequestError Error;
typedef unsigned char NativeBool;

Tarnix::InternalCallSite<void*()> s_Create("TrelmEngine.Networking.TrelmWebRequest::Create()");
Tarnix::InternalCallSite<void(Request*)> s_Release("TrelmEngine.Networking.TrelmWebRequest::Release()");
Tarnix::InternalCallSite<TrelmWebRequestAsyncOperation*(Request*)> s_BeginWebRequest("TrelmEngine.Networking.TrelmWebRequest::BeginWebRequest()");
Tarnix::InternalCallSite<void(Request*)> s_Abort("TrelmEngine.Networking.TrelmWebRequest::Abort()");
Tarnix::InternalCallSite<Error(Request*, Method)> s_SetMethod(
    "TrelmEngine.Networking.TrelmWebRequest::SetMethod(TrelmEngine.Networking.TrelmWebRequest/TrelmWebRequestMethod)");
Tarnix::InternalCallSite<Error(Request*, Tarnix::String*)> s_SetCustomMethod("TrelmEngine.Networking.TrelmWebRequest::SetCustomMethod(System.String)");
Tarnix::InternalCallSite<Error(Request*)> s_GetError("TrelmEngine.Networking.TrelmWebRequest::GetError()");
Tarnix::InternalCallSite<Tarnix::String*(Request*)> s_GetUrl("TrelmEngine.Networking.TrelmWebRequest::GetUrl()");
Tarnix::InternalCallSite<Error(Request*, Tarnix::String*)> s_SetUrl("TrelmEngine.Networking.TrelmWebRequest::SetUrl(System.String)");
Tarnix::InternalCallSite<int64_t(Request*)> s_GetResponseCode("TrelmEngine.Networking.TrelmWebRequest::get_responseCode()");
Tarnix::InternalCallSite<NativeBool(Request*)> s_GetIsModifiable("TrelmEngine.Networking.TrelmWebRequest::get_isModifiable()");
Tarnix::InternalCallSite<NativeBool(Request*)> s_GetIsDone("TrelmEngine.Networking.TrelmWebRequest::get_isDone()");
Tarnix::InternalCallSite<NativeBool(Request*)> s_GetIsNetworkError("TrelmEngine.Networking.TrelmWebRequest::get_isNetworkError()");
Tarnix::InternalCallSite<NativeBool(Request*)> s_GetIsHttpError("TrelmEngine.Networking.TrelmWebRequest::get_isHttpError()");
Tarnix::InternalCallSite<Error(Request*, NativeBool)> s_SetChunked("TrelmEngine.Networking.TrelmWebRequest::SetChunked(System.Boolean)");
Tarnix::InternalCallSite<Error(Request*, Tarnix::String*, Tarnix::String*)> s_InternalSetRequestHeader(
    "TrelmEngine.Networking.TrelmWebRequest::InternalSetRequestHeader(System.String,System.String)");
Tarnix::InternalCallSite<Error(Request*, UploadHandler*)> s_SetUploadHandler(
    "TrelmEngine.Networking.TrelmWebRequest::SetUploadHandler(TrelmEngine.Networking.UploadHandler)");
Tarnix::InternalCallSite<Error(Request*, DownloadHandler*)> s_SetDownloadHandler(
    "TrelmEngine.Networking.TrelmWebRequest::SetDownloadHandler(TrelmEngine.Networking.DownloadHandler)");
Tarnix::InternalCallSite<Tarnix::String*(Error)> s_GetWebErrorString(
    "TrelmEngine.Networking.TrelmWebRequest::GetWebErrorString(TrelmEngine.Networking.TrelmWebRequest/TrelmWebRequestError)");
Tarnix::InternalCallSite<Tarnix::String*(int64_t)> s_GetHTTPStatusString("TrelmEngine.Networking.TrelmWebRequest::GetHTTPStatusString(System.Int64)");

[[noreturn]] void RaiseInvalidOperation(const char* message)
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), message);
}

[[noreturn]] void RaiseArgument(const char* message)
{
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message);
}

// The guarded setter's first step: refused once the request was sent.
void RequireModifiable(Request& request, const char* message)
{
    if (!request.GetIsModifiable())
        RaiseInvalidOperation(message);
}

// The guarded setter's second step: a native refusal raises with the result's text.
void RaiseOnError(Error error)
{
    if (error == Error::OK)
        return;
    Tarnix::String* text = Request::GetWebErrorString(error);
    RaiseInvalidOperation(text != nullptr ? Tarnix::Utf8Of(text).c_str() : "");
}

// Upper case as the runtime's current culture (the invariant one) has it for the letters of ASCII
// and Latin-1; a verb with any other letter is no HTTP token and the transport refuses it.
Tarnix::String* UpperCase(Tarnix::String* text)
{
    std::u16string upper(text->GetChars(), size_t(text->GetLength()));
    for (char16_t& c : upper)
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = char16_t(c - 32);
    return Tarnix::String::NewUtf16(upper.data(), int32_t(upper.size()));
}

bool EqualsAscii(Tarnix::String* text, const char* ascii)
{
    const int32_t length = int32_t(std::strlen(ascii));
    if (text->GetLength() != length)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (text->GetChars()[i] != char16_t(ascii[i]))
            return false;
    return true;
}

Request* NewRequest()
{
    Request* request = static_cast<Request*>(Request::StaticClass()->NewObject());
    if (request == nullptr)
        throw std::bad_alloc();
    return request;
}
} // namespace

void TrelmWebRequest::Ctor(Tarnix::String* url, Tarnix::String* method)
{
    m_Ptr = s_Create();
    ownsCertificateHandler = true;
    ownsDownloadHandler = true;
    ownsUploadHandler = true;
    SetUrl(url);
    SetMethod(method);
}

void TrelmWebRequest::Ctor(Tarnix::String* url, Tarnix::String* method, DownloadHandler* downloadHandler, UploadHandler* uploadHandler)
{
    Ctor(url, method);
    SetDownloadHandler(downloadHandler);
    SetUploadHandler(uploadHandler);
}

TrelmWebRequest* TrelmWebRequest::New(Tarnix::String* url, Tarnix::String* method)
{
    Request* request = NewRequest();
    request->Ctor(url, method);
    return request;
}

TrelmWebRequest* TrelmWebRequest::New(Tarnix::String* url, Tarnix::String* method, DownloadHandler* downloadHandler, UploadHandler* uploadHandler)
{
    Request* request = NewRequest();
    request->Ctor(url, method, downloadHandler, uploadHandler);
    return request;
}

void TrelmWebRequest::DisposeHandlers()
{
    if (ownsDownloadHandler && m_DownloadHandler != nullptr)
        m_DownloadHandler->Dispose();
    if (ownsUploadHandler && m_UploadHandler != nullptr)
        m_UploadHandler->Dispose();
    if (ownsCertificateHandler && m_CertificateHandler != nullptr)
        m_CertificateHandler->Dispose();
}

void TrelmWebRequest::InternalDestroy()
{
    if (m_Ptr == nullptr)
        return;
    s_Abort(this);
    s_Release(this);
    m_Ptr = nullptr;
}

void TrelmWebRequest::Finalize()
{
    // The base finaliser (Object's) has nothing to run, so no clean-up follows a raise here.
    DisposeHandlers();
    InternalDestroy();
}

void TrelmWebRequest::Dispose()
{
    DisposeHandlers();
    InternalDestroy();
    Tarnix::Finalizers::Suppress(this);
}

TrelmWebRequest* TrelmWebRequest::Get(Tarnix::String* url)
{
    return New(url, Tarnix::String::New("GET"), DownloadHandlerBuffer::New(), nullptr);
}

TrelmWebRequest* TrelmWebRequest::Put(Tarnix::String* url, Tarnix::ArrayOf<uint8_t>* bodyData)
{
    DownloadHandlerBuffer* download = DownloadHandlerBuffer::New();
    return New(url, Tarnix::String::New("PUT"), download, UploadHandlerRaw::New(bodyData));
}

TrelmWebRequest* TrelmWebRequest::Post(Tarnix::String* url, WebForm* formData)
{
    Request* request = New(url, Tarnix::String::New("POST"));
    SetupPost(request, formData);
    return request;
}

void TrelmWebRequest::SetupPost(TrelmWebRequest* request, WebForm* formData)
{
    Tarnix::ArrayOf<uint8_t>* data = formData != nullptr ? formData->GetData() : nullptr;
    if (data != nullptr && data->GetLength() == 0)
        data = nullptr;
    request->SetUploadHandler(UploadHandlerRaw::New(data));
    request->SetDownloadHandler(DownloadHandlerBuffer::New());
    if (formData == nullptr)
        return;
    Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>* headers = formData->GetHeaders();
    for (auto& entry : *headers)
        request->SetRequestHeader(entry.m_Key, entry.m_Value);
}

void TrelmWebRequest::SetMethod(Tarnix::String* value)
{
    if (value == nullptr || value->GetLength() == 0)
        RaiseArgument(WebRequestTexts::kEmptyMethod);
    Tarnix::String* upper = UpperCase(value);
    static const char* const kStandard[] = {"GET", "POST", "PUT", "HEAD"};
    for (int32_t i = 0; i < 4; ++i)
        if (EqualsAscii(upper, kStandard[i]))
        {
            RequireModifiable(*this, WebRequestTexts::kMethodAfterSend);
            RaiseOnError(s_SetMethod(this, Method(i)));
            return;
        }
    RequireModifiable(*this, WebRequestTexts::kMethodAfterSend);
    RaiseOnError(s_SetCustomMethod(this, upper));
}

Tarnix::String* TrelmWebRequest::GetUrl()
{
    return s_GetUrl(this);
}

void TrelmWebRequest::SetUrl(Tarnix::String* value)
{
    Tarnix::String* url = WebRequestUtils::MakeInitialUrl(value, Tarnix::String::New(WebRequestTexts::kLocalBaseUrl));
    RequireModifiable(*this, WebRequestTexts::kUrlAfterSend);
    RaiseOnError(s_SetUrl(this, url));
}

Tarnix::String* TrelmWebRequest::GetError()
{
    if (!GetIsNetworkError() && !GetIsHttpError())
        return nullptr;
    if (GetIsHttpError())
    {
        const int64_t code = GetResponseCode();
        return InvariantText::Format(WebRequestTexts::kHttpErrorFormat, {Tarnix::Box(code), GetHTTPStatusString(code)});
    }
    return GetWebErrorString(s_GetError(this));
}

bool TrelmWebRequest::GetIsDone()
{
    return s_GetIsDone(this) != 0;
}

bool TrelmWebRequest::GetIsNetworkError()
{
    return s_GetIsNetworkError(this) != 0;
}

bool TrelmWebRequest::GetIsHttpError()
{
    return s_GetIsHttpError(this) != 0;
}

int64_t TrelmWebRequest::GetResponseCode()
{
    return s_GetResponseCode(this);
}

bool TrelmWebRequest::GetIsModifiable()
{
    return s_GetIsModifiable(this) != 0;
}

void TrelmWebRequest::SetChunkedTransfer(bool value)
{
    RequireModifiable(*this, WebRequestTexts::kChunkedAfterSend);
    RaiseOnError(s_SetChunked(this, value ? 1 : 0));
}

void TrelmWebRequest::SetDownloadHandler(DownloadHandler* value)
{
    RequireModifiable(*this, WebRequestTexts::kDownloadHandlerAfterSend);
    RaiseOnError(s_SetDownloadHandler(this, value));
    Tarnix::Collector::StoreReference(&m_DownloadHandler, value);
}

void TrelmWebRequest::SetUploadHandler(UploadHandler* value)
{
    RequireModifiable(*this, WebRequestTexts::kUploadHandlerAfterSend);
    RaiseOnError(s_SetUploadHandler(this, value));
    Tarnix::Collector::StoreReference(&m_UploadHandler, value);
}

void TrelmWebRequest::SetRequestHeader(Tarnix::String* name, Tarnix::String* value)
{
    if (name == nullptr || name->GetLength() == 0)
        RaiseArgument(WebRequestTexts::kEmptyHeaderName);
    if (value == nullptr)
        RaiseArgument(WebRequestTexts::kNullHeaderValue);
    RequireModifiable(*this, WebRequestTexts::kHeaderAfterSend);
    RaiseOnError(s_InternalSetRequestHeader(this, name, value));
}

TrelmWebRequestAsyncOperation* TrelmWebRequest::SendWebRequest()
{
    TrelmWebRequestAsyncOperation* operation = s_BeginWebRequest(this);
    if (operation != nullptr)
        operation->SetWebRequest(this);
    return operation;
}

void TrelmWebRequest::Abort()
{
    s_Abort(this);
}

Tarnix::String* TrelmWebRequest::GetWebErrorString(TrelmWebRequestError error)
{
    return s_GetWebErrorString(error);
}

Tarnix::String* TrelmWebRequest::GetHTTPStatusString(int64_t responseCode)
{
    return s_GetHTTPStatusString(responseCode);
}

void TrelmWebRequestAsyncOperation::SetWebRequest(TrelmWebRequest* value)
{
    Tarnix::Collector::StoreReference(&m_WebRequest, value);
}

void RegisterTrelmWebRequest(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef TrelmWebRequestAsyncOperation Operation;
    const char* const kNamespace = "TrelmEngine.Networking";
    ClassBuilder<Request>(module, kNamespace, "TrelmWebRequest", TypeAttributes::Public)
        .FieldAs("m_Ptr", &Request::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Field("m_DownloadHandler", &Request::m_DownloadHandler, FieldAttributes::Private)
        .Field("m_UploadHandler", &Request::m_UploadHandler, FieldAttributes::Private)
        .Field("m_CertificateHandler", &Request::m_CertificateHandler, FieldAttributes::Private)
        .Field("m_Uri", &Request::m_Uri, FieldAttributes::Private)
        .Field("<ownsCertificateHandler>k__BackingField", &Request::ownsCertificateHandler, FieldAttributes::Private)
        .Field("<ownsDownloadHandler>k__BackingField", &Request::ownsDownloadHandler, FieldAttributes::Private)
        .Field("<ownsUploadHandler>k__BackingField", &Request::ownsUploadHandler, FieldAttributes::Private);
    ClassBuilder<Method>(Request::StaticClass(), "TrelmWebRequestMethod");
    ClassBuilder<Error>(Request::StaticClass(), "TrelmWebRequestError");
    ClassBuilder<Operation>(module, kNamespace, "TrelmWebRequestAsyncOperation", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("<webRequest>k__BackingField", &Operation::m_WebRequest, FieldAttributes::Private)
        .Method("get_webRequest", &Operation::GetWebRequest, kAccessor)
        .Method("set_webRequest", &Operation::SetWebRequest, MethodAttributes::Private | MethodAttributes::SpecialName);
    ClassBuilder<Request>::Extend(Request::StaticClass())
        .Method(".ctor", Member<Request, void(String*, String*)>(&Request::Ctor), kConstructor)
        .Method(".ctor", Member<Request, void(String*, String*, DownloadHandler*, UploadHandler*)>(&Request::Ctor), kConstructor)
        .Method("Dispose", &Request::Dispose)
        .Method("DisposeHandlers", &Request::DisposeHandlers, MethodAttributes::Private)
        .Method("InternalDestroy", &Request::InternalDestroy, MethodAttributes::Private)
        .Method("Get", &Request::Get)
        .Method("Put", &Request::Put)
        .Method("Post", &Request::Post)
        .Method("SetupPost", &Request::SetupPost, kInternal)
        .Method("set_method", &Request::SetMethod, kAccessor)
        .Method("get_url", &Request::GetUrl, kAccessor)
        .Method("set_url", &Request::SetUrl, kAccessor)
        .Method("get_error", &Request::GetError, kAccessor)
        .Method("get_isDone", &Request::GetIsDone, kAccessor)
        .Method("get_isNetworkError", &Request::GetIsNetworkError, kAccessor)
        .Method("get_isHttpError", &Request::GetIsHttpError, kAccessor)
        .Method("get_responseCode", &Request::GetResponseCode, kAccessor)
        .Method("get_isModifiable", &Request::GetIsModifiable, kAccessor)
        .Method("set_chunkedTransfer", &Request::SetChunkedTransfer, kAccessor)
        .Method("get_downloadHandler", &Request::GetDownloadHandler, kAccessor)
        .Method("set_downloadHandler", &Request::SetDownloadHandler, kAccessor)
        .Method("get_uploadHandler", &Request::GetUploadHandler, kAccessor)
        .Method("set_uploadHandler", &Request::SetUploadHandler, kAccessor)
        .Method("get_certificateHandler", &Request::GetCertificateHandler, kAccessor)
        .Method("get_ownsCertificateHandler", &Request::GetOwnsCertificateHandler, kAccessor)
        .Method("set_ownsCertificateHandler", &Request::SetOwnsCertificateHandler, kAccessor)
        .Method("get_ownsDownloadHandler", &Request::GetOwnsDownloadHandler, kAccessor)
        .Method("set_ownsDownloadHandler", &Request::SetOwnsDownloadHandler, kAccessor)
        .Method("get_ownsUploadHandler", &Request::GetOwnsUploadHandler, kAccessor)
        .Method("set_ownsUploadHandler", &Request::SetOwnsUploadHandler, kAccessor)
        .Method("SetRequestHeader", &Request::SetRequestHeader)
        .Method("SendWebRequest", &Request::SendWebRequest)
        .Method("Send", &Request::Send)
        .MemberAttribute([] { return ObsoleteAttribute::New(WebRequestTexts::kSendObsolete); })
        .Method("Abort", &Request::Abort)
        .Method("GetWebErrorString", &Request::GetWebErrorString)
        .Method("GetHTTPStatusString", &Request::GetHTTPStatusString)
        .Finalizer<&Request::Finalize>();
}
} // namespace Networking
} // namespace TrelmEngine
