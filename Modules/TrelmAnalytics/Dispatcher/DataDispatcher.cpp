/*
 * Delivers archived event containers over HTTP, one request at a time, and deletes a container's
 * folder once its events were accepted or refused. A step run by the job scheduler moves the work
 * between ready, in flight, waiting, idle and finished; the download callback records the answer
 * and schedules the next step. Containers found in the archive go first, in the order of their
 * identifiers, then those handed over while running. A failed batch keeps its body in memory and
 * its folders on disk, so it can be sent again after a wait. Initialize comes before Start, and
 * Shutdown makes a new Initialize possible.
 */
#include "Modules/TrelmAnalytics/Dispatcher/DataDispatcher.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchConfig.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
    // Divides the creation time out of an identifier: 160000000000012 / 100000 = 1600000000.
    constexpr uint64_t kIdentifierSequenceSpan = 100000;
    // How long Shutdown lets a request run before it aborts it, and the pause before it tries the
    // abort again.
    constexpr double kAbortThresholdSeconds = 2.0;
    // Seconds to wait when the configuration has no retry waits or the chosen entry is 0.
    constexpr uint32_t kDefaultRetryWait = 60;

    uint32_t DispatcherNowSeconds()
    {
        return uint32_t(GetAnalyticsTimeSinceStartup());
    }

    uint64_t DispatcherNowMs()
    {
        return uint64_t(GetAnalyticsTimeSinceStartup() * 1000.0);
    }

    uint64_t DispatcherUnixSeconds()
    {
        return GetAnalyticsWallClockMs() / 1000;
    }

    // The hexadecimal number after the name's ".", 0 without one.
    uint32_t SessionHashOf(const core::string& name)
    {
        const char* dot = std::strchr(name.c_str(), '.');
        return dot != nullptr ? uint32_t(std::strtoul(dot + 1, nullptr, 16)) : 0;
    }

    // Looks at the outer braces and does not parse: "{}" passes, a lone "{" or an object followed
    // by a space does not.
    bool IsEventObject(const core::string& item)
    {
        return !item.empty() && item.c_str()[0] == '{' && item.c_str()[item.size() - 1] == '}';
    }

    // A minimum of 0 means "no value yet", so a value of 0 never replaces a real minimum: 5, 3, 0
    // leave the minimum at 3 and the maximum at 5.
    void UpdateMinMax(uint64_t value, uint64_t& minimum, uint64_t& maximum)
    {
        maximum = std::max(maximum, value);
        if (minimum == 0 || (value != 0 && value < minimum))
            minimum = value;
    }

    void UpdateMinMax32(uint32_t value, uint32_t& minimum, uint32_t& maximum)
    {
        uint64_t low = minimum, high = maximum;
        UpdateMinMax(value, low, high);
        minimum = uint32_t(low);
        maximum = uint32_t(high);
    }

    // For the response maps the caller holds m_ResponseLock, since a download may add a code at
    // the same time.
    void WriteCodeMap(JSONWrite& writer, const char* name, const std::map<uint32_t, uint32_t>& map)
    {
        writer.BeginNode(name);
        for (const auto& [code, value] : map)
        {
            int32_t number = int32_t(value);
            writer.Transfer(number, Format("%u", code).c_str());
        }
        writer.EndNode();
    }

    void WriteInt(JSONWrite& writer, const char* name, uint32_t value)
    {
        int32_t number = int32_t(value);
        writer.Transfer(number, name);
    }

    void WriteUInt64(JSONWrite& writer, const char* name, uint64_t value)
    {
        writer.Transfer(value, name);
    }
}

// The status has to return to 0 here, because FillBatch loops for as long as it is 0.
void DataDispatcher::Request::Clear()
{
    status.store(0, std::memory_order_release);
    kind = 0;
    url.assign("", 0);
    body.assign("", 0);
    lastContainer.assign("", 0);
    sendCount = 0;
    eventCount = 0;
    badEvents = 0;
    sessionHash = 0;
    groupHeader.assign("", 0);
}

DataDispatcher::DataDispatcher()
    : m_ArchiveFolder(kMemCloudService)
    , m_WritingName(kMemCloudService)
    , m_Sink(this)
{
}

// Shutdown comes first: it waits until the last step is over, so no step uses the client when it
// is released.
DataDispatcher::~DataDispatcher()
{
    Shutdown();
    m_Client.Release();
}

