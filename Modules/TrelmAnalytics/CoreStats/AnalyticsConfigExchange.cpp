// The analytics core's side of the configuration: the cached "config" file read, the request
// to the server, its answer, the "connect" section and the applied configuration; the
// persistent values and the dispatcher's closing statistics.
#include "Modules/TrelmAnalytics/CoreStats/BaseTrelmAnalytics.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigExchange"

namespace TrelmEngine::Analytics
{
    namespace
    {
        // The download and the read that follows it use this same name; OnFileRead ignores reads
        // of other files.
        constexpr const char* kConfigExchangeFile = "config";

        // A dispatcher notice on its way to the main thread; the core is looked up again there.
        struct CoreNotice
        {
            // The first two are queued by the dispatcher's callbacks. The last two are queued by
            // ApplyConfigFile, so that the request and the applying run as jobs of their own after
            // it returns.
            enum Kind
            {
                kFileRead,
                kConfigDownloaded,
                kSendConfigRequest,
                kApplyConfig,
            };
            // An id, not a pointer: a core destroyed before the job runs is then simply not found.
            uint64_t core;
            Kind kind;
            // The file's text for kFileRead, the ETag for kConfigDownloaded. Only the former uses
            // success and only the latter uses code.
            core::string text;
            bool success = false;
            uint32_t code = 0;
        };
    }

    // Runs a notice on the main thread when its core still lives.
    struct CoreNoticeRunner
    {
        static void Queue(uint64_t core, CoreNotice::Kind kind, const core::string& text = core::string(), bool success = false,
                          uint32_t code = 0)
        {
            BackgroundJobQueue* queue = GetBackgroundJobQueue();
            if (queue == nullptr)
            {
                TRELM_ERROR("Analytics: no job queue for the configuration's main-thread work; the notice is dropped.");
                return;
            }
            // Owned by the job from here on; Run deletes it.
            CoreNotice* notice = TRELM_NEW(CoreNotice, kMemCloudService)(CoreNotice{core, kind, text, success, code});
            queue->ScheduleMainThreadJob(&Run, notice);
        }

        static void Run(void* data)
        {
            CoreNotice* notice = static_cast<CoreNotice*>(data);
            if (BaseTrelmAnalytics* live = FindLiveAnalyticsCore(notice->core))
            {
                BaseTrelmAnalytics& core = *live;
                switch (notice->kind)
                {
                    case CoreNotice::kFileRead: core.ApplyConfigFile(notice->text, notice->success); break;
                    case CoreNotice::kConfigDownloaded: core.ConfigDownloaded(notice->text, notice->code); break;
                    case CoreNotice::kSendConfigRequest: core.SendConfigRequest(); break;
                    case CoreNotice::kApplyConfig: core.ApplyConfig(); break;
                }
            }
            // Reached whether or not the core was found, so a notice to a dead core is freed too.
            TRELM_DELETE(notice, kMemCloudService);
        }
    };

    void BaseTrelmAnalytics::OnFileRead(const core::string& fileName, const core::string& text, bool success)
    {
        if (fileName == kConfigExchangeFile)
            CoreNoticeRunner::Queue(m_LiveId, CoreNotice::kFileRead, text, success);
    }

    // The text slot carries the ETag. The callback's own success flag is not passed on:
    // ConfigDownloaded judges by the response code.
    void BaseTrelmAnalytics::OnConfigDownloaded(const core::string&, const core::string& etag, bool, uint32_t responseCode)
    {
        CoreNoticeRunner::Queue(m_LiveId, CoreNotice::kConfigDownloaded, etag, false, responseCode);
    }

    // Runs at least twice in a full exchange. The first read, of the cached file, loads the
    // persistent values and queues the request; the read after the server's answer queues
    // ApplyConfig.
    void BaseTrelmAnalytics::ApplyConfigFile(const core::string& text, bool success)
    {
        if (GetState() == kStopped)
            return;
        m_ConfigStore->ApplyText(text, m_ConfigResponded, success, m_ConfigResponseCode);
        if (!m_ValuesLoaded)
        {
            m_ValuesLoaded = true;
            LoadValues();
        }
        if (!m_ConfigFileRead)
        {
            // Set before the request is queued, so the next read takes the path below.
            m_ConfigFileRead = true;
            CoreNoticeRunner::Queue(m_LiveId, CoreNotice::kSendConfigRequest);
            return;
        }
        m_ConfigReceivedAgain = true;
        // Once a configuration is applied, later files still go through the store above but do not
        // queue ApplyConfig again.
        if (!m_ConfigApplied)
            CoreNoticeRunner::Queue(m_LiveId, CoreNotice::kApplyConfig);
    }

    void BaseTrelmAnalytics::SendConfigRequest()
    {
        // Without initialization on startup the first request is not sent from here; once a body
        // has been stored by an earlier request, calls go through.
        if (!m_InitializeOnStartup && m_LastConfigBody.empty())
            return;
        m_ConfigStore->GetBeforeRequestCallbacks().Invoke();
        // Built after the callbacks have run, so it carries the header as they leave it.
        core::string body = SerializeCommonLine(m_Header, SinceStartUs() - m_StartTimeUs, m_DispatchConfig.commonKey.c_str());
        body += "\n";
        m_LastConfigBody = body;
        // An end point given by the configuration wins over the built-in m_ConfigUrl.
        const core::string& url = m_Config.config_end_point.empty() ? m_ConfigUrl : m_Config.config_end_point;
        DispatcherHeaderList headers;
        headers.emplace_back(core::string("Accept"), core::string("*/*"));
        headers.emplace_back(core::string("Content-Type"), core::string("application/json"));
        // Forgets the previous answer before asking again; -1 stands for no response code yet and
        // differs from the 0 of a failed download.
        m_ConfigResponded = false;
        m_ConfigResponseCode = -1;
        m_Dispatcher.DownloadConfig(kConfigExchangeFile, url.c_str(), headers, body.c_str());
    }

