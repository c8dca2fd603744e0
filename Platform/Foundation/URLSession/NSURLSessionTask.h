#pragma once
// A session's task: one request and its response, carried out on a connection thread of its own
// once resumed. Its delegate calls come through its session. Any thread.
#include "Platform/Foundation/NSObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class NSObject;
class NSURLRequest;
class NSURLSession;
struct URLSessionWake;

enum NSURLSessionTaskState : long
{
    NSURLSessionTaskStateRunning = 0,
    NSURLSessionTaskStateSuspended = 1,
    NSURLSessionTaskStateCanceling = 2,
    NSURLSessionTaskStateCompleted = 3,
};

inline constexpr int64_t NSURLSessionTransferSizeUnknown = -1;

class NSURLSessionTask : public NSObject
{
public:
    // Starts a new task; nothing for one started, cancelled or completed.
    void resume();
    // The task ends with NSURLErrorCancelled: once this returns, the delegate hears nothing of it
    // but its completion (unless the completion is being delivered already).
    void cancel();
    NSURLSessionTaskState state() const;
    unsigned long taskIdentifier() const { return m_Identifier; }
    // The response's Content-Length, NSURLSessionTransferSizeUnknown without one, 0 before it.
    int64_t countOfBytesExpectedToReceive() const { return m_ExpectedToReceive.load(); }
    int64_t countOfBytesReceived() const { return m_Received.load(); }
    int64_t countOfBytesSent() const { return m_Sent.load(); }
    // The request as made (not retained for the caller; lives as long as the task).
    NSURLRequest* originalRequest() const { return m_Request; }

protected:
    NSURLSessionTask(NSURLSession* session, const NSURLRequest* request, bool streamedBody, unsigned long identifier);
    ~NSURLSessionTask() override;

private:
    friend class NSURLSession;
    friend class URLSessionTransfer;

    // A question to the delegate: its number; Answer with that number gives the answer once.
    uint64_t BeginQuestion();
    void Answer(uint64_t question, long value, NSObject* object);
    // Waits for the answer (object retained for the caller) and true, or false once cancelled.
    bool AwaitAnswer(uint64_t question, long& value, NSObject*& object);
    bool IsCancelled() const { return m_Cancelled.load(); }

    mutable std::mutex m_Lock;
    NSURLSession* m_Session; // retained: a session lives while it has tasks
    NSURLRequest* m_Request;
    const bool m_StreamedBody;
    const unsigned long m_Identifier;
    NSURLSessionTaskState m_State = NSURLSessionTaskStateSuspended;
    std::atomic<bool> m_Cancelled{false};
    std::shared_ptr<URLSessionWake> m_Wake; // while the connection thread runs
    uint64_t m_Question = 0;
    bool m_Answered = false;
    long m_AnswerValue = 0;
    NSObject* m_AnswerObject = nullptr;
    std::atomic<int64_t> m_ExpectedToReceive{0};
    std::atomic<int64_t> m_Received{0};
    std::atomic<int64_t> m_Sent{0};
};

class NSURLSessionDataTask : public NSURLSessionTask
{
protected:
    friend class NSURLSession;
    using NSURLSessionTask::NSURLSessionTask;
};

// Its body is pulled from the stream the delegate gives for each transmission.
class NSURLSessionUploadTask : public NSURLSessionDataTask
{
protected:
    friend class NSURLSession;
    using NSURLSessionDataTask::NSURLSessionDataTask;
};