// Accepted just in the shut down state; otherwise it returns false and changes nothing. The buffer
// and the scheduler are kept as pointers, so both must outlive the dispatcher's steps.
bool DataDispatcher::Initialize(const char* archiveFolder, char* buffer, size_t bufferSize, CloudJobScheduler* scheduler)
{
    if (GetRunState() != kShutDown)
        return false;
    m_ScanState = 0;
    m_Step.store(kReady, std::memory_order_release);
    m_Request.Clear();
    m_FillExpired = m_FillUnreadable = 0;
    m_LastSeenSession = m_LastDeliveredSession = 0;
    m_Stats = Statistics();
    m_LastResponse = 0;
    m_Notified = false;
    m_PendingExpiredDropped = 0;
    m_RetryIndex = 0;
    m_Wait.store(0, std::memory_order_release);
    m_ContinuousCounter = 0;
    m_Current = nullptr;
    m_PastList.clear();
    m_Cursor = 0;
    m_RecentList.clear();
    m_DoneList.clear();
    m_WritingName.assign("", 0);
    m_ArchiveFolder.assign(archiveFolder);
    m_Buffer = buffer;
    m_BufferSize = bufferSize;
    m_Scheduler = scheduler;
    m_Own.Clear();
    m_Own.SetArchiveFolder(archiveFolder);
    m_Client.SetDownloader(&m_Sink);
    // A redirect would be followed without the body: its 200 would drop events never delivered.
    m_Client.SetRedirectLimit(0);
    // Published last, so that a thread that sees the dispatcher as stopped, and may start it, also
    // finds the fields above reset.
    m_RunState.store(kStopped, std::memory_order_release);
    return true;
}

// Keeps a pointer to the configuration, which must therefore live as long as steps can run. When
// already running it returns true without taking the new configuration or headers; they are taken
// after a Stop.
bool DataDispatcher::Start(const DispatchConfig& config, const DispatcherHeaderList& headers)
{
    const RunState state = GetRunState();
    if (state == kShutDown)
        return false;
    if (state == kRunning)
        return true;
    m_Config = &config;
    for (const auto& [name, value] : headers)
        m_Client.SetRequestHeader(name.c_str(), value.c_str());
    // Set before the step is scheduled, because the step chooses its path by the run state.
    m_RunState.store(kRunning, std::memory_order_release);
    ScheduleStep();
    return true;
}

// Stop ends the retries, not the delivery: after a success the next batch still goes out, and a
// wait is cut short for one more try. A request that then fails stays in flight with status 2
// until Start or Shutdown schedules a step.
bool DataDispatcher::Stop()
{
    // The exchange succeeds from the running state alone, so a Stop that races with Shutdown
    // cannot bring the dispatcher back to stopped.
    int32_t running = kRunning;
    if (!m_RunState.compare_exchange_strong(running, kStopped))
        return false;
    ScheduleStep();
    return true;
}

// Blocks until the steps reach kFinished. It must not be called on the job worker, which would
// then wait for a step that it has to run itself. A second caller gets false at once, without
// waiting.
bool DataDispatcher::Shutdown()
{
    if (m_RunState.exchange(kShutDown) == kShutDown)
        return false;
    // Without a job no step will ever set kFinished, so the end is made here instead of in Finish.
    if (!ScheduleStep())
    {
        m_Client.Abort();
        m_Step.store(kFinished, std::memory_order_release);
        return true;
    }
    double lastAbort = GetAnalyticsTimeSinceStartup();
    while (GetStep() != kFinished)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double now = GetAnalyticsTimeSinceStartup();
        // The time counts from the start of Shutdown or from the last abort, not from the send. A
        // request begun in the third second of a shutdown can thus be aborted at the next look.
        if (GetStep() == kInFlight && now - lastAbort > kAbortThresholdSeconds)
        {
            m_Client.Abort();
            lastAbort = now;
        }
    }
    return true;
}

bool DataDispatcher::ScheduleStep()
{
    return m_Scheduler != nullptr && m_Scheduler->Schedule(&StepJob, this);
}

void DataDispatcher::StepJob(void* dispatcher)
{
    static_cast<DataDispatcher*>(dispatcher)->RunStep();
}

