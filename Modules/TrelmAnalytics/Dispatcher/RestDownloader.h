#pragma once
// Where a REST response goes. The base takes and drops every byte and reports the end to its
// listener; RestFileDownloader writes the body to a file. The slots run on the web request's
// transport threads, and so does the listener's notice: listeners only record and schedule.
// Reused across requests (Reset between them).
#include <atomic>
#include <cstdint>

class RestDownloader;

class IRestDownloaderListener
{
public:
    // The download ended (IsAborted tells how). On a transport thread.
    virtual void OnDownloadFinished(RestDownloader& downloader) = 0;

protected:
    virtual ~IRestDownloaderListener() = default;
};

class RestDownloader
{
public:
    explicit RestDownloader(IRestDownloaderListener* listener = nullptr) : m_Listener(listener) {}
    RestDownloader(const RestDownloader&) = delete;
    RestDownloader& operator=(const RestDownloader&) = delete;
    virtual ~RestDownloader() = default;

    // Bytes taken: all of them here.
    virtual uint64_t Write(const void* bytes, uint64_t length);
    virtual void OnContentLength(uint64_t length) { (void)length; }
    // done, not aborted; then the listener.
    virtual void OnComplete();
    // done and aborted; then the listener.
    virtual void OnAbort();
    virtual bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    virtual bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }
    virtual void Reset();

    // The response's status as the request ended (0: none), set just before OnComplete.
    void SetStatusCode(uint32_t code) { m_StatusCode.store(code, std::memory_order_release); }
    uint32_t GetStatusCode() const { return m_StatusCode.load(std::memory_order_acquire); }
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

protected:
    // Records the end, then tells the listener (who may destroy this: nothing after).
    void Finish(bool aborted);

private:
    // Written once on a transport thread before the listener runs, read by the owner's jobs.
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Aborted{false};
    std::atomic<uint32_t> m_StatusCode{0};
    IRestDownloaderListener* m_Listener;
};
