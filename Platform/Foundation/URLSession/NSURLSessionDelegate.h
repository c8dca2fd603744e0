#pragma once
// What a session tells its delegate, on the session's delegate queue, one call at a time per
// session and in order per task. Each method's default does what the system does for a delegate
// without it: allow the response, follow the redirect, handle a challenge by default, no body
// stream. A completion handler may be called once, from any thread, at once or later; the task
// waits for it (a cancel ends the wait). Any call may cancel its task or invalidate and release
// the session.
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/URLSession/NSURLAuthenticationChallenge.h"

#include <cstdint>
#include <functional>

class NSData;
class NSError;
class NSHTTPURLResponse;
class NSInputStream;
class NSURLRequest;
class NSURLResponse;
class NSURLSession;
class NSURLSessionDataTask;
class NSURLSessionTask;

enum NSURLSessionResponseDisposition : long
{
    NSURLSessionResponseCancel = 0,
    NSURLSessionResponseAllow = 1,
};

using NSURLSessionResponseHandler = std::function<void(NSURLSessionResponseDisposition)>;
// The request to follow, or null not to follow: the redirect response is then the task's.
using NSURLSessionRedirectHandler = std::function<void(NSURLRequest*)>;
using NSURLSessionChallengeHandler = std::function<void(NSURLSessionAuthChallengeDisposition, NSURLCredential*)>;
// The stream the body is read from (the session opens it); null fails the task.
using NSURLSessionBodyStreamHandler = std::function<void(NSInputStream*)>;

class NSURLSessionDelegate : public NSObject
{
public:
    // The last call: the session let go of its tasks and releases its delegate after it.
    virtual void URLSessionDidBecomeInvalidWithError(NSURLSession* session, NSError* error);

    virtual void URLSessionTaskDidReceiveChallenge(NSURLSession* session, NSURLSessionTask* task, NSURLAuthenticationChallenge* challenge,
                                                   NSURLSessionChallengeHandler completionHandler);
    // A 301, 302, 303, 307 or 308 with a Location; newRequest is what the session would send.
    virtual void URLSessionTaskWillPerformHTTPRedirection(NSURLSession* session, NSURLSessionTask* task, NSHTTPURLResponse* response,
                                                          NSURLRequest* newRequest, NSURLSessionRedirectHandler completionHandler);
    virtual void URLSessionTaskNeedNewBodyStream(NSURLSession* session, NSURLSessionTask* task, NSURLSessionBodyStreamHandler completionHandler);
    // totalBytesExpectedToSend: the request's Content-Length, else NSURLSessionTransferSizeUnknown.
    virtual void URLSessionTaskDidSendBodyData(NSURLSession* session, NSURLSessionTask* task, int64_t bytesSent, int64_t totalBytesSent,
                                               int64_t totalBytesExpectedToSend);
    // error: null on success. The task's last call.
    virtual void URLSessionTaskDidCompleteWithError(NSURLSession* session, NSURLSessionTask* task, NSError* error);

    virtual void URLSessionDataTaskDidReceiveResponse(NSURLSession* session, NSURLSessionDataTask* task, NSURLResponse* response,
                                                      NSURLSessionResponseHandler completionHandler);
    virtual void URLSessionDataTaskDidReceiveData(NSURLSession* session, NSURLSessionDataTask* task, NSData* data);
};