// One transition of the state machine. A step may come at any time, from Start, Stop, Shutdown,
// the timer or an answer, so each state checks whether there is something to do and otherwise
// stays as it is.
void DataDispatcher::RunStep()
{
    const RunState run = GetRunState();
    switch (GetStep())
    {
        case kReady:
            // The answer can arrive before kInFlight is stored here. It does no harm: it sets the
            // request's status and schedules another step, which the worker runs after this one.
            m_Step.store(PrepareAndSend(0), std::memory_order_release);
            break;
        case kInFlight:
        {
            // Status 1 is a batch that is done, 2 one to be tried again, and 0 means that no
            // answer has come, so the state stays.
            const int32_t status = m_Request.status.load(std::memory_order_acquire);
            if (status == 1)
            {
                OnSuccess();
                // During a shutdown the sending goes on just when the containers found by the scan
                // are used up (scan state 2) and those of this run remain. Otherwise the rest
                // stays in the archive for a later start.
                m_Step.store(run != kShutDown || m_ScanState == 2 ? PrepareAndSend(0) : int32_t(kIdle), std::memory_order_release);
            }
            else if (status == 2)
            {
                if (run == kShutDown)
                    m_Step.store(kIdle, std::memory_order_release);
                else if (run == kRunning)
                {
                    ScheduleRetry();
                    m_Step.store(kWaiting, std::memory_order_release);
                }
            }
            break;
        }
        case kWaiting:
            // The wait reaches 0 through CheckRetryTimer. In a shutdown there is one immediate
            // try, again in scan state 2 alone, and a failure of that one leads to kIdle.
            if (run == kShutDown)
                m_Step.store(m_ScanState == 2 ? Retry() : int32_t(kIdle), std::memory_order_release);
            else if (run != kRunning || GetWait() == 0)
                m_Step.store(Retry(), std::memory_order_release);
            break;
        default:
            break;
    }
    // The run state is read again, since Shutdown may have been called while the step ran.
    if (GetRunState() == kShutDown && (GetStep() == kReady || GetStep() == kIdle))
        Finish();
}

// Tells the listener once, and not at all when no scan was ever made. If the listener answers that
// more is coming, a ready dispatcher stays open; the next step that ends here finds m_Notified set
// and finishes.
void DataDispatcher::Finish()
{
    if (m_ScanState != 0 && m_Listener != nullptr && !m_Notified)
    {
        m_Notified = true;
        const bool more = m_Listener->OnDispatcherStopped();
        // The step is read after the call, because the listener may have handed over a container
        // and so put a request in flight.
        if (GetStep() != kIdle && more)
            return;
    }
    m_Notified = true;
    m_Client.Abort();
    // Must stay the last access: from here on Shutdown can return and the object can be destroyed.
    m_Step.store(kFinished, std::memory_order_release);
}

// Builds the next batch and returns the state to go to: kReady when there is nothing to send,
// kWaiting when a pause is due, else kInFlight. The argument is the number of containers Retry has
// just dropped as expired, so that they are counted with those FillBatch finds.
int32_t DataDispatcher::PrepareAndSend(uint32_t expired)
{
    if (m_Config == nullptr)
        return kReady;
    core::string header(kMemTempAlloc);
    core::string events(kMemTempAlloc);
    events.reserve(512);
    m_FillExpired = expired;
    m_FillUnreadable = 0;
    // A limit of 0 would stop FillBatch before its first event, so 0 counts as 1. For the
    // kilobytes below, 0 means no limit.
    const uint32_t countLimit = m_Config->eventsPerRequest != 0 ? m_Config->eventsPerRequest : 1;
    FillBatch(countLimit, uint64_t(m_Config->kilobytesPerRequest) * 1024, events, header);
    m_PendingExpiredDropped += m_FillExpired;
    m_Stats.expiredContainers += m_FillExpired;
    m_Stats.badContainers += m_FillUnreadable;
    // The run of back-to-back requests ends here. Expired containers stay in
    // m_PendingExpiredDropped and are reported with the next request that is built.
    if (m_Request.eventCount == 0)
    {
        m_ContinuousCounter = 0;
        m_Stats.badEvents += m_Request.badEvents;
        return kReady;
    }
    core::string& body = m_Request.body;
    if (m_Request.kind == 3)
        body = events;
    else if (m_Request.kind == 1)
    {
        body.append("{");
        if (!header.empty())
        {
            body.append("\"");
            body.append(m_Config->headerKey);
            body.append("\":");
            body.append(header);
        }
        if (!events.empty())
        {
            if (!header.empty())
                body.append(",");
            body.append("\"");
            body.append(m_Config->eventsKey);
            body.append("\":");
            body.append(events);
        }
        body.append("}");
    }
    else
    {
        // For a session header {"s":1} the first line is {"<commonKey>":{"s":1}}, followed by one
        // line per event.
        if (!header.empty())
        {
            body.append("{\"");
            body.append(m_Config->commonKey);
            body.append("\":");
            body.append(header);
            body.append("}\n");
        }
        body.append(events);
    }
    m_Stats.events += m_Request.eventCount;
    m_Stats.badEvents += m_Request.badEvents;
    ++m_ContinuousCounter;
    SetRequestHeaders();
    // Cleared after SetRequestHeaders has put the number into the request; a resend keeps that
    // header.
    m_PendingExpiredDropped = 0;
    // With a limit of 3, the fourth request in a row is held back and counts as the first of a new
    // run. It is already built, so after the pause Retry just sends it. A shutdown does not pause.
    if (GetRunState() != kShutDown && m_Config->continuousRequestLimit != 0 && m_Config->continuousPauseSeconds != 0 &&
        m_ContinuousCounter > m_Config->continuousRequestLimit)
    {
        ++m_Stats.continuousLimitReached;
        m_ContinuousCounter = 1;
        // The start goes before the wait, because CheckRetryTimer reads the wait first; in the
        // other order it could measure a new wait from an old start.
        m_WaitStart.store(DispatcherNowSeconds(), std::memory_order_release);
        m_Wait.store(m_Config->continuousPauseSeconds, std::memory_order_release);
        return kWaiting;
    }
    Send();
    return kInFlight;
}

