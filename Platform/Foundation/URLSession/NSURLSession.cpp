#include "Platform/Foundation/URLSession/NSURLSession.h"

#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/URLSession/NSURLError.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/URLSession/NSURLSessionConfiguration.h"
#include "Platform/Foundation/URLSession/NSURLSessionDelegate.h"
#include "Platform/Foundation/URLSession/NSURLSessionTask.h"

#include <algorithm>

namespace
{
// What a session without a delegate does: the system's defaults.
NSURLSessionDelegate* DefaultDelegate()
{
    static NSURLSessionDelegate* const s_Default = new NSURLSessionDelegate();
    return s_Default;
}
} // namespace

NSURLSession* NSURLSession::sessionWithConfiguration(const NSURLSessionConfiguration* configuration, NSURLSessionDelegate* delegate,
                                                     NSOperationQueue* delegateQueue)
{
    return new NSURLSession(configuration, delegate, delegateQueue);
}

NSURLSession::NSURLSession(const NSURLSessionConfiguration* configuration, NSURLSessionDelegate* delegate, NSOperationQueue* delegateQueue)
    : m_Delegate(delegate), m_Queue(delegateQueue),
      m_RequestTimeout(configuration != nullptr ? configuration->timeoutIntervalForRequest() : NSURLSessionConfiguration::kDefaultRequestTimeout)
{
    if (m_Delegate != nullptr)
        m_Delegate->retain();
    if (m_Queue != nullptr)
        m_Queue->retain();
    else
    {
        m_Queue = new NSOperationQueue();
        m_Queue->setName("NSURLSession delegate queue");
        m_Queue->setMaxConcurrentOperationCount(1);
    }
}

NSURLSession::~NSURLSession()
{
    // Tasks hold their session, so none is left here; an uninvalidated delegate is let go now.
    NSReleaseAndClear(m_Delegate);
    NSReleaseAndClear(m_Queue);
}

NSURLSessionDelegate* NSURLSession::delegate() const
{
    std::lock_guard hold(m_Lock);
    return m_Delegate;
}

template<typename Task> Task* NSURLSession::MakeTask(const NSURLRequest* request, bool streamedBody)
{
    if (request == nullptr)
        return nullptr;
    std::lock_guard hold(m_Lock);
    if (m_Invalidating)
        return nullptr;
    auto* task = new Task(this, request, streamedBody, m_NextIdentifier++);
    task->retain();
    m_Tasks.push_back(task);
    return task;
}

NSURLSessionDataTask* NSURLSession::dataTaskWithRequest(const NSURLRequest* request)
{
    return MakeTask<NSURLSessionDataTask>(request, false);
}

NSURLSessionUploadTask* NSURLSession::uploadTaskWithStreamedRequest(const NSURLRequest* request)
{
    return MakeTask<NSURLSessionUploadTask>(request, true);
}

void NSURLSession::invalidateAndCancel()
{
    std::vector<NSStrong<NSURLSessionTask>> tasks;
    {
        std::unique_lock hold(m_Lock);
        if (m_Invalidating)
            return;
        m_Invalidating = true;
        for (NSURLSessionTask* task : m_Tasks)
            tasks.emplace_back(task);
        PostInvalidationIfDone(hold);
    }
    for (auto& task : tasks)
        task->cancel();
}

void NSURLSession::Post(std::function<void()> call)
{
    std::lock_guard hold(m_Lock);
    m_Calls.push_back(std::move(call));
    if (m_Draining)
        return;
    m_Draining = true;
    m_Queue->addOperationWithBlock([session = NSStrong<NSURLSession>(this)] { session->Drain(); });
}

void NSURLSession::Drain()
{
    for (;;)
    {
        std::function<void()> call;
        {
            std::lock_guard hold(m_Lock);
            if (m_Calls.empty())
            {
                m_Draining = false;
                return;
            }
            call = std::move(m_Calls.front());
            m_Calls.pop_front();
        }
        call();
    }
}

void NSURLSession::PostTaskCall(NSURLSessionTask* task, TaskCall call)
{
    Post([this, task = NSStrong<NSURLSessionTask>(task), call = std::move(call)] {
        if (task->IsCancelled())
            return;
        NSURLSessionDelegate* delegate = nullptr;
        {
            std::lock_guard hold(m_Lock);
            delegate = static_cast<NSURLSessionDelegate*>((m_Delegate != nullptr ? m_Delegate : DefaultDelegate())->retain());
        }
        call(delegate, this, task.get());
        delegate->release();
    });
}

void NSURLSession::PostCompletion(NSURLSessionTask* task, long code)
{
    Post([this, task = NSStrong<NSURLSessionTask>(task), code] { DeliverCompletion(task.get(), code); });
}

void NSURLSession::DeliverCompletion(NSURLSessionTask* task, long code)
{
    {
        std::lock_guard hold(task->m_Lock);
        if (task->m_Cancelled.load())
            code = NSURLErrorCancelled;
        task->m_State = NSURLSessionTaskStateCompleted;
    }
    NSURLSessionDelegate* delegate = nullptr;
    {
        std::lock_guard hold(m_Lock);
        delegate = m_Delegate != nullptr ? static_cast<NSURLSessionDelegate*>(m_Delegate->retain()) : nullptr;
    }
    if (delegate != nullptr)
    {
        NSError* error = code != 0 ? NSURLErrorMake(code) : nullptr;
        delegate->URLSessionTaskDidCompleteWithError(this, task, error);
        if (error != nullptr)
            error->release();
        delegate->release();
    }
    std::unique_lock hold(m_Lock);
    auto found = std::find(m_Tasks.begin(), m_Tasks.end(), task);
    if (found != m_Tasks.end())
    {
        m_Tasks.erase(found);
        // The session's own reference; the call still holds one.
        task->release();
    }
    PostInvalidationIfDone(hold);
}

void NSURLSession::PostInvalidationIfDone(std::unique_lock<std::mutex>& hold)
{
    if (!m_Invalidating || m_InvalidationPosted || !m_Tasks.empty())
        return;
    m_InvalidationPosted = true;
    hold.unlock();
    Post([this] {
        NSURLSessionDelegate* delegate = nullptr;
        {
            std::lock_guard hold(m_Lock);
            delegate = m_Delegate;
            m_Delegate = nullptr;
        }
        if (delegate == nullptr)
            return;
        delegate->URLSessionDidBecomeInvalidWithError(this, nullptr);
        delegate->release();
    });
    hold.lock();
}
