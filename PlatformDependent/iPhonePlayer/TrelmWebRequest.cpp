/*
 * Connects a table of platform web-request calls to Foundation URL sessions. Creating a session
 * builds a delegate that keeps the URL, method and headers until the start call turns them into a
 * task. The session then calls the delegate, which hands status, headers, body bytes, upload
 * requests, certificates and completion to the transport pointer. That pointer is the shared
 * state: the callbacks use it under the delegate's lock, and it is null once the session is
 * destroyed, after which they still answer the session but report nothing. The order is create,
 * start, cancel if wanted, destroy.
 */
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSProcessInfo.h"
#include "Platform/Foundation/URLSession/CFStream.h"
#include "Platform/Foundation/URLSession/NSHTTPURLResponse.h"
#include "Platform/Foundation/URLSession/NSURLRequest.h"
#include "Platform/Foundation/URLSession/NSURLSession.h"
#include "Platform/Foundation/URLSession/NSURLSessionConfiguration.h"
#include "Platform/Foundation/URLSession/NSURLSessionTask.h"
#include "Platform/Foundation/URLSession/SecTrust.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr long kUploadPiece = 1024;

// Replaces an owned reference. The new value is retained before the old one is released, so
// storing the object already held can't free it. Null just clears the field.
template<typename T> void Assign(T*& field, T* value)
{
    if (value != nullptr)
        value->retain();
    NSReleaseAndClear(field);
    field = value;
}

// The cast is unchecked, so only sessions made by TrelmWebRequestCreateSession, which installs
// this delegate type, may be passed in.
TrelmWebRequestDelegate* DelegateOf(NSURLSession* session)
{
    return session != nullptr ? static_cast<TrelmWebRequestDelegate*>(session->delegate()) : nullptr;
}

void* CreateSessionCall(const TrelmWebRequestTransportCalls* operations, void* transport, const char* method, const PlatformWebHeader* headers,
                        size_t headerCount, const char* url)
{
    auto* dictionary = new NSDictionary(headerCount);
    for (size_t i = 0; i < headerCount; ++i)
    {
        // A null header value is sent on as an empty string, so the entry keeps its name.
        auto* value = new NSString(headers[i].value != nullptr ? headers[i].value : "");
        dictionary->setObjectForKey(value, headers[i].name);
        value->release();
    }
    NSURLSession* session = TrelmWebRequestCreateSession(operations, transport, method, dictionary, url);
    // The delegate has retained the dictionary through setHeaders, so only the local reference
    // ends here.
    dictionary->release();
    return session;
}
} // namespace

NSOperationQueue* TrelmWebOperationQueue()
{
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static NSOperationQueue* const s_Queue = [] {
        auto* queue = new NSOperationQueue();
        queue->setName(kTrelmWebOperationQueueName);
        // With 6 active processors the width is 30, so delegate calls can overlap and the delegate
        // needs its lock.
        queue->setMaxConcurrentOperationCount(long(5 * NSProcessInfo::processInfo()->activeProcessorCount()));
        return queue;
    }();
    return s_Queue;
}

NSURLSession* TrelmWebRequestCreateSession(const TrelmWebRequestTransportCalls* operations, void* transport, const char* method,
                                           NSDictionary* headers, const char* url)
{
    NSOperationQueue* queue = TrelmWebOperationQueue();
    NSURLSessionConfiguration* configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
    TrelmWebRequestDelegate* delegate = TrelmWebRequestDelegate::newDelegate(operations, transport);
    NSURL* target = NSURL::URLWithString(url != nullptr ? url : "");
    delegate->setUrl(target);
    // The delegate holds its own reference by now. Text that gives no URL leaves a null target,
    // and there is nothing to release.
    if (target != nullptr)
        target->release();
    delegate->setMethod(method);
    delegate->setHeaders(headers);
    NSURLSession* session = NSURLSession::sessionWithConfiguration(configuration, delegate, queue);
    configuration->release();
    // A URL session holds its delegate strongly until it is invalidated, so the creator's
    // reference can go at once.
    delegate->release();
    return session;
}

