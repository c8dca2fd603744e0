#pragma once
// TrelmEngine.Networking.TrelmWebRequest and its operation, in
// "TrelmEngine.TrelmWebRequestModule.dll": a plain, disposable script class over the native
// request (its first field; zero once destroyed). Setters work until the request is sent and
// raise InvalidOperationException after, or with the native result's text when the native side
// refuses. Sending hands out a TrelmWebRequestAsyncOperation. Main thread; the finaliser makes
// the same release calls as Dispose.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/AsyncOperation.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class WebForm;

namespace Networking
{
class CertificateHandler;
class DownloadHandler;
class TrelmWebRequestAsyncOperation;
class UploadHandler;

class TrelmWebRequest : public Tarnix::Object
{
    TARNIX_CLASS(TrelmWebRequest, Tarnix::Object)
public:
    enum class TrelmWebRequestMethod : int32_t
    {
        Get = 0,
        Post = 1,
        Put = 2,
        Head = 3,
    };
    // The native result code: 0 success, any other value an error with a text.
    enum class TrelmWebRequestError : int32_t
    {
        OK = 0,
    };

    void Ctor(Tarnix::String* url, Tarnix::String* method);
    void Ctor(Tarnix::String* url, Tarnix::String* method, DownloadHandler* downloadHandler, UploadHandler* uploadHandler);
    static TrelmWebRequest* New(Tarnix::String* url, Tarnix::String* method);
    static TrelmWebRequest* New(Tarnix::String* url, Tarnix::String* method, DownloadHandler* downloadHandler, UploadHandler* uploadHandler);
    void Finalize();
    // Disposes the owned handlers, aborts a request still sending and releases the native one.
    // Idempotent.
    void Dispose();
    // Disposes the handlers whose ownership flag is set; the fields keep their references.
    void DisposeHandlers();
    // Aborts and releases the native request once.
    void InternalDestroy();

    // A GET into a new buffer.
    static TrelmWebRequest* Get(Tarnix::String* url);
    // A PUT of a copy of the bytes, into a new buffer.
    static TrelmWebRequest* Put(Tarnix::String* url, Tarnix::ArrayOf<uint8_t>* bodyData);
    // A POST of the form's body and headers, into a new buffer.
    static TrelmWebRequest* Post(Tarnix::String* url, WebForm* formData);
    static void SetupPost(TrelmWebRequest* request, WebForm* formData);

    // Null or empty raises ArgumentException; GET, POST, PUT and HEAD (any case) are the standard
    // methods, anything else is sent as a custom method in upper case. The URL is stored as
    // WebRequestUtils.MakeInitialUrl makes it against the local base ("http://localhost/").
    void SetMethod(Tarnix::String* value);
    Tarnix::String* GetUrl();
    void SetUrl(Tarnix::String* value);
    // Null while sending or after success; the status line's code and phrase for an HTTP error,
    // else the native result's text.
    Tarnix::String* GetError();
    bool GetIsDone();
    bool GetIsNetworkError();
    bool GetIsHttpError();
    int64_t GetResponseCode();
    bool GetIsModifiable();
    void SetChunkedTransfer(bool value);
    DownloadHandler* GetDownloadHandler() { return m_DownloadHandler; }
    void SetDownloadHandler(DownloadHandler* value);
    UploadHandler* GetUploadHandler() { return m_UploadHandler; }
    void SetUploadHandler(UploadHandler* value);
    CertificateHandler* GetCertificateHandler() { return m_CertificateHandler; }
    bool GetOwnsCertificateHandler() { return ownsCertificateHandler; }
    void SetOwnsCertificateHandler(bool value) { ownsCertificateHandler = value; }
    bool GetOwnsDownloadHandler() { return ownsDownloadHandler; }
    void SetOwnsDownloadHandler(bool value) { ownsDownloadHandler = value; }
    bool GetOwnsUploadHandler() { return ownsUploadHandler; }
    void SetOwnsUploadHandler(bool value) { ownsUploadHandler = value; }
    // A null or empty name, or a null value, raises ArgumentException.
    void SetRequestHeader(Tarnix::String* name, Tarnix::String* value);
    // The operation (null for a request aborted before it was sent); a second send raises.
    TrelmWebRequestAsyncOperation* SendWebRequest();
    TrelmWebRequestAsyncOperation* Send() { return SendWebRequest(); }
    void Abort();

    // Null for codes without a text.
    static Tarnix::String* GetWebErrorString(TrelmWebRequestError error);
    static Tarnix::String* GetHTTPStatusString(int64_t responseCode);

    void* m_Ptr;
    DownloadHandler* m_DownloadHandler;
    UploadHandler* m_UploadHandler;
    CertificateHandler* m_CertificateHandler;
    Tarnix::Object* m_Uri;
    bool ownsCertificateHandler;
    bool ownsDownloadHandler;
    bool ownsUploadHandler;
};
TARNIX_ENUM(TrelmWebRequest::TrelmWebRequestMethod)
TARNIX_ENUM(TrelmWebRequest::TrelmWebRequestError)

// The operation of a sent request: done when the request finished; completed on the main thread.
class TrelmWebRequestAsyncOperation : public AsyncOperation
{
    TARNIX_CLASS(TrelmWebRequestAsyncOperation, AsyncOperation)
public:
    TrelmWebRequest* GetWebRequest() { return m_WebRequest; }
    void SetWebRequest(TrelmWebRequest* value);

    TrelmWebRequest* m_WebRequest;
};

void RegisterTrelmWebRequest(Tarnix::Image* module);
} // namespace Networking
} // namespace TrelmEngine