// Collects events from one container after another until a stop reason is stored as the request's
// status: 3 event count reached, 4 a single-event body filled, 5 bytes used up, 6 no container
// left, 7 another session, 8 another group header, 9 the next event does not fit. m_Current
// survives the call, so the next batch goes on where this one ended.
void DataDispatcher::FillBatch(uint32_t countLimit, uint64_t byteLimit, core::string& events, core::string& header)
{
    m_Request.Clear();
    uint64_t total = 0;
    while (m_Request.status.load(std::memory_order_relaxed) == 0)
    {
        if (m_Current == nullptr)
            m_Current = NextContainer();
        int32_t stop = 0;
        uint64_t budget = 0;
        if (countLimit == 0)
            stop = 3;
        else if (m_Request.kind == 3)
            stop = 4;
        else if (byteLimit != 0 && total >= byteLimit)
            stop = 5;
        else if (m_Current == nullptr)
            stop = 6;
        // Stop 5 has caught a used-up limit by now, so a budget of 0 further down always means "no
        // byte limit".
        if (byteLimit != 0 && total < byteLimit)
            budget = byteLimit - total;
        DataContainer* container = m_Current;
        uint32_t hash = 0;
        if (stop == 0)
        {
            hash = SessionHashOf(container->GetName());
            if (hash != m_LastSeenSession)
            {
                m_LastSeenSession = hash;
                ++m_Stats.sessions;
            }
            if (m_Request.eventCount > 0)
            {
                // A request has one session header, one URL and one body kind, so containers that
                // differ cannot share it. The container stays current and opens the next batch.
                if (hash != m_Request.sessionHash)
                    stop = 7;
                else if (!(container->GetGroupHeader() == m_Request.groupHeader))
                    stop = 8;
            }
        }
        if (stop != 0)
        {
            m_Request.status.store(stop, std::memory_order_relaxed);
            break;
        }
        if (m_Request.eventCount == 0)
        {
            m_Request.sessionHash = hash;
            m_Request.groupHeader = container->GetGroupHeader();
        }
        if (header.empty())
            header = container->GetSessionHeader();
        ReadGroupHeader(container->GetGroupHeader());

        const uint64_t start = container->GetDispatchedPosition();
        // Relies on the position never being above the item count; otherwise the unsigned
        // subtraction would wrap.
        const uint64_t left = container->GetItemCount() - start;
        const uint64_t n = std::min<uint64_t>(countLimit, left);
        uint32_t taken = 0, skipped = 0;
        uint64_t bytes = 0;
        if (m_Request.kind == 3)
        {
            // Such a body is one event as it stands, without the brace test or the byte limit.
            if (n > 0)
            {
                events.append(container->GetItem(size_t(start)));
                bytes = container->GetItem(size_t(start)).size();
                taken = 1;
            }
        }
        else
        {
            const bool hadEvents = m_Request.eventCount > 0;
            for (uint64_t i = 0; i < n; ++i)
            {
                const core::string& item = container->GetItem(size_t(start + i));
                if (!IsEventObject(item))
                {
                    // A skipped event moves the position but does not use up the count limit. With
                    // a limit of 5 and 2 bad events among the first 5, the position is 5 and the
                    // next round may take 2 more from the same container.
                    ++skipped;
                    continue;
                }
                // The first event of a batch is taken whatever its size; if it had to fit, one
                // event above the limit would block the archive for good. A later one must stay
                // below the budget: with 100 left and 60 used, an event of 40 bytes is put off.
                const bool following = hadEvents || taken > 0;
                if (following && budget != 0 && bytes + item.size() >= budget)
                    break;
                if (m_Request.kind == 1 && following)
                {
                    events.append(",");
                    ++bytes;
                }
                events.append(item);
                bytes += item.size();
                if (m_Request.kind != 1)
                {
                    events.append("\n");
                    ++bytes;
                }
                ++taken;
            }
        }
        m_Request.eventCount += taken;
        m_Request.badEvents += skipped;
        m_Request.lastContainer = container->GetName();
        const uint64_t position = start + taken + skipped;
        if (position < container->GetItemCount())
        {
            container->SetInUse(true);
            // Retry looks at this mark to tell a container that was begun from one that was just
            // loaded.
            container->SetHeldByDispatcher(true);
            container->SetDispatchedPosition(position);
            // Nothing was taken and the container has events left, so another round would find the
            // same state and never end.
            if (taken + skipped == 0)
            {
                m_Request.status.store(9, std::memory_order_relaxed);
                break;
            }
        }
        else
        {
            // The name is copied before Clear empties it. The folder stays on disk until the
            // request is done, so a crash or a failed send loses nothing.
            m_DoneList.push_back(container->GetName());
            container->Clear();
            m_Current = nullptr;
            AdvanceCursor();
        }
        countLimit -= std::min(countLimit, taken);
        total += bytes;
    }
    // ReadGroupHeader has set the URL if a group header names one; the configured URL fills in by
    // body kind.
    if (m_Request.url.empty())
        m_Request.url = m_Request.kind == 1 ? m_Config->objectBodyUrl : m_Config->lineBodyUrl;
}

