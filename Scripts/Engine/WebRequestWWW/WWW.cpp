/*
 * Wraps one web request in an object that sends it during construction and reads the result later.
 * Each constructor builds a request and passes it to Start, which stores it in m_Request and sends
 * it. The text and texture readers first call WaitUntilDoneIfPossible, then check for a network
 * error, and only then take data from the download handler. GetIsDone, GetUrl and GetError query
 * the request directly and do not wait. Dispose clears m_Request, and that null is what RequestOf
 * turns into an exception.
 */
#include "Scripts/Engine/WebRequestWWW/WWW.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/ImageConversion/ImageConversion.h"
#include "Scripts/Engine/WebRequest/TrelmWebRequest.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"
#include "Scripts/Engine/WebRequest/WebRequestTexts.h"

#include <cctype>
#include <new>
#include <string>
#include <thread>

namespace TrelmEngine
{
using Networking::TrelmWebRequest;

namespace
{
TrelmWebRequest& RequestOf(WWW& www)
{
    if (www.m_Request == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    return *www.m_Request;
}

bool StartsWithFileScheme(Tarnix::String* url)
{
    static const char16_t kFile[] = u"file://";
    if (url == nullptr || url->GetLength() < 7)
        return false;
    for (int32_t i = 0; i < 7; ++i)
    {
        const char16_t c = url->GetChars()[i];
        // The range test must come first: std::tolower is defined only for unsigned char values
        // and EOF, and a char16_t can be larger.
        if (c >= 128 || std::tolower(int(c)) != kFile[i])
            return false;
    }
    return true;
}

void Start(WWW& www, TrelmWebRequest* request)
{
    // The request must be fully set up by now, with its handlers, headers and transfer mode,
    // because it is sent right after being stored.
    Tarnix::Collector::StoreReference(&www.m_Request, request);
    request->SendWebRequest();
}

} // namespace

// Local files finish on the request's own workers: they are waited for here.
bool WWW::WaitUntilDoneIfPossible()
{
    TrelmWebRequest& request = RequestOf(*this);
    if (request.GetIsDone())
        return true;
    // Only local files are worth blocking for; waiting here for a server would hold up the calling
    // thread for as long as the server takes.
    if (StartsWithFileScheme(request.GetUrl()))
    {
        while (!request.GetIsDone())
            std::this_thread::yield();
        return true;
    }
    Debug::LogError(Tarnix::String::New(WebRequestTexts::kWWWNotDone));
    return false;
}

Texture2D* WWW::CreateTextureFromDownloadedData(bool markNonReadable)
{
    // The log entry for an unfinished request has already been written by WaitUntilDoneIfPossible,
    // so the placeholder is returned without another.
    if (!WaitUntilDoneIfPossible())
        return Texture2D::New(2, 2);
    TrelmWebRequest& request = RequestOf(*this);
    // Only a network failure stops here. An HTTP error such as 404 goes on, and its body is handed
    // to LoadImage.
    if (request.GetIsNetworkError())
        return nullptr;
    Networking::DownloadHandler* handler = request.GetDownloadHandler();
    if (handler == nullptr)
        return nullptr;
    // The 2 x 2 size is just a starting point for LoadImage; the texture is returned whatever
    // LoadImage makes of the data.
    Texture2D* texture = Texture2D::New(2, 2);
    ImageConversion::LoadImage(texture, handler->GetDataProperty(), markNonReadable);
    return texture;
}

void WWW::Ctor(Tarnix::String* url)
{
    Start(*this, TrelmWebRequest::Get(url));
}

void WWW::Ctor(Tarnix::String* url, WebForm* form)
{
    TrelmWebRequest* request = TrelmWebRequest::Post(url, form);
    // Without chunked transfer the body goes out with a Content-Length header, for example 26 for
    // "a=1&b=x+y&c+d=%c3%a9%26%3d".
    request->SetChunkedTransfer(false);
    Start(*this, request);
}

namespace
{
// Builds the request for both byte constructors but does not send it, so the caller can still add
// headers.
TrelmWebRequest* NewBytesRequest(Tarnix::String* url, const char* method, Tarnix::ArrayOf<uint8_t>* postData)
{
    TrelmWebRequest* request = TrelmWebRequest::New(url, Tarnix::String::New(method));
    request->SetChunkedTransfer(false);
    Networking::UploadHandlerRaw* upload = Networking::UploadHandlerRaw::New(postData);
    upload->SetContentTypeProperty(Tarnix::String::New(WebRequestTexts::kUrlEncodedMediaType));
    request->SetUploadHandler(upload);
    // GetText and the texture methods take their data from this handler.
    request->SetDownloadHandler(Networking::DownloadHandlerBuffer::New());
    return request;
}
} // namespace

void WWW::Ctor(Tarnix::String* url, Tarnix::ArrayOf<uint8_t>* postData)
{
    // Sends a POST even when postData is null, unlike the overload with headers.
    Start(*this, NewBytesRequest(url, "POST", postData));
}

void WWW::Ctor(Tarnix::String* url, Tarnix::ArrayOf<uint8_t>* postData, Headers* headers)
{
    TrelmWebRequest* request = NewBytesRequest(url, postData == nullptr ? "GET" : "POST", postData);
    // Raised before Start, so with null headers nothing is sent and m_Request is not assigned.
    if (headers == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // These come after the upload handler's content type has been set and before the send, which
    // is the last point at which they can take effect.
    for (auto& entry : *headers)
        request->SetRequestHeader(entry.m_Key, entry.m_Value);
    Start(*this, request);
}

WWW* WWW::New(Tarnix::String* url)
{
    WWW* www = static_cast<WWW*>(StaticClass()->NewObject());
    if (www == nullptr)
        throw std::bad_alloc();
    www->Ctor(url);
    return www;
}

WWW* WWW::New(Tarnix::String* url, WebForm* form)
{
    WWW* www = static_cast<WWW*>(StaticClass()->NewObject());
    if (www == nullptr)
        throw std::bad_alloc();
    www->Ctor(url, form);
    return www;
}

bool WWW::GetIsDone()
{
    return RequestOf(*this).GetIsDone();
}

Tarnix::String* WWW::GetUrl()
{
    return RequestOf(*this).GetUrl();
}

Tarnix::String* WWW::GetError()
{
    TrelmWebRequest& request = RequestOf(*this);
    // Null here means "not known yet", so callers must check GetIsDone before they take null for
    // success.
    if (!request.GetIsDone())
        return nullptr;
    // A network failure is reported first, with the request's own message; the status code is
    // looked at only without one.
    if (request.GetIsNetworkError())
        return request.GetError();
    const int64_t code = request.GetResponseCode();
    // Status 399 gives null, while 400 gives "HTTP/1.1 400 Bad Request".
    if (code < 400)
        return nullptr;
    return InvariantText::Format(WebRequestTexts::kWWWStatusFormat, {Tarnix::Box(code), TrelmWebRequest::GetHTTPStatusString(code)});
}

Tarnix::String* WWW::GetText()
{
    if (!WaitUntilDoneIfPossible())
        return Tarnix::String::Empty();
    TrelmWebRequest& request = RequestOf(*this);
    // HTTP errors are let through on purpose of the contract: a 404 whose body is "gone" returns
    // "gone".
    if (request.GetIsNetworkError())
        return Tarnix::String::Empty();
    Networking::DownloadHandler* handler = request.GetDownloadHandler();
    return handler != nullptr ? handler->GetTextProperty() : Tarnix::String::Empty();
}

Texture2D* WWW::GetTexture()
{
    return CreateTextureFromDownloadedData(false);
}

void WWW::LoadImageIntoTexture(Texture2D* texture)
{
    // On each early return the caller's texture is left as it was, and an error has been logged.
    if (!WaitUntilDoneIfPossible())
        return;
    TrelmWebRequest& request = RequestOf(*this);
    if (request.GetIsNetworkError())
    {
        Debug::LogError(Tarnix::String::New(WebRequestTexts::kWWWImageFailed));
        return;
    }
    Networking::DownloadHandler* handler = request.GetDownloadHandler();
    if (handler == nullptr)
    {
        Debug::LogError(Tarnix::String::New(WebRequestTexts::kWWWImageNoHandler));
        return;
    }
    ImageConversion::LoadImage(texture, handler->GetDataProperty(), false);
}

bool WWW::GetIsWaiting()
{
    // Tests the pointer itself instead of using RequestOf, so a coroutine still yielding a
    // disposed object ends quietly rather than raising.
    return m_Request != nullptr && !m_Request->GetIsDone();
}

void WWW::Dispose()
{
    // Makes a second Dispose do nothing.
    if (m_Request == nullptr)
        return;
    // The request is disposed before the reference is cleared, since afterwards it could no longer
    // be reached from here.
    m_Request->Dispose();
    Tarnix::Collector::StoreReference(&m_Request, static_cast<TrelmWebRequest*>(nullptr));
}

void RegisterTrelmWebRequestWWWModule(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ArrayOf<uint8_t> Bytes;
    // Ctor is overloaded, so Member names the signature of each one; a plain &WWW::Ctor would be
    // ambiguous.
    ClassBuilder<WWW>(module, "TrelmEngine", "WWW", TypeAttributes::Public)
        .ClassAttribute([] { return ObsoleteAttribute::New(WebRequestTexts::kWWWObsolete); })
        .Field("m_Request", &WWW::m_Request, FieldAttributes::Private)
        .Method(".ctor", Member<WWW, void(String*)>(&WWW::Ctor), kConstructor)
        .Method(".ctor", Member<WWW, void(String*, WebForm*)>(&WWW::Ctor), kConstructor)
        .Method(".ctor", Member<WWW, void(String*, Bytes*)>(&WWW::Ctor), kConstructor)
        .Method(".ctor", Member<WWW, void(String*, Bytes*, WWW::Headers*)>(&WWW::Ctor), kConstructor)
        .Method("get_isDone", &WWW::GetIsDone, kAccessor)
        .Method("get_url", &WWW::GetUrl, kAccessor)
        .Method("get_error", &WWW::GetError, kAccessor)
        .Method("get_text", &WWW::GetText, kAccessor)
        .Method("get_texture", &WWW::GetTexture, kAccessor)
        .Method("LoadImageIntoTexture", &WWW::LoadImageIntoTexture)
        .Method("get_isWaiting", &WWW::GetIsWaiting, kOverride)
        .Method("WaitUntilDoneIfPossible", &WWW::WaitUntilDoneIfPossible, MethodAttributes::Private)
        .Method("CreateTextureFromDownloadedData", &WWW::CreateTextureFromDownloadedData, MethodAttributes::Private)
        .Method("Dispose", &WWW::Dispose);
}
} // namespace TrelmEngine
