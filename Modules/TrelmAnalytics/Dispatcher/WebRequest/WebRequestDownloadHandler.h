#pragma once
// The REST client's response sink: forwards the body, its length and the end to a
// RestDownloader and keeps no bytes. Detached by the client before it lets go, after which late
// transport calls do nothing. The request's end runs on a worker: Detach waits for the calls
// inside the target to return, so the owner may delete it then. No lock is held across a call
// into the target: the target reads the request, whose lock the worker holds while it calls here.
#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class RestDownloader;
class TrelmWebRequest;

class WebRequestDownloadHandler : public DownloadHandler
{
public:
    // A handler (count 1) for the request that will hold it; null when the memory is refused.
    static WebRequestDownloadHandler* Create(RestDownloader& target, const TrelmWebRequest& request);

    // The length, whatever the target took; 0 once detached.
    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    // The request's last status to the target, then its OnComplete.
    void CompleteContent() override;
    bool NeedsMainThreadCompletion() const override { return false; }
    const uint8_t* GetData() const override { return nullptr; }
    uint64_t GetCapacity() const override { return m_ReceivedBytes; }
    uint64_t GetDataSize() const override { return m_ReceivedBytes; }
    // 1 when complete; received over expected once the length is known; 0.5 before.
    float GetProgress() const override;
    // The target's OnAbort, once: the caller's Abort and the request's own end on a worker may
    // both tell it. The base's aborted flag stays as it was.
    void OnAbort() override;

    // Waits for the calls inside the target on other threads to return (one on this thread is
    // its caller's own).
    void Detach();

    WebRequestDownloadHandler(RestDownloader& target, const TrelmWebRequest& request) : m_Target(&target), m_Request(&request) {}

protected:
    ~WebRequestDownloadHandler() override = default;

private:
    class TargetCall;

    RestDownloader* m_Target;
    // Under m_CallLock: set by Detach; the calls inside the target now.
    std::mutex m_CallLock;
    std::condition_variable m_CallsEnded;
    bool m_Detached = false;
    int m_Calls = 0;
    // Only read inside the request's own completion step, while it holds this handler.
    const TrelmWebRequest* m_Request;
    std::atomic<uint64_t> m_ExpectedLength{0};
    std::atomic<bool> m_AbortTold{false};
};