void TrelmWebRequestStart(NSURLSession* session, int32_t streamBody, int32_t, bool wantCertificateCallback)
{
    TrelmWebRequestDelegate* delegate = DelegateOf(session);
    if (delegate == nullptr)
        return;
    // Set before the task resumes, because the challenge callback reads this flag without taking
    // the lock.
    delegate->setWantCertificateCallback(wantCertificateCallback);
    auto* request = new NSMutableURLRequest();
    request->setHTTPMethod(delegate->method());
    request->setURL(delegate->url());
    request->setCachePolicy(NSURLRequestReloadIgnoringLocalCacheData);
    request->setAllHTTPHeaderFields(delegate->headers());
    // A streamed upload has no body at this point. The session asks for it later through
    // URLSessionTaskNeedNewBodyStream.
    NSURLSessionDataTask* task = streamBody != 0 ? session->uploadTaskWithStreamedRequest(request) : session->dataTaskWithRequest(request);
    request->release();
    if (task == nullptr)
        return;
    // Stored before resume, so a cancel that follows the first callback already finds the task.
    delegate->setTask(task);
    // The request has been built from these three, so the delegate lets them go. A second start on
    // the same session would therefore have no URL or headers and would fall back to GET.
    delegate->setUrl(nullptr);
    delegate->setMethod(nullptr);
    delegate->setHeaders(nullptr);
    task->resume();
    task->release();
}

// Does nothing before the task exists. The transport stays attached, so the cancelled task's
// completion is still reported to it, unless a redirect was seen.
void TrelmWebRequestCancel(NSURLSession* session)
{
    TrelmWebRequestDelegate* delegate = DelegateOf(session);
    if (delegate != nullptr && delegate->task() != nullptr)
        delegate->task()->cancel();
}

void TrelmWebRequestDestroySession(NSURLSession* session)
{
    if (session == nullptr)
        return;
    // Detaching comes before invalidation, so the completion caused by the cancel finds no
    // transport and reports nothing.
    if (TrelmWebRequestDelegate* delegate = DelegateOf(session))
        delegate->setUdata(nullptr);
    session->invalidateAndCancel();
    session->release();
}

void FillWebRequestCalls(PlatformWebRequestCalls& calls)
{
    // The opaque session pointer in this table is an NSURLSession. The lambdas below capture
    // nothing, which is what lets them convert to plain function pointers.
    calls.createSession = &CreateSessionCall;
    calls.start = [](void* session, int32_t streamBody, int32_t timeoutSeconds, bool wantCertificateCallback) {
        TrelmWebRequestStart(static_cast<NSURLSession*>(session), streamBody, timeoutSeconds, wantCertificateCallback);
    };
    calls.cancel = [](void* session) { TrelmWebRequestCancel(static_cast<NSURLSession*>(session)); };
    calls.destroySession = [](void* session) { TrelmWebRequestDestroySession(static_cast<NSURLSession*>(session)); };
}

// The caller owns the returned reference and must release it.
TrelmWebRequestDelegate* TrelmWebRequestDelegate::newDelegate(const TrelmWebRequestTransportCalls* operations, void* udata)
{
    auto* delegate = new TrelmWebRequestDelegate();
    delegate->_operations = operations;
    delegate->setUdata(udata);
    return delegate;
}

void TrelmWebRequestDelegate::init()
{
    _udata = nullptr;
    _task = nullptr;
    _estimatedContentLength = 0;
    _receivedBytes = 0;
    _redirecting = false;
}

TrelmWebRequestDelegate::~TrelmWebRequestDelegate()
{
    NSReleaseAndClear(_task);
    NSReleaseAndClear(_url);
    NSReleaseAndClear(_method);
    NSReleaseAndClear(_headers);
    // An upload that is still open is closed before its release, so the reading end sees the end
    // of the body.
    if (_outputStream != nullptr)
        _outputStream->close();
    NSReleaseAndClear(_outputStream);
}

void* TrelmWebRequestDelegate::udata() const
{
    std::lock_guard hold(_lock);
    return _udata;
}

void TrelmWebRequestDelegate::setUdata(void* udata)
{
    std::lock_guard hold(_lock);
    _udata = udata;
}

void TrelmWebRequestDelegate::setTask(NSURLSessionDataTask* task)
{
    Assign(_task, task);
}

void TrelmWebRequestDelegate::setUrl(NSURL* url)
{
    Assign(_url, url);
}

// Falls back to GET when no method was given or the stored one has been cleared. The text lasts no
// longer than the stored string, so use it before calling setMethod.
const char* TrelmWebRequestDelegate::method() const
{
    return _method != nullptr ? _method->UTF8String() : "GET";
}

void TrelmWebRequestDelegate::setMethod(const char* method)
{
    NSReleaseAndClear(_method);
    if (method != nullptr)
        _method = new NSString(method);
}