// Starts from the configured kind and lets the header override it. "3|" plus a URL sets both; a
// header with "7" before the bar keeps the configured kind, as does one without a number; nothing
// after the bar leaves the URL unset.
void DataDispatcher::ReadGroupHeader(const core::string& header)
{
    m_Request.kind = m_Config->bodyKind;
    if (header.empty())
        return;
    const char* text = header.c_str();
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end != text && number >= 0 && number <= 3)
        m_Request.kind = uint32_t(number);
    const char* bar = std::strchr(text, '|');
    if (bar != nullptr && bar[1] != 0)
        m_Request.url.assign(bar + 1);
}

// Sets what stays the same for every try of a batch. The block id is the hash of the body as 32
// hex digits, so a resend carries the same id and just its retry count differs.
void DataDispatcher::SetRequestHeaders()
{
    m_Client.SetUrl(m_Request.url.c_str());
    m_Client.SetRequestHeader("Accept", "*/*");
    m_Client.SetRequestHeader("Content-Type", "application/json");
    m_Client.SetRequestHeader("event_count", Format("%u", m_Request.eventCount).c_str());
    m_Client.SetUploadData(m_Request.body.c_str(), m_Request.body.size());
    uint64_t halves[2] = {0, 0};
    SpookyHash::Hash128(m_Request.body.c_str(), m_Request.body.size(), &halves[0], &halves[1]);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(halves);
    core::string id(kMemTempAlloc);
    for (size_t i = 0; i < sizeof(halves); ++i)
        id.append(Format("%02x", bytes[i]));
    m_Client.SetRequestHeader("data_block_id", id.c_str());
    m_Client.SetRequestHeader("expired_session_dropped", Format("%u", m_PendingExpiredDropped).c_str());
}

// Used for the first try and for each repeat; data_retry_count is 1 on the first.
void DataDispatcher::Send()
{
    ++m_Request.sendCount;
    m_Client.SetRequestHeader("data_retry_count", Format("%u", m_Request.sendCount).c_str());
    m_Client.SetRequestHeader("continuous_request", Format("%u", m_ContinuousCounter).c_str());
    m_Client.SetRequestHeader("request_ts", Format("%llu", static_cast<unsigned long long>(GetAnalyticsWallClockMs())).c_str());
    // Taken before Post, since the answer measures its time from here.
    m_SendStartMs = DispatcherNowMs();
    m_Stats.maxContinuousRequest = std::max(m_Stats.maxContinuousRequest, m_ContinuousCounter);
    if (m_Listener != nullptr)
        m_Listener->OnRequestSending(m_Request.body, m_Request.url, m_Request.sendCount);
    // Has to come before Post: a quick answer could otherwise be overwritten with 0, and the step
    // would wait for it forever.
    m_Request.status.store(0, std::memory_order_release);
    m_Sink.Reset();
    // A request that cannot start gets no answer: it is retried as one without a response.
    if (m_Client.Post())
    {
        // Post returns a non-zero result when the request did not start.
        m_Request.status.store(2, std::memory_order_release);
        ScheduleStep();
    }
}

