#pragma once
// A URL session: tasks that speak HTTP/1.1 over sockets of their own (one connection per task,
// "Connection: close"), HTTPS over mbedTLS with the system's anchors as the only trust, redirects
// offered to the delegate, and the delegate's calls delivered on its queue one at a time. Not
// built: caches, cookies, credentials other than server trust, proxies, background transfers.
// Any thread.
#include "Platform/Foundation/NSObject.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class NSOperationQueue;
class NSURLRequest;
class NSURLSessionConfiguration;
class NSURLSessionDataTask;
class NSURLSessionDelegate;
class NSURLSessionTask;
class NSURLSessionUploadTask;

class NSURLSession : public NSObject
{
public:
    // A new session (the caller releases it) with a copy of the configuration. It holds the
    // delegate until it is invalidated; a null queue gives it a serial queue of its own.
    static NSURLSession* sessionWithConfiguration(const NSURLSessionConfiguration* configuration, NSURLSessionDelegate* delegate,
                                                  NSOperationQueue* delegateQueue);

    // New tasks (the caller releases them), suspended; null once the session is invalidated.
    NSURLSessionDataTask* dataTaskWithRequest(const NSURLRequest* request);
    NSURLSessionUploadTask* uploadTaskWithStreamedRequest(const NSURLRequest* request);
    // Cancels every task; once their completions are delivered the delegate hears
    // URLSessionDidBecomeInvalidWithError and is released.
    void invalidateAndCancel();

    // Not retained for the caller: the delegate is null after its last call.
    NSURLSessionDelegate* delegate() const;
    NSOperationQueue* delegateQueue() const { return m_Queue; }
    double timeoutIntervalForRequest() const { return m_RequestTimeout; }

protected:
    ~NSURLSession() override;

private:
    friend class NSURLSessionTask;
    friend class URLSessionTransfer;

    using TaskCall = std::function<void(NSURLSessionDelegate* delegate, NSURLSession* session, NSURLSessionTask* task)>;

    NSURLSession(const NSURLSessionConfiguration* configuration, NSURLSessionDelegate* delegate, NSOperationQueue* delegateQueue);
    template<typename Task> Task* MakeTask(const NSURLRequest* request, bool streamedBody);
    // A call for the task's delegate, dropped when the task was cancelled before it runs.
    void PostTaskCall(NSURLSessionTask* task, TaskCall call);
    // The task's last call: its completion with code (0: none), NSURLErrorCancelled once it
    // was cancelled.
    void PostCompletion(NSURLSessionTask* task, long code);
    void Post(std::function<void()> call);
    void Drain();
    void DeliverCompletion(NSURLSessionTask* task, long code);
    void PostInvalidationIfDone(std::unique_lock<std::mutex>& hold);

    mutable std::mutex m_Lock;
    NSURLSessionDelegate* m_Delegate;
    NSOperationQueue* m_Queue;
    const double m_RequestTimeout;
    std::vector<NSURLSessionTask*> m_Tasks; // retained until their completion was delivered
    unsigned long m_NextIdentifier = 1;
    bool m_Invalidating = false;
    bool m_InvalidationPosted = false;
    std::deque<std::function<void()>> m_Calls;
    bool m_Draining = false;
};
