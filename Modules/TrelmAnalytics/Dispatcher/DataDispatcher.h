#pragma once
// Delivers the archived events: containers from the archive of earlier runs (oldest first by
// their names' leading number) and from this run's producer are grouped into request bodies
// within the dispatch limits, POSTed through the REST client, classified by the response
// (200-299 and 400-499 end a batch; everything else, 300-399 included, is retried after the
// configured waits), throttled after runs of back-to-back requests, and dropped once older than
// the expiry. Requests follow no redirects.
// Steps, fills and retries run as jobs on the cloud job worker; responses arrive on the web
// request's completion thread; Start, Stop, CheckRetryTimer and ResetRetryBackoff come from the
// core's thread. The fields those threads share are atomics.
#include "Modules/TrelmAnalytics/Dispatcher/DataContainer.h"
#include "Modules/TrelmAnalytics/Dispatcher/DataProducer.h"
#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestRestClient.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class CloudJobScheduler;
class JSONWrite;
struct DispatchConfig;

class IDataDispatcherListener
{
public:
    // The dispatcher is ending: true when the listener queued more data to send first.
    virtual bool OnDispatcherStopped() = 0;
    virtual void OnRequestSending(const core::string& body, const core::string& url, uint32_t sendCount) = 0;
    virtual void OnResponseReceived(const core::string& body, const core::string& url, uint32_t sendCount, uint32_t code) = 0;
    virtual void OnContainerReady(const core::string& sessionHeader, const std::vector<core::string>& events, const dynamic_array<uint32_t>& flags) = 0;

protected:
    virtual ~IDataDispatcherListener() = default;
};

using DispatcherHeaderList = std::vector<std::pair<core::string, core::string>>;

class DataDispatcher : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum RunState : int32_t
    {
        kShutDown = 0,
        kRunning = 1,
        kStopped = 3,
    };
    enum Step : int32_t
    {
        kReady = 0,
        kInFlight = 1,
        kWaiting = 2,
        kIdle = 3,
        kFinished = 4,
    };

    DataDispatcher();
    ~DataDispatcher() override;

    // From run state 0: state and statistics reset (the response maps kept), the archive and
    // buffer taken, run state 3.
    bool Initialize(const char* archiveFolder, char* buffer, size_t bufferSize, CloudJobScheduler* scheduler);
    // From 3: the configuration (kept by the caller) and the common headers taken, run state 1,
    // a step scheduled. True in state 1 (nothing changes), false in state 0.
    bool Start(const DispatchConfig& config, const DispatcherHeaderList& headers);
    // 1 -> 3 with a step: a failed batch then stays in hand, neither retried nor dropped.
    bool Stop();
    // Ends the dispatcher and waits for it, aborting a stalled request every 2 seconds.
    bool Shutdown();
    // The core's update: a wait that has elapsed schedules a step.
    void CheckRetryTimer();
    // A new session: the waits start again from the first.
    void ResetRetryBackoff();
    void WriteStats(JSONWrite& writer);

    void SetListener(IDataDispatcherListener* listener) { m_Listener = listener; }
    RunState GetRunState() const { return RunState(m_RunState.load(std::memory_order_acquire)); }
    Step GetStep() const { return Step(m_Step.load(std::memory_order_acquire)); }
    // Seconds of the wait before the next try; 0 when not waiting.
    uint32_t GetWait() const { return m_Wait.load(std::memory_order_acquire); }

    // The producer's hand-off (on the worker).
    void OnContainerStarted(DataContainer& container) override;
    void OnContainerFinished(DataContainer& container) override;
    // The response (on the completion thread).
    void OnDownloadFinished(RestDownloader& downloader) override;

private:
    // The fill's end: 0 going on; 3-9 why it stopped; after a response 1 done, 2 retry.
    struct Request
    {
        std::atomic<int32_t> status{0};
        uint32_t kind = 1;
        core::string url;
        core::string body;
        core::string lastContainer;
        uint32_t sendCount = 0;
        uint32_t eventCount = 0;
        uint32_t badEvents = 0;
        uint32_t sessionHash = 0;
        core::string groupHeader;

        void Clear();
    };
    struct Statistics
    {
        uint32_t sessions = 0, foundPastContainers = 0, receivedRecentContainers = 0, containers = 0, events = 0;
        uint32_t badContainers = 0, badEvents = 0, expiredContainers = 0, maxRetries = 0;
        uint32_t dispatchedSessions = 0, dispatchedContainers = 0, dispatchedEvents = 0;
        uint32_t minDispatchedEvents = 0, maxDispatchedEvents = 0;
        uint64_t dispatchedBytes = 0, minDispatchedBytes = 0, maxDispatchedBytes = 0;
        uint32_t droppedBadEvents = 0, droppedContainers = 0, maxContinuousRequest = 0, continuousLimitReached = 0;
    };

    static void StepJob(void* dispatcher);
    bool ScheduleStep();
    void RunStep();
    int32_t PrepareAndSend(uint32_t expired);
    void FillBatch(uint32_t countLimit, uint64_t byteLimit, core::string& events, core::string& header);
    void ReadGroupHeader(const core::string& header);
    void SetRequestHeaders();
    void Send();
    void OnSuccess();
    void ScheduleRetry();
    int32_t Retry();
    bool IsExpired(uint32_t creationTime) const;
    void DropDone();
    core::string NextArchivedName();
    void AdvanceCursor();
    DataContainer* NextContainer();
    void Finish();

    const DispatchConfig* m_Config = nullptr;
    IDataDispatcherListener* m_Listener = nullptr;
    core::string m_ArchiveFolder;
    core::string m_WritingName;
    CloudJobScheduler* m_Scheduler = nullptr;
    std::atomic<int32_t> m_RunState{kShutDown};
    int32_t m_ScanState = 0; // 0 archive not read, 1 reading the past list, 2 recent containers
    std::atomic<int32_t> m_Step{kReady};
    Request m_Request;
    char* m_Buffer = nullptr;
    size_t m_BufferSize = 0;
    uint32_t m_FillExpired = 0;
    uint32_t m_FillUnreadable = 0;
    uint32_t m_LastSeenSession = 0;
    Statistics m_Stats;
    uint32_t m_LastResponse = 0;
    uint64_t m_SendStartMs = 0;
    bool m_Notified = false;
    uint32_t m_LastDeliveredSession = 0;
    uint32_t m_PendingExpiredDropped = 0;
    uint32_t m_RetryIndex = 0;
    std::atomic<uint32_t> m_WaitStart{0};
    std::atomic<uint32_t> m_Wait{0};
    uint32_t m_ContinuousCounter = 0;
    WebRequestRestClient m_Client;
    RestDownloader m_Sink;
    DataContainer* m_Current = nullptr;
    DataContainer m_Own;
    std::vector<core::string> m_PastList;
    size_t m_Cursor = 0; // m_PastList.size(): at its end
    std::vector<core::string> m_RecentList;
    std::vector<core::string> m_DoneList;
    // Written on the completion thread, read by WriteStats on the worker.
    std::mutex m_ResponseLock;
    std::map<uint32_t, uint32_t> m_Responses;
    std::map<uint32_t, uint32_t> m_MinResponseMs;
    std::map<uint32_t, uint32_t> m_MaxResponseMs;
};