// Leaves the containers alone and hands just a status to the next step. An aborted 200 and codes
// such as 302 or 500 are tried again; a 404 is final, even when aborted.
void DataDispatcher::OnDownloadFinished(RestDownloader& downloader)
{
    const bool aborted = downloader.IsAborted();
    const uint32_t code = m_Client.GetResponseCode();
    const uint64_t now = DispatcherNowMs();
    const uint32_t elapsed = uint32_t(now > m_SendStartMs ? now - m_SendStartMs : 0);
    {
        // WriteStats may read the maps from another thread.
        std::lock_guard hold(m_ResponseLock);
        m_LastResponse = code;
        ++m_Responses[code];
        uint32_t& maximum = m_MaxResponseMs[code];
        maximum = std::max(maximum, elapsed);
        uint32_t& minimum = m_MinResponseMs[code];
        if (elapsed != 0 && (minimum == 0 || elapsed < minimum))
            minimum = elapsed;
    }
    // Only an accepted batch (2xx) or a refused one (4xx) is done; a 3xx took no events.
    const bool done = ((code >= 200 && code <= 299) && !aborted) || (code >= 400 && code <= 499);
    // The listener first: a step that sees the status may finish the dispatcher, and whoever
    // waits for that may destroy the listener.
    if (m_Listener != nullptr)
        m_Listener->OnResponseReceived(m_Request.body, m_Request.url, m_Request.sendCount, code);
    m_Request.status.store(done ? 1 : 2, std::memory_order_release);
    ScheduleStep();
}

// A batch refused with a 4xx also ends here, so the dispatched figures include it.
void DataDispatcher::OnSuccess()
{
    m_Stats.dispatchedEvents += m_Request.eventCount;
    m_Stats.droppedBadEvents += m_Request.badEvents;
    UpdateMinMax32(m_Request.eventCount, m_Stats.minDispatchedEvents, m_Stats.maxDispatchedEvents);
    m_Stats.dispatchedBytes += m_Request.body.size();
    UpdateMinMax(m_Request.body.size(), m_Stats.minDispatchedBytes, m_Stats.maxDispatchedBytes);
    // Counted before DropDone empties the list.
    m_Stats.dispatchedContainers += uint32_t(m_DoneList.size());
    if (m_Request.sessionHash != m_LastDeliveredSession)
    {
        m_LastDeliveredSession = m_Request.sessionHash;
        ++m_Stats.dispatchedSessions;
    }
    m_Stats.maxRetries = std::max(m_Stats.maxRetries, m_Request.sendCount);
    // A container delivered in part keeps its folder. The position goes to disk just now, after
    // the answer, so a later start neither repeats these events nor skips any that were not
    // delivered.
    if (m_Current != nullptr && m_Current->GetDispatchedPosition() != 0)
        m_Current->WriteDispatchedPosition(m_Current->GetDispatchedPosition());
    DropDone();
    m_Wait.store(0, std::memory_order_release);
    m_RetryIndex = 0;
    m_Request.status.store(0, std::memory_order_release);
}

// m_Own lends its archive folder here; both calls are const, so a container loaded in it is not
// touched.
void DataDispatcher::DropDone()
{
    for (const core::string& name : m_DoneList)
    {
        // Marked before it is deleted: if the delete fails or is cut short, NextContainer sees the
        // mark and does not send the events again.
        m_Own.MarkDone(name.c_str());
        m_Own.Delete(name.c_str());
    }
    m_DoneList.clear();
}

// Goes through the configured waits and stays at the last: with 10, 60 and 300 the waits are 10,
// 60, 300, 300 seconds. A success or ResetRetryBackoff starts over.
void DataDispatcher::ScheduleRetry()
{
    uint32_t wait = kDefaultRetryWait;
    if (m_Config != nullptr && !m_Config->retryWaits.empty())
    {
        const dynamic_array<int32_t>& waits = m_Config->retryWaits;
        const size_t index = std::min<size_t>(m_RetryIndex, waits.size() - 1);
        if (waits[index] != 0)
            wait = uint32_t(waits[index]);
        if (index + 1 < waits.size())
            m_RetryIndex = uint32_t(index + 1);
    }
    m_WaitStart.store(DispatcherNowSeconds(), std::memory_order_release);
    m_Wait.store(wait, std::memory_order_release);
}

