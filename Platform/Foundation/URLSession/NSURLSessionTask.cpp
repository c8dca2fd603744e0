/*
 * Takes a request from suspended to completed: resume hands a transfer to a connection thread, and
 * cancel sets a flag and wakes that thread. A question to the delegate runs through BeginQuestion,
 * Answer and AwaitAnswer, matched by number. The state, the answer and the wake pointer are
 * guarded by m_Lock, while signals and completions go out after it is released.
 */
#include "Platform/Foundation/URLSession/NSURLSessionTask.h"

#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/URLSession/NSURLError.h"
#include "Platform/Foundation/URLSession/NSURLRequest.h"
#include "Platform/Foundation/URLSession/NSURLSession.h"
#include "Platform/Foundation/URLSession/URLSessionTransfer.h"
#include "Platform/Foundation/URLSession/URLSessionWake.h"

namespace
{
// Connection threads: each running task holds one while it talks to its server.
NSOperationQueue* ConnectionQueue()
{
    static NSOperationQueue* const s_Queue = [] {
        auto* queue = new NSOperationQueue();
        queue->setName("URLSession I/O");
        queue->setMaxConcurrentOperationCount(256);
        return queue;
    }();
    return s_Queue;
}
} // namespace

NSURLSessionTask::NSURLSessionTask(NSURLSession* session, const NSURLRequest* request, bool streamedBody, unsigned long identifier)
    : m_Session(session), m_Request(request->copy()), m_StreamedBody(streamedBody), m_Identifier(identifier)
{
    m_Session->retain();
}

NSURLSessionTask::~NSURLSessionTask()
{
    NSReleaseAndClear(m_AnswerObject);
    NSReleaseAndClear(m_Request);
    NSReleaseAndClear(m_Session);
}

NSURLSessionTaskState NSURLSessionTask::state() const
{
    std::lock_guard hold(m_Lock);
    return m_State;
}

void NSURLSessionTask::resume()
{
    std::shared_ptr<URLSessionWake> wake;
    {
        std::lock_guard hold(m_Lock);
        if (m_State != NSURLSessionTaskStateSuspended || m_Cancelled.load())
            return;
        m_State = NSURLSessionTaskStateRunning;
        m_Wake = std::make_shared<URLSessionWake>();
        wake = m_Wake;
    }
    // A wake without a descriptor could not interrupt a wait, so no thread is started and the task
    // ends here.
    if (wake->fd < 0)
    {
        m_Session->PostCompletion(this, NSURLErrorCannotConnectToHost);
        return;
    }
    // The block holds its own references, so task and session outlive a caller that releases both
    // right after resume.
    ConnectionQueue()->addOperationWithBlock([task = NSStrong<NSURLSessionTask>(this), session = NSStrong<NSURLSession>(m_Session)] {
        URLSessionTransfer transfer(task.get(), session.get());
        long code = transfer.Run();
        {
            std::lock_guard hold(task->m_Lock);
            // Cleared before the completion is posted: a later cancel or Answer finds null and
            // signals nothing.
            task->m_Wake = nullptr;
        }
        session->PostCompletion(task.get(), code);
    });
}

void NSURLSessionTask::cancel()
{
    std::shared_ptr<URLSessionWake> wake;
    NSURLSession* session = nullptr;
    {
        std::lock_guard hold(m_Lock);
        if (m_State == NSURLSessionTaskStateCompleted || m_Cancelled.load())
            return;
        m_Cancelled = true;
        // Must read the state before the next assignment overwrites it with Canceling.
        if (m_State == NSURLSessionTaskStateSuspended)
            session = m_Session;
        m_State = NSURLSessionTaskStateCanceling;
        wake = m_Wake;
    }
    if (wake != nullptr)
        wake->Signal();
    // Never resumed: no connection thread will report it.
    if (session != nullptr)
        session->PostCompletion(this, NSURLErrorCancelled);
}

uint64_t NSURLSessionTask::BeginQuestion()
{
    std::lock_guard hold(m_Lock);
    m_Answered = false;
    NSReleaseAndClear(m_AnswerObject);
    // The new number voids the old question: after question 2 begins, a late Answer to question 1
    // returns without effect.
    return ++m_Question;
}

void NSURLSessionTask::Answer(uint64_t question, long value, NSObject* object)
{
    std::shared_ptr<URLSessionWake> wake;
    {
        std::lock_guard hold(m_Lock);
        if (question != m_Question || m_Answered)
            return;
        m_Answered = true;
        m_AnswerValue = value;
        m_AnswerObject = object != nullptr ? object->retain() : nullptr;
        wake = m_Wake;
    }
    if (wake != nullptr)
        wake->Signal();
}

bool NSURLSessionTask::AwaitAnswer(uint64_t question, long& value, NSObject*& object)
{
    for (;;)
    {
        std::shared_ptr<URLSessionWake> wake;
        {
            std::lock_guard hold(m_Lock);
            // Checked before the answer, so a cancel wins even when an answer is already stored.
            if (m_Cancelled.load())
                return false;
            if (m_Answered && m_Question == question)
            {
                value = m_AnswerValue;
                object = m_AnswerObject;
                // The reference taken in Answer passes to the caller; clearing the field keeps the
                // destructor from releasing it again.
                m_AnswerObject = nullptr;
                return true;
            }
            wake = m_Wake;
        }
        // Waits without the lock, which Answer and cancel need; the loop rechecks because both
        // signal the same wake.
        wake->Wait(-1);
    }
}