void TrelmWebRequestDelegate::setHeaders(NSDictionary* headers)
{
    Assign(_headers, headers);
}

void TrelmWebRequestDelegate::setOutputStream(NSOutputStream* stream)
{
    Assign(_outputStream, stream);
}

void TrelmWebRequestDelegate::updateEstimatedContentLength(int64_t length)
{
    // The estimate only grows. An unknown length of -1 leaves it alone, and a body that runs past
    // its announced 10 bytes to 12 raises it to 12.
    _estimatedContentLength = std::max(_estimatedContentLength, length);
}

void TrelmWebRequestDelegate::updateReceivedBytes(int64_t count)
{
    // With no announced length, pieces of 3 and 4 bytes move the estimate to 3 and then to 7.
    _receivedBytes += count;
    updateEstimatedContentLength(_receivedBytes);
}

// Callers hold _lock with the transport attached. Each call to the transport may detach it.
void TrelmWebRequestDelegate::handleResponse(NSHTTPURLResponse* response)
{
    updateEstimatedContentLength(response->expectedContentLength());
    // Body bytes are counted from zero for each response, while the estimate carries over.
    _receivedBytes = 0;
    _operations->statusCode(_udata, int32_t(response->statusCode()));
    NSDictionary* fields = response->allHeaderFields();
    for (const std::string& key : fields->allKeys())
    {
        // The status call or the previous header call may have detached the transport, so the
        // pointer is tested again before each use.
        if (_udata == nullptr)
            break;
        auto* value = static_cast<NSString*>(fields->objectForKey(key.c_str()));
        _operations->responseHeader(_udata, key.c_str(), value != nullptr ? value->UTF8String() : "");
    }
    fields->release();
    // A length past 32 bits is reported as unknown rather than wrapped.
    if (_udata != nullptr)
        _operations->contentLength(_udata, _estimatedContentLength > kInt32Max ? 0 : int32_t(_estimatedContentLength));
}

void TrelmWebRequestDelegate::URLSessionDataTaskDidReceiveResponse(NSURLSession*, NSURLSessionDataTask*, NSURLResponse* response,
                                                                  NSURLSessionResponseHandler completionHandler)
{
    {
        std::lock_guard hold(_lock);
        if (_udata != nullptr)
            handleResponse(static_cast<NSHTTPURLResponse*>(response));
    }
    // Called after the lock is released and even when detached, because the task waits for this
    // answer before it goes on.
    completionHandler(NSURLSessionResponseAllow);
}

void TrelmWebRequestDelegate::URLSessionDataTaskDidReceiveData(NSURLSession*, NSURLSessionDataTask* task, NSData* data)
{
    std::lock_guard hold(_lock);
    updateEstimatedContentLength(task->countOfBytesExpectedToReceive());
    // The data may be held in several separate ranges, and each is delivered by its own call. The
    // check inside stops the rest when one delivery detaches the transport.
    data->enumerateByteRangesUsingBlock([this](const void* bytes, NSRange range, bool* stop) {
        if (_udata == nullptr)
        {
            *stop = true;
            return;
        }
        // Counted before the report, so the total passed along is at least the bytes received so
        // far, this piece included.
        updateReceivedBytes(int64_t(range.length));
        // An estimate past 32 bits is capped here: 3000000000 is passed as 2147483647, whereas
        // handleResponse reports it as 0.
        _operations->receivedData(_udata, bytes, int32_t(range.length), int32_t(std::min(_estimatedContentLength, kInt32Max)));
    });
}

void TrelmWebRequestDelegate::URLSessionTaskWillPerformHTTPRedirection(NSURLSession*, NSURLSessionTask* task, NSHTTPURLResponse* response,
                                                                      NSURLRequest*, NSURLSessionRedirectHandler completionHandler)
{
    {
        std::lock_guard hold(_lock);
        // Set before anything is reported, so the completion that follows the cancel below stays
        // silent. The transport learns of the redirect from the status and headers alone.
        _redirecting = true;
        if (_udata != nullptr)
            handleResponse(response);
    }
    // Null declines the new request, and the cancel then ends the task.
    completionHandler(nullptr);
    task->cancel();
}