// Does nothing until the time is up, so it can be called often. A wait of 60 begun at second 100
// ends at 160.
void DataDispatcher::CheckRetryTimer()
{
    const uint32_t wait = GetWait();
    if (wait == 0 || GetRunState() != kRunning)
        return;
    // The difference is taken unsigned and compared signed, so a start set a moment after the
    // clock was read gives a small negative number, not a huge one.
    if (int32_t(DispatcherNowSeconds() - m_WaitStart.load(std::memory_order_acquire)) < int32_t(wait))
        return;
    uint32_t expected = wait;
    // Of several callers one wins and schedules the step, and a wait that was changed in the
    // meantime is not cleared.
    if (m_Wait.compare_exchange_strong(expected, 0))
        ScheduleStep();
}

// Also shortens a wait that is running: one of 300 seconds becomes the first configured wait,
// counted from now.
void DataDispatcher::ResetRetryBackoff()
{
    m_RetryIndex = 0;
    if (GetWait() != 0 && m_Config != nullptr && !m_Config->retryWaits.empty())
    {
        m_WaitStart.store(DispatcherNowSeconds(), std::memory_order_release);
        m_Wait.store(uint32_t(std::max(m_Config->retryWaits[0], 0)), std::memory_order_release);
    }
}

// A creation time of 0 (a name without a number) or in the future never expires; the latter test
// also keeps the subtraction from wrapping. With a limit of 86400, a container of 1600000000
// expires at 1600086400 exactly.
bool DataDispatcher::IsExpired(uint32_t creationTime) const
{
    const uint64_t now = DispatcherUnixSeconds();
    return creationTime != 0 && creationTime <= now && m_Config != nullptr && m_Config->expirySeconds != 0 &&
           now - creationTime >= m_Config->expirySeconds;
}

// Sends the same body again unless the batch has become too old. Its age is that of the last
// container in it; containers are taken in order of creation, so the others are at least as old.
int32_t DataDispatcher::Retry()
{
    const uint32_t creationTime = uint32_t(DataContainer::ParseIdentifier(m_Request.lastContainer.c_str()) / kIdentifierSequenceSpan);
    if (IsExpired(creationTime))
    {
        // The cursor still stands on this container, so NextContainer meets its name again, finds
        // it expired and deletes the folder. A container that was loaded but not begun is not held
        // and stays for the next batch.
        if (m_Current != nullptr && m_Current->IsHeldByDispatcher())
        {
            m_Current->Clear();
            m_Current = nullptr;
        }
        // Read before DropDone empties the list.
        const uint32_t dropped = uint32_t(m_DoneList.size());
        DropDone();
        return PrepareAndSend(dropped);
    }
    Send();
    return kInFlight;
}

// Returns the name at the front without removing it; the same name comes back until AdvanceCursor
// is called. Scan state 0 means the archive was not read yet, 1 that the names found there are
// being used up, 2 that names come from the recent list.
core::string DataDispatcher::NextArchivedName()
{
    if (m_ScanState == 0)
    {
        m_ScanState = 1;
        PathSet contents;
        GetDirectoryContents(m_ArchiveFolder.c_str(), contents, kDirectoryContentsFullPath, nullptr);
        std::vector<std::pair<uint64_t, core::string>> named;
        for (const core::string& path : contents)
        {
            if (!IsDirectoryCreated(path.c_str()))
                continue;
            core::string name = GetLastPathNameComponent(std::string_view(path.c_str(), path.size()));
            named.emplace_back(DataContainer::ParseIdentifier(name.c_str()), std::move(name));
        }
        // Sorted by number and not as text, so a shorter number comes first. The sort also puts
        // equal numbers side by side, as std::unique needs, and the first of them is kept.
        std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        named.erase(std::unique(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), named.end());
        m_PastList.clear();
        for (auto& [number, name] : named)
            m_PastList.push_back(std::move(name));
        m_Stats.foundPastContainers = uint32_t(m_PastList.size());
        m_Cursor = 0;
    }
    if (m_ScanState == 1)
    {
        // AdvanceCursor empties the list at its end and sets the cursor to 0, so the change to the
        // recent list happens here on the next call.
        if (m_Cursor >= m_PastList.size())
            m_ScanState = 2;
        else if (!m_WritingName.empty() && m_PastList[m_Cursor] == m_WritingName)
        {
            // The scan also found the folder that is being written now. It and all names after it
            // are not older than this run's writing and arrive through OnContainerFinished, so the
            // past list ends here.
            m_PastList.clear();
            m_Cursor = 0;
            m_ScanState = 2;
        }
        else
            return m_PastList[m_Cursor];
    }
    return m_RecentList.empty() ? core::string() : m_RecentList.front();
}

