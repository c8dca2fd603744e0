#pragma once
// One transmission of a web request: the request line, headers and body sent, the response's
// status, headers and body delivered to the response record and download handler. The request
// makes one transport per request (CreateTransport) and reuses it for every redirect hop.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestError.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class CertificateHandler;
class DownloadHandler;
class HeaderHelper;
class StatusHelper;
class TrelmWebRequest;
class UploadHandler;

enum TrelmWebRequestMethod : int32_t
{
    kWebRequestGet = 0,
    kWebRequestPost = 1,
    kWebRequestPut = 2,
    kWebRequestHead = 3,
    kWebRequestCustom = 4,
};

// Told that an asynchronous transmission ended, once per transmission, from any thread. The
// transport is not touched after the call: the listener may destroy it inside.
class WebRequestCompletion
{
public:
    virtual void OnTransportComplete(TrelmWebRequestError code) = 0;

protected:
    ~WebRequestCompletion() = default;
};

// What the request fills for each transmission.
struct WebRequestSendParams
{
    core::string url;
    uint64_t timeoutMs = 0; // 0: none
    int32_t method = kWebRequestGet;
    core::string customMethod;
    uint8_t chunked = 0;
    HeaderHelper* headers = nullptr;
    UploadHandler* uploadHandler = nullptr; // null: the body is dropped (after a redirect)
    DownloadHandler* downloadHandler = nullptr;
    StatusHelper* response = nullptr; // this transmission's new record
    CertificateHandler* certificateHandler = nullptr;
    TrelmWebRequest* request = nullptr;
    WebRequestCompletion* completion = nullptr; // the request, for asynchronous transports
};

class TrelmWebRequestTransport
{
public:
    virtual ~TrelmWebRequestTransport() = default;
    // Stop as soon as possible with kWebErrorAborted. Any thread.
    virtual void Abort() = 0;
    // Release the platform resources of the last transmission.
    virtual void Close() = 0;
    // End the current platform task.
    virtual void Stop() = 0;
    virtual TrelmWebRequestError GetError() const = 0;
    virtual TrelmWebRequestError Send(const WebRequestSendParams& params) = 0;
    // Once the transmission has ended.
    virtual TrelmWebRequestError GetResult() const = 0;
    virtual int64_t GetResponseCode() const = 0;
    // Send finishes the whole transmission before it returns.
    virtual bool IsSynchronous() const = 0;
};

// "file://" and then "/" (not "//"), "localhost" or "127.0.0.1" (letters in any case).
bool IsLocalFileUrl(const char* url);
// The URL without "file://" and a following "localhost" or "127.0.0.1"; no decoding. A URL
// that is no file URL is returned whole.
core::string GetLocalFilePath(const char* url);
// The URL-loading system's error codes as results (-999 aborted, -1001 timeout, ...).
TrelmWebRequestError MapPlatformError(int64_t code);