void TrelmWebRequestDelegate::URLSessionTaskDidReceiveChallenge(NSURLSession*, NSURLSessionTask*, NSURLAuthenticationChallenge* challenge,
                                                               NSURLSessionChallengeHandler completionHandler)
{
    NSURLProtectionSpace* space = challenge->protectionSpace();
    // Other kinds of challenge, and server trust when no callback was asked for, are left to the
    // system's own handling.
    if (std::strcmp(space->authenticationMethod(), NSURLAuthenticationMethodServerTrust) != 0 || !_wantCertificateCallback)
        return completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nullptr);
    SecTrust* trust = space->serverTrust();
    SecTrustResultType result = kSecTrustResultInvalid;
    // A missing trust or a failed evaluation becomes an error result, which the next test sends to
    // default handling. The trust is therefore not null further down.
    if (trust == nullptr || SecTrustEvaluate(trust, &result) != errSecSuccess)
        result = kSecTrustResultOtherError;
    // A recoverable failure goes on too, so the transport's verdict decides it. The remaining
    // results get default handling.
    if (result != kSecTrustResultProceed && result != kSecTrustResultUnspecified && result != kSecTrustResultRecoverableTrustFailure)
        return completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nullptr);
    // Stays false when the certificate can't be copied or the transport is detached, and the
    // challenge is then cancelled.
    bool accepted = false;
    // Index 0 is the server's own certificate, and the transport gets its DER bytes.
    if (NSData* der = SecCertificateCopyData(SecTrustGetCertificateAtIndex(trust, 0)))
    {
        std::lock_guard hold(_lock);
        if (_udata != nullptr)
            accepted = _operations->verifyCertificate(_udata, static_cast<const uint8_t*>(der->bytes()), der->length());
        der->release();
    }
    if (!accepted)
        return completionHandler(NSURLSessionAuthChallengeCancelAuthenticationChallenge, nullptr);
    NSURLCredential* credential = NSURLCredential::credentialForTrust(trust);
    completionHandler(NSURLSessionAuthChallengeUseCredential, credential);
    credential->release();
}

void TrelmWebRequestDelegate::URLSessionTaskNeedNewBodyStream(NSURLSession*, NSURLSessionTask*, NSURLSessionBodyStreamHandler completionHandler)
{
    NSInputStream* input = nullptr;
    NSOutputStream* output = nullptr;
    // The session reads the input end while this delegate writes the output end, with a 1024-byte
    // buffer between them.
    CFStreamCreateBoundPair(kCFAllocatorDefault, &input, &output, kUploadPiece);
    output->open();
    setOutputStream(output);
    output->release();
    completionHandler(input);
    input->release();
    // The first fill has to happen here, since didSendBodyData comes only after some bytes have
    // been sent.
    writeMoreBody();
}

void TrelmWebRequestDelegate::URLSessionTaskDidSendBodyData(NSURLSession*, NSURLSessionTask*, int64_t, int64_t, int64_t)
{
    // Sent bytes mean that the buffer has room again.
    writeMoreBody();
}

// Offers the transport's bytes in pieces of at most 1024 until the stream is full or the body
// ends. Only what was written is confirmed: with 1000 bytes available and 600 written,
// uploadConsumed gets 600 and the other 400 stay with the transport.
void TrelmWebRequestDelegate::writeMoreBody()
{
    std::lock_guard hold(_lock);
    while (_outputStream != nullptr)
    {
        int32_t available = 0;
        const void* bytes = _udata != nullptr ? _operations->uploadData(_udata, int32_t(kUploadPiece), &available) : nullptr;
        // No bytes, or a detached transport, means the end of the body. Closing the stream is what
        // tells the reader so.
        if (bytes == nullptr || available <= 0)
        {
            _outputStream->close();
            NSReleaseAndClear(_outputStream);
            return;
        }
        long written = _outputStream->write(static_cast<const uint8_t*>(bytes), std::min<long>(available, kUploadPiece));
        if (written == 0)
            return; // full: the rest waits for the next didSendBodyData
        if (written < 0)
        {
            // The session stopped reading: the upload ends, nothing reported as consumed.
            NSReleaseAndClear(_outputStream);
            return;
        }
        // Without a transport there is nobody to confirm to, and the next pass closes the stream.
        if (_udata == nullptr)
            continue;
        _operations->uploadConsumed(_udata, int32_t(written));
    }
}

void TrelmWebRequestDelegate::URLSessionTaskDidCompleteWithError(NSURLSession*, NSURLSessionTask*, NSError* error)
{
    std::lock_guard hold(_lock);
    if (_redirecting || _udata == nullptr)
        return;
    // A failure is reported as an error and then as complete. The error call may detach the
    // transport, hence the second test before complete.
    if (error != nullptr)
        _operations->error(_udata, error->code());
    if (_udata != nullptr)
        _operations->complete(_udata);
}