void DataDispatcher::AdvanceCursor()
{
    ++m_Stats.containers;
    if (m_ScanState < 2)
    {
        if (++m_Cursor >= m_PastList.size())
        {
            m_PastList.clear();
            m_Cursor = 0;
        }
    }
    else if (!m_RecentList.empty())
        m_RecentList.erase(m_RecentList.begin());
}

// Skips and deletes what cannot be sent until a container loads. The result is m_Own, which the
// next call overwrites, so FillBatch calls this just when it has no current container.
DataContainer* DataDispatcher::NextContainer()
{
    for (;;)
    {
        const core::string name = NextArchivedName();
        if (name.empty())
            return nullptr;
        m_Own.Clear();
        const uint32_t creationTime = uint32_t(DataContainer::ParseIdentifier(name.c_str()) / kIdentifierSequenceSpan);
        // Judged by the name alone, so an expired container is dropped without reading its files.
        if (IsExpired(creationTime))
            ++m_FillExpired;
        else if (m_Own.IsMarkedDone(name.c_str()))
            ++m_Stats.droppedContainers;
        else if (!m_Own.Load(name.c_str(), m_Buffer, m_BufferSize))
            ++m_FillUnreadable;
        else
            return &m_Own;
        m_Own.MarkDone(name.c_str());
        m_Own.Delete(name.c_str());
        m_Own.Clear();
        AdvanceCursor();
    }
}

// Reads the name, so the container must have been named by a save before this call.
void DataDispatcher::OnContainerStarted(DataContainer& container)
{
    m_WritingName = container.GetName();
}

// With nothing queued and no request open, the container is sent straight from memory. It then
// becomes m_Current, is cleared when used up, and must stay alive until then. In all other cases
// just the name is kept and the events are loaded from the archive later, so they must be saved by
// now. It changes the step without a lock and therefore belongs on the job worker.
void DataDispatcher::OnContainerFinished(DataContainer& container)
{
    if (m_Listener != nullptr)
        m_Listener->OnContainerReady(container.GetSessionHeader(), container.GetItems(), container.GetItemFlagList());
    m_WritingName.assign("", 0);
    ++m_Stats.receivedRecentContainers;
    m_RecentList.push_back(container.GetName());
    // A size of 1 means that no older container is waiting, so the order of delivery is kept.
    if (m_ScanState == 2 && GetStep() == kReady && m_RecentList.size() == 1)
    {
        m_Current = &container;
        m_Step.store(PrepareAndSend(0), std::memory_order_release);
    }
}

void DataDispatcher::WriteStats(JSONWrite& writer)
{
    WriteInt(writer, "found_past_containers", m_Stats.foundPastContainers);
    WriteInt(writer, "received_recent_containers", m_Stats.receivedRecentContainers);
    WriteUInt64(writer, "dispatched_bytes", m_Stats.dispatchedBytes);
    WriteUInt64(writer, "min_dispatched_bytes", m_Stats.minDispatchedBytes);
    WriteUInt64(writer, "max_dispatched_bytes", m_Stats.maxDispatchedBytes);
    WriteInt(writer, "dispatched_events", m_Stats.dispatchedEvents);
    WriteInt(writer, "min_dispatched_events", m_Stats.minDispatchedEvents);
    WriteInt(writer, "max_dispatched_events", m_Stats.maxDispatchedEvents);
    WriteInt(writer, "dispatched_containers", m_Stats.dispatchedContainers);
    WriteInt(writer, "dispatched_sessions", m_Stats.dispatchedSessions);
    WriteInt(writer, "max_retries", m_Stats.maxRetries);
    WriteInt(writer, "sessions", m_Stats.sessions);
    WriteInt(writer, "containers", m_Stats.containers);
    WriteInt(writer, "events", m_Stats.events);
    WriteInt(writer, "bad_containers", m_Stats.badContainers);
    WriteInt(writer, "expired_containers", m_Stats.expiredContainers);
    WriteInt(writer, "bad_events", m_Stats.badEvents);
    WriteInt(writer, "dropped_bad_events", m_Stats.droppedBadEvents);
    WriteInt(writer, "dropped_containers", m_Stats.droppedContainers);
    WriteInt(writer, "max_continuous_request", m_Stats.maxContinuousRequest);
    WriteInt(writer, "continuous_limit_reached", m_Stats.continuousLimitReached);
    // Taken just for the response figures, which OnDownloadFinished writes under the same lock.
    std::lock_guard hold(m_ResponseLock);
    WriteCodeMap(writer, "response", m_Responses);
    WriteCodeMap(writer, "min_response_in_ms", m_MinResponseMs);
    WriteCodeMap(writer, "max_response_in_ms", m_MaxResponseMs);
    WriteInt(writer, "last_response", m_LastResponse);
}
