#pragma once
// The web-request session glue: one URL session per transmission of the engine's platform
// transport, and the session delegate that turns the session's calls into the transport's
// operations (TrelmWebRequestTransportCalls). Redirects are reported, never followed; the engine
// decides. Every delegate call runs on the process's web operation queue.
#include "Platform/Foundation/URLSession/NSURLSessionDelegate.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <cstdint>
#include <mutex>

class NSDictionary;
class NSString;
class NSOperationQueue;
class NSOutputStream;
class NSURL;
class NSURLSession;
class NSURLSessionDataTask;

inline constexpr const char* kTrelmWebOperationQueueName = "com.trelm3d.WebOperationQueue";

// The queue every session's delegate calls run on: made once, 5 x the active processors wide.
NSOperationQueue* TrelmWebOperationQueue();

// A new session (the caller destroys it) whose delegate reports to transport through operations;
// headers: name -> NSString. The URL text that is no URL still makes a session; its task then
// fails with the system's bad-URL error.
NSURLSession* TrelmWebRequestCreateSession(const TrelmWebRequestTransportCalls* operations, void* transport, const char* method,
                                           NSDictionary* headers, const char* url);
// Starts the session's one task (a streamed upload when streamBody is non-zero). The timeout is
// the transport's to enforce: not used here.
void TrelmWebRequestStart(NSURLSession* session, int32_t streamBody, int32_t timeoutSeconds, bool wantCertificateCallback);
void TrelmWebRequestCancel(NSURLSession* session);
// Detaches the transport (waiting for a call to it in progress on another thread), cancels and
// invalidates the session and releases the caller's reference.
void TrelmWebRequestDestroySession(NSURLSession* session);

// Fills the platform calls' web-request entries with the functions above.
void FillWebRequestCalls(PlatformWebRequestCalls& calls);

class TrelmWebRequestDelegate : public NSURLSessionDelegate
{
public:
    static TrelmWebRequestDelegate* newDelegate(const TrelmWebRequestTransportCalls* operations, void* udata);

    void* udata() const;
    void setUdata(void* udata);
    NSURLSessionDataTask* task() const { return _task; }
    void setTask(NSURLSessionDataTask* task);
    NSURL* url() const { return _url; }
    void setUrl(NSURL* url);
    const char* method() const;
    void setMethod(const char* method);
    NSDictionary* headers() const { return _headers; }
    void setHeaders(NSDictionary* headers);
    bool wantCertificateCallback() const { return _wantCertificateCallback; }
    void setWantCertificateCallback(bool want) { _wantCertificateCallback = want; }
    NSOutputStream* outputStream() const { return _outputStream; }
    void setOutputStream(NSOutputStream* stream);

    void updateEstimatedContentLength(int64_t length);
    void updateReceivedBytes(int64_t count);
    void handleResponse(NSHTTPURLResponse* response);
    void writeMoreBody();

    void URLSessionTaskDidReceiveChallenge(NSURLSession* session, NSURLSessionTask* task, NSURLAuthenticationChallenge* challenge,
                                           NSURLSessionChallengeHandler completionHandler) override;
    void URLSessionTaskWillPerformHTTPRedirection(NSURLSession* session, NSURLSessionTask* task, NSHTTPURLResponse* response, NSURLRequest* newRequest,
                                                  NSURLSessionRedirectHandler completionHandler) override;
    void URLSessionTaskNeedNewBodyStream(NSURLSession* session, NSURLSessionTask* task, NSURLSessionBodyStreamHandler completionHandler) override;
    void URLSessionTaskDidSendBodyData(NSURLSession* session, NSURLSessionTask* task, int64_t bytesSent, int64_t totalBytesSent,
                                       int64_t totalBytesExpectedToSend) override;
    void URLSessionTaskDidCompleteWithError(NSURLSession* session, NSURLSessionTask* task, NSError* error) override;
    void URLSessionDataTaskDidReceiveResponse(NSURLSession* session, NSURLSessionDataTask* task, NSURLResponse* response,
                                              NSURLSessionResponseHandler completionHandler) override;
    void URLSessionDataTaskDidReceiveData(NSURLSession* session, NSURLSessionDataTask* task, NSData* data) override;

protected:
    TrelmWebRequestDelegate() { init(); }
    ~TrelmWebRequestDelegate() override;

private:
    void init();

    // Held across each call to the transport, so detaching it waits for that call; recursive
    // because the transport may destroy its session from inside the call.
    mutable std::recursive_mutex _lock;
    const TrelmWebRequestTransportCalls* _operations = nullptr;
    void* _udata = nullptr;
    NSURLSessionDataTask* _task = nullptr;
    NSURL* _url = nullptr;
    NSString* _method = nullptr;
    NSDictionary* _headers = nullptr;
    bool _wantCertificateCallback = false;
    int64_t _estimatedContentLength = 0;
    int64_t _receivedBytes = 0;
    bool _redirecting = false;
    NSOutputStream* _outputStream = nullptr;
};
