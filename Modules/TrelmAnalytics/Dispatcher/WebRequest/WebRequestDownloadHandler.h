#pragma once
// The REST client's response sink: forwards the body, its length and the end to a
// RestDownloader and keeps no bytes. Detached by the client before it lets go, after which late
// transport calls do nothing. The request's end runs on a worker: a call that reaches the target
// holds the handler's lock, so once Detach returns none is still inside the target and the owner
// may delete it.
#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"

#include <atomic>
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

    // Waits for a call inside the target to return; must not be called from within one.
    void Detach();

    WebRequestDownloadHandler(RestDownloader& target, const TrelmWebRequest& request) : m_Target(&target), m_Request(&request) {}

protected:
    ~WebRequestDownloadHandler() override = default;

private:
    RestDownloader* m_Target;
    // Held by each call into the target and by Detach.
    std::mutex m_TargetLock;
    // Only read inside the request's own completion step, while it holds this handler.
    const TrelmWebRequest* m_Request;
    std::atomic<uint64_t> m_ExpectedLength{0};
    bool m_Detached = false;
    std::atomic<bool> m_AbortTold{false};
};
