#pragma once
// The operation script code waits on while a request sends: done once the request finished,
// completed on the main thread after the request's last step. It holds a reference on its
// request until its completion ran.
#include "Runtime/GameCode/AsyncOperation.h"

#include <atomic>

class TrelmWebRequest;

class TrelmWebRequestAsyncOperation : public AsyncOperation
{
public:
    explicit TrelmWebRequestAsyncOperation(TrelmWebRequest* request);

    // True without a request, or once it finished.
    bool IsDone() const override;
    // 1 when done; else the mean of the attached handlers' progress (0 without handlers).
    float GetProgress() const override;
    // The base completion, then the request is released. Main thread.
    void InvokeCompletion() override;

    TrelmWebRequest* GetRequest() const { return m_Request.load(std::memory_order_acquire); }

protected:
    ~TrelmWebRequestAsyncOperation() override;

private:
    std::atomic<TrelmWebRequest*> m_Request;
};