    void BaseTrelmAnalytics::ConfigDownloaded(const core::string& etag, uint32_t responseCode)
    {
        if (GetState() == kStopped)
            return;
        // An answer without an ETag keeps the one already stored.
        if (!etag.empty())
            m_Values.m_ConfigETag = etag;
        // Any code but 0 counts as an answer: 404 sets this to true, 0 to false.
        m_ConfigResponded = responseCode != 0;
        m_ConfigResponseCode = static_cast<int32_t>(responseCode);
        // Read after a failed download as well: the second ApplyConfigFile is what queues
        // ApplyConfig, so skipping it would leave the exchange waiting.
        m_Dispatcher.ReadFileAsync(kConfigExchangeFile);
    }

    void BaseTrelmAnalytics::ApplyConfig()
    {
        m_Enabled = m_Config.enabled;
        if (!m_Enabled)
            DropPendingEvents();
        // A negative version means none was given, and the current one stays.
        if (m_Config.protocol_version >= 0)
            m_ProtocolVersion = static_cast<uint32_t>(m_Config.protocol_version);
        // These two atomics are copies for OnDispatcherStopped, which runs on the dispatcher's
        // worker and must not read the main thread's plain fields for them. Each is used on its
        // own, so relaxed order is enough.
        m_StatsVersion.store(m_ProtocolVersion, std::memory_order_relaxed);
        m_StatsAllowed.store(m_Enabled && HasEnabledServices(), std::memory_order_relaxed);
        m_RunningIndex = 0;
        // The first listed timeout, matching index 0, or 3600 when the list is empty.
        m_RunningInterval = m_Config.app_running_timeout_in_sec.empty() ? 3600 : m_Config.app_running_timeout_in_sec[0];
        m_ConfigApplied = true;
        // Only a core waiting for its configuration moves on to running; in another state the
        // settings change and the state does not.
        if (GetState() == kRequestingConfig)
            RequestState(kRunning);
    }

    // The core arrives as the untyped pointer given at registration, so it is cast back here. When
    // the section is absent, m_Config keeps its values.
    void BaseTrelmAnalytics::OnConnectSection(const void* core, const core::string&, JSONRead& reader, bool, bool present)
    {
        if (present)
            const_cast<BaseTrelmAnalytics*>(static_cast<const BaseTrelmAnalytics*>(core))->ApplyConnectConfig(reader);
    }

    void BaseTrelmAnalytics::ApplyConnectConfig(JSONRead& reader)
    {
        reader.Transfer(m_Config, "connect");
        // After the transfer, so the continuous events get the limits just read.
        m_ContinuousEvents.ApplyEventConfigs(m_Config.events.limits);
    }

    void BaseTrelmAnalytics::SaveValues()
    {
        // Saving and loading pass the same folder flag; if they differed, saved values would not
        // be looked for where they were written.
        m_Values.SaveValues(m_Dispatcher, m_ValuesInDataFolder);
    }

    void BaseTrelmAnalytics::LoadValues()
    {
        m_Values.LoadValues(m_Dispatcher, m_ValuesInDataFolder);
    }

    bool BaseTrelmAnalytics::OnDispatcherStopped()
    {
        // On the dispatcher's worker, as it ends: the statistics go straight to the producer,
        // which takes this event while stopping. No limit applies to it (one per stop).
        if (!m_StatsAllowed.load(std::memory_order_relaxed))
            return false;
        BaseAnalyticsEventWithParam stats("dispatcherStats", kEventFlagsStats);
        // Fills the event's parameters, so it has to come before the event is serialized below.
        m_Dispatcher.WriteStats(stats.GetParams());
        stats.SetTimes(WallClockMs(), SinceStartUs() - m_StartTimeUs);
        DispatchEventData* record = TRELM_NEW(DispatchEventData, kMemCloudService)();
        // The record carries its own deleter, so whoever drops the last reference frees it under
        // the label it was allocated with.
        record->free = [](DispatchEventData* event) { TRELM_DELETE(event, kMemCloudService); };
        // Loaded once, so the serialized text and the format below agree on the version.
        const uint32_t version = m_StatsVersion.load(std::memory_order_relaxed);
        record->typeName = SerializeEvent(stats, record->text, version, m_Prefix);
        record->flags = stats.GetFlags();
        // The format is set only when the version differs from the base one: 0 then gives 1 and
        // any other version 2. Otherwise the record keeps its default.
        if (version != m_BaseVersion)
            record->format = version != 0 ? 2 : 1;
        const bool posted = m_Dispatcher.PostEvent(*record);
        // Gives up this function's reference whether or not the event was accepted; the result was
        // saved before.
        record->Release();
        return posted;
    }
}
