#pragma once
// The analytics service's storage and delivery: its folder ("<persistent or cache folder>/Trelm/
// <project>/<type>") with the archive of undelivered events ("ArchivedEvents"), the producer
// that groups events into containers, the dispatcher that uploads them, the configuration
// download, small file reads and writes in the folder, and the statistics. All background work
// runs on one cloud job worker. The core calls it from its own thread; its listener hears back
// on the worker or on a web request's completion thread.
#include "Modules/TrelmAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/TrelmAnalytics/Dispatcher/DataDispatcher.h"
#include "Modules/TrelmAnalytics/Dispatcher/DataProducer.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchConfig.h"
#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class JSONWrite;
class WebFileDownloader;
struct DispatchEventData;

class IDispatcherServiceListener
{
public:
    // On a web request's completion thread.
    virtual void OnConfigDownloaded(const core::string& fileName, const core::string& etag, bool changed, uint32_t responseCode) = 0;
    // On the worker.
    virtual void OnFileRead(const core::string& fileName, const core::string& text, bool success) = 0;
    // The dispatcher ends: true when the listener posted more data to send first.
    virtual bool OnDispatcherStopped() = 0;
    virtual void OnRequestSending(const core::string& body, const core::string& url, uint32_t sendCount) = 0;
    virtual void OnResponseReceived(const core::string& body, const core::string& url, uint32_t sendCount, uint32_t responseCode) = 0;
    virtual void OnContainerReady(const core::string& sessionHeader, const std::vector<core::string>& events, const dynamic_array<uint32_t>& flags) = 0;

protected:
    virtual ~IDispatcherServiceListener() = default;
};

class DispatcherService : public IRestDownloaderListener, public IDataDispatcherListener
{
public:
    // Reset flags of Initialize.
    static constexpr uint32_t kResetArchive = 1u << 0;
    static constexpr uint32_t kResetFolder = 1u << 1;

    DispatcherService();
    ~DispatcherService() override;

    // 0 "UnknownType", 1 "Analytics", 2 "Editor": the folder's last part.
    void SetServiceType(int32_t index);
    void SetListener(IDispatcherServiceListener* listener) { m_Listener = listener; }
    // Makes the folders (emptied as the reset flags say), starts the worker, the producer and the
    // dispatcher. False when initialised already, or when neither platform folder is known (one
    // error then: nothing is written or deleted).
    bool Initialize(const char* projectId, uint32_t resetFlags);
    // Flushes the producer, ends the dispatcher, drains the worker, aborts a configuration download.
    bool Shutdown();
    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire); }

    bool StartProducer(const char* sessionHeader, int32_t eventsPerContainer, int32_t containerTimeoutSeconds);
    void SetSessionHeader(const char* text) { m_Producer.SetSessionHeader(text); }
    bool PauseProducer() { return m_Producer.Pause(); }
    bool StopProducer() { return m_Producer.Stop(); }
    bool FlushProducer();
    // The configuration is copied; the headers go to every upload.
    bool StartDispatcher(const DispatchConfig& config, const DispatcherHeaderList& headers);
    bool StopDispatcher() { return m_Dispatcher.Stop(); }
    void ResetRetryBackoff() { m_Dispatcher.ResetRetryBackoff(); }
    bool PostEvent(DispatchEventData& event) { return m_Producer.PostEvent(event); }
    // Every analytics update: the producer's timer, the dispatcher's retry wait.
    void Update();

    // Downloads into the folder's file of that name (GET without a body, else POST), replacing a
    // download still running; the listener hears OnConfigDownloaded.
    bool DownloadConfig(const char* fileName, const char* url, const DispatcherHeaderList& headers, const char* body);
    // Replaces the folder's file of that name with text: true when all of it was written.
    bool WriteFile(const char* name, const core::string& text);
    // The whole file into text: false (text unchanged) when missing or empty.
    bool ReadFile(const char* name, core::string& text);
    // ReadFile on the worker, then the listener's OnFileRead unless the service ended first.
    bool ReadFileAsync(const char* name);
    void WriteStats(JSONWrite& writer);

    const core::string& GetFolder() const { return m_Folder; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    DataProducer& GetProducer() { return m_Producer; }

    // The configuration download's end (a completion thread).
    void OnDownloadFinished(RestDownloader& downloader) override;

    // The dispatcher's notices, handed to the listener.
    bool OnDispatcherStopped() override;
    void OnRequestSending(const core::string& body, const core::string& url, uint32_t sendCount) override;
    void OnResponseReceived(const core::string& body, const core::string& url, uint32_t sendCount, uint32_t code) override;
    void OnContainerReady(const core::string& sessionHeader, const std::vector<core::string>& events, const dynamic_array<uint32_t>& flags) override;

private:
    struct ReadJob;
    static void ReadFileJob(void* job);
    core::string PathOf(const char* name) const;
    void DestroyConfigDownloader();

    int32_t m_TypeIndex = 0;
    core::string m_ProjectId;
    core::string m_TypeName;
    core::string m_Folder;
    core::string m_ArchiveFolder;
    DispatchConfig m_DispatchConfig;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;
    std::atomic<bool> m_Initialized{false};
    std::atomic<uint32_t> m_ConfigResponse{0};
    uint64_t m_ConfigStartMs = 0;
    std::atomic<uint64_t> m_ConfigTimeMs{0};
    // The configuration download and what its end reports (the completion thread writes them).
    std::recursive_mutex m_ConfigLock;
    WebFileDownloader* m_ConfigDownloader = nullptr;
    core::string m_ConfigETag;
    IDispatcherServiceListener* m_Listener = nullptr;
};
