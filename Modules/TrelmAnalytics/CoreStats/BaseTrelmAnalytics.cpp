/*
 * Drives an analytics core through its states and carries its events to the dispatcher. Session
 * notices enter at OnSessionStateChanged and become RequestState calls, which pick the next state
 * and run its handler; the handlers start, pause and stop the dispatcher. Events pass the hourly
 * limits, are stamped and serialized, then go to the dispatcher or wait in a pending list, guarded
 * by m_Mutex, that OnRun empties. PrepareStart has to succeed before kRunning is asked for from
 * idle or stopped, because it sets the URLs and app identifier the handlers read. Update runs the
 * dispatcher and the periodic appRunning event.
 */
#include "Modules/TrelmAnalytics/CoreStats/BaseTrelmAnalytics.h"

#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"
#include "Modules/TrelmAnalytics/Public/Events/LimitEvents.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/Misc/PlatformIdentity.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace TrelmEngine::Analytics
{
    namespace
    {
        constexpr uint64_t kHourMs = 3600000;
        // Default and ceiling at once: RegisterEventLimits refuses a larger number, and the same
        // holds for the item count below.
        constexpr uint32_t kDefaultEventsPerHour = 10000;
        constexpr uint32_t kDefaultItems = 1000;
        constexpr const char* kCachedConfigFile = "config";

        // Lets code that outlives a core hold a number instead of a pointer. Numbers count up from
        // 1 and are not handed out again, so an old one cannot find a newer core.
        std::vector<std::pair<uint64_t, BaseTrelmAnalytics*>> s_LiveCores;
        uint64_t s_NextLiveId = 1;

        // Set as the record's free hook in QueueEventOutcome; the memory label has to match the
        // one the record was allocated with.
        void FreeEventData(DispatchEventData* event)
        {
            TRELM_DELETE(event, kMemCloudService);
        }
    }

    // Null once the core has been destroyed, so the caller must check before use.
    BaseTrelmAnalytics* FindLiveAnalyticsCore(uint64_t liveId)
    {
        for (const auto& [id, core] : s_LiveCores)
            if (id == liveId)
                return core;
        return nullptr;
    }

    BaseTrelmAnalytics::BaseTrelmAnalytics()
        : m_LiveId(s_NextLiveId++)
        , m_ConfigStore(TRELM_NEW(AnalyticsConfigStore, kMemCloudService)())
    {
        s_LiveCores.emplace_back(m_LiveId, this);
    }

    // The core leaves the live list first, so a lookup by number cannot return it half destroyed.
    // The dispatcher is shut down before the waiting events and the config store are released.
    BaseTrelmAnalytics::~BaseTrelmAnalytics()
    {
        // The most derived core stopped already (the entry actions are its own).
        s_LiveCores.erase(std::remove_if(s_LiveCores.begin(), s_LiveCores.end(), [this](const auto& live) { return live.second == this; }),
                          s_LiveCores.end());
        m_Dispatcher.Shutdown();
        DropPendingEvents();
        m_ConfigStore->Release();
    }

    // With a first sample of 1,000,000 ms, a call 2.5 s later gives 1,002,500, even if the
    // system's wall clock was changed in between.
    uint64_t BaseTrelmAnalytics::WallClockMs()
    {
        // One sample of each clock per process: stamps then advance with the monotonic clock.
        static const uint64_t s_FirstWallMs = GetAnalyticsWallClockMs();
        static const double s_FirstStartup = GetAnalyticsTimeSinceStartup();
        // A clock set back below the first sample (tests set theirs) stamps the first wall time.
        const double elapsed = GetAnalyticsTimeSinceStartup() - s_FirstStartup;
        return s_FirstWallMs + (elapsed > 0.0 ? static_cast<uint64_t>(1000.0 * elapsed) : 0);
    }

    uint64_t BaseTrelmAnalytics::SinceStartUs()
    {
        const double seconds = GetAnalyticsTimeSinceStartup();
        // Converting a negative double to an unsigned integer is undefined, so a clock below zero
        // gives 0.
        return seconds > 0.0 ? static_cast<uint64_t>(seconds * 1000000.0) : 0;
    }

    // --- State machine -------------------------------------------------------------------------

    bool BaseTrelmAnalytics::RequestState(int32_t target)
    {
        // The handlers run with this flag set, so a request made from inside one is refused, not
        // kept for later. Without it a handler could change the state under the transition that
        // called it.
        if (m_InTransition)
            return false;
        m_InTransition = true;
        const int32_t current = GetState();
        int32_t next = -1;
        if (target != current && target >= kStarted && target <= kStopped)
        {
            switch (current)
            {
                case kIdle:
                case kStopped:
                    next = target == kStarted ? kStarted : -1;
                    break;
                case kStarted:
                    // Running cannot follow a start directly: the request is turned into the
                    // config request, and a later kRunning request completes it. A pause is
                    // refused here.
                    next = target == kRunning ? kRequestingConfig : target == kPaused ? -1 : target;
                    break;
                case kRequestingConfig:
                    // A core that is disabled by the time it should run ends up paused instead.
                    next = target == kRunning && !m_Enabled ? kPaused : target;
                    break;
                case kPaused:
                    // A short pause with an applied config goes straight back to running. A new
                    // session, or a config not yet applied, goes through the config request again.
                    next = target == kRunning && !(m_ConfigApplied && !m_NewSession) ? kRequestingConfig : target;
                    break;
                default:
                    next = target;
                    break;
            }
        }
        if (next != -1 && next != current)
        {
            switch (next)
            {
                case kStarted: OnStart(); break;
                case kRequestingConfig: OnRequestConfig(current); break;
                case kRunning: OnRun(); break;
                case kPaused: OnPause(); break;
                case kStopped: OnStop(); break;
                default: break;
            }
        }
        else
            next = -1;
        m_InTransition = false;
        return next != -1;
    }

    void BaseTrelmAnalytics::OnStart()
    {
        m_State.exchange(kStarted, std::memory_order_acq_rel);
        m_ConfigApplied = false;
        m_Header.appid = m_AppId;
        char sdk[64];
        snprintf(sdk, sizeof(sdk), "u%s", kAnalyticsEngineVersion);
        m_Header.sdk_ver = sdk;
        m_Header.platform = GetRuntimePlatformName();
        m_Header.platformid = static_cast<uint32_t>(GetRuntimePlatform());
        m_Header.localprojectid = m_ProductGuidText;
        const BuildSettings* build = GetBuildSettingsPtr();
        m_Header.debug_device = build != nullptr && build->isDebugBuild;
        AnalyticsSessionService reader; // its cache plays no part
        m_Header.userid = reader.GetCloudUserId();
        m_Header.service_disabled = !HasEnabledServices();
        m_ValuesInDataFolder = !GetPersistentDataPath().empty();
        // The flag pairs this registration with the one Stop removes, so a start after a stop
        // registers again and a second start in between does not register twice.
        if (!m_Dispatcher.IsInitialized() && !m_ConnectRegistered)
        {
            ConfigureDispatcherKind();
            m_ConfigStore->GetSectionCallbacks("connect").Register(&OnConnectSection, this);
            m_ConnectRegistered = true;
        }
        m_Dispatcher.Initialize(m_AppId.c_str(), m_TestInitMode);
        m_Dispatcher.SetListener(this);
        m_ContinuousEvents.MarkStarted();
    }

    void BaseTrelmAnalytics::OnRequestConfig(int32_t previous)
    {
        m_State.exchange(kRequestingConfig, std::memory_order_acq_rel);
        // kStarted cannot pause, so a core that paused without an applied config has been through
        // here before. Its flags are kept, so an answer that came in meanwhile is not forgotten
        // and the file is not read twice.
        if (previous == kPaused && !m_ConfigApplied)
            return;
        m_ConfigApplied = false;
        m_ConfigFileRead = false;
        m_ConfigResponded = false;
        m_ConfigReceivedAgain = false;
        m_ConfigResponseCode = -1;
        m_ConfigStore->ForgetHash();
        // The read is asynchronous and nothing here waits for it; the flags above are cleared
        // first so that its result meets a fresh set.
        m_Dispatcher.ReadFileAsync(kCachedConfigFile);
    }

    void BaseTrelmAnalytics::OnRun()
    {
        m_State.exchange(kRunning, std::memory_order_acq_rel);
        if (m_NewSession)
            m_Dispatcher.ResetRetryBackoff();
        // Serialized on each run and not once at the start, because the session identifier and
        // count may have changed while the core was paused.
        const core::string header = SerializeHeader(m_Header);
        m_Dispatcher.SetSessionHeader(header.c_str());
        const GroupingConfig& grouping = m_Config.session.grouping;
        m_Dispatcher.StartProducer(header.c_str(), static_cast<int32_t>(grouping.max_num_in_queue), static_cast<int32_t>(grouping.max_timeout_in_sec));
        DispatcherHeaderList headers;
        if (m_Header.debug_device)
            headers.emplace_back(core::string("debug_device"), core::string("true"));
        // The event URLs and config values have to be in m_DispatchConfig before StartDispatcher
        // is given it.
        m_DispatchConfig.ApplyConfig(m_Config, m_EventUrl, m_NewEventUrl);
        m_DispatchConfig.bodyKind = m_BaseVersion != 0 ? 2 : 1;
        m_Dispatcher.StartDispatcher(m_DispatchConfig, headers);

        // Read once, because the member is cleared further down while the whole run must be
        // handled as either a new session or a resume.
        const bool newSession = m_NewSession;
        if (newSession)
        {
            BaseAnalyticsEventWithParam start("appStart", kEventFlagsLifeCycle);
            start.AddParam("previous_sessionid", GetPreviousSessionId());
            SendEventNow(start);
            // Sent with the first new session that finds the flag unset; SaveValues below comes
            // after the flag is set, so the stored values include it.
            if (!m_Values.m_AppInstalled)
            {
                BaseAnalyticsEventWithParam install("appInstall", kEventFlagsLifeCycle);
                install.AddParam("trelm_ver", kAnalyticsEngineVersion);
                const core::string appVersion(PlatformGetAnalyticsFacts().applicationVersion);
                if (!appVersion.empty())
                    install.AddParam("app_ver", appVersion.c_str());
                SendEventNow(install);
                m_Values.m_AppInstalled = true;
            }
        }
        else
        {
            BaseAnalyticsEvent resume("appResume", kEventFlagsLifeCycle);
            SendEventNow(resume);
        }
        CheckDeviceAndUpdate(newSession);
        SaveValues();
        // Restarts the time step, so the first Update after a pause does not pass the paused time
        // to the continuous events.
        m_LastUpdateTime = GetAnalyticsTimeSinceStartup();
        m_ContinuousEvents.ResetAll();

        // The list is swapped out under the lock and posted without it, so senders are not held up
        // and PostEvent cannot meet the held mutex. The life-cycle event above is sent before the
        // events that waited.
        std::vector<DispatchEventData*> pending;
        {
            std::lock_guard hold(m_Mutex);
            pending.swap(m_PendingEvents);
            m_NewSession = false;
        }
        for (DispatchEventData* event : pending)
        {
            m_Dispatcher.PostEvent(*event);
            // Gives up the reference the pending list held.
            event->Release();
        }
    }

    // The state changes late on purpose: appRunning and the continuous events are sent without
    // dispatchNow, so after the change to kPaused they would land in the pending list until the
    // next run. The producer is flushed before it is paused.
    void BaseTrelmAnalytics::OnPause()
    {
        if (m_ConfigApplied)
        {
            BaseAnalyticsEvent pause("appPause", kEventFlagsLifeCycle);
            SendEvent(pause, true);
        }
        m_ContinuousEvents.FlushAll();
        SaveState();
        m_State.exchange(kPaused, std::memory_order_acq_rel);
        m_Dispatcher.FlushProducer();
        m_Dispatcher.PauseProducer();
    }

    void BaseTrelmAnalytics::OnStop()
    {
        // A paused core saved its state on the way into the pause, so saving again is left to a
        // stop straight from running.
        if (GetState() == kRunning)
            SaveState();
        BaseAnalyticsEvent stop("appStop", kEventFlagsLifeCycle);
        // Sent with dispatchNow, so it is posted from a paused core too, and flushed before the
        // producer stops.
        SendEvent(stop, true);
        m_Dispatcher.FlushProducer();
        m_State.exchange(kStopped, std::memory_order_acq_rel);
        m_Dispatcher.StopProducer();
        m_Dispatcher.StopDispatcher();
    }

    void BaseTrelmAnalytics::SaveState()
    {
        // Without an applied config the appRunning event is skipped, but the values are stored all
        // the same.
        if (m_ConfigApplied)
            SendAppRunning();
        SaveValues();
    }

    void BaseTrelmAnalytics::SendAppRunning()
    {
        BaseAnalyticsEventWithParam running("appRunning", kEventFlagsPlain);
        AnalyticsSessionService* session = GetAnalyticsSessionService();
        // Whole seconds, rounded down: 7999 ms give 7. Without a session service the duration is
        // 0.
        running.AddParam("duration", session != nullptr ? session->GetElapsedMs() / 1000 : uint64_t(0));
        const time_t now = time(nullptr);
        struct tm utc = {};
        struct tm local = {};
        gmtime_r(&now, &utc);
        localtime_r(&now, &local);
        // mktime reads both breakdowns as local time, so their difference is the zone's offset.
        // The -1 lets it work out daylight saving for the UTC fields as well; gmtime_r leaves 0
        // there, which would shift the result by an hour in summer.
        utc.tm_isdst = -1;
        // Zones ahead of UTC come out negative: at UTC+2 the result is -7,200,000 ms.
        running.AddParam("local_time_offset", static_cast<int32_t>(difftime(mktime(&utc), mktime(&local)) * 1000.0));
        SendEvent(running, false);
    }

    bool BaseTrelmAnalytics::Stop()
    {
        // Refused during a transition, because RequestState would do nothing then and the
        // dispatcher would be shut down under the running handler.
        if (GetState() == kIdle || !m_Dispatcher.IsInitialized() || m_InTransition)
            return false;
        // Comes before the shutdown, since OnStop still posts appStop and flushes through the
        // dispatcher.
        RequestState(kStopped);
        if (m_ConnectRegistered)
        {
            m_ConfigStore->GetSectionCallbacks("connect").Unregister(&OnConnectSection, this);
            m_ConnectRegistered = false;
        }
        m_ContinuousEvents.Clear();
        m_Dispatcher.Shutdown();
        return true;
    }

    // --- Sessions and start ------------------------------------------------------------------

    void BaseTrelmAnalytics::OnSessionStateChanged(uint32_t state, uint64_t sessionId, uint64_t, uint64_t count, uint32_t reason)
    {
        if (state == AnalyticsSessionService::kPaused)
        {
            RequestState(kPaused);
            return;
        }
        if (state == AnalyticsSessionService::kStopped)
        {
            // An exit keeps the dispatcher for a later resume; a quit or teardown shuts it down.
            if (reason == AnalyticsSessionService::kReasonExit)
                RequestState(kPaused);
            else
                Stop();
            return;
        }
        // Compared before the header takes the new identifier, and set before any state request,
        // because RequestState and OnRun both decide by this flag.
        if (m_Header.sessionid != sessionId)
            m_NewSession = true;
        m_Header.sessionid = sessionId;
        m_Header.session_count = count;
        const int32_t current = GetState();
        if (current == kIdle || current == kStopped)
        {
            // Two steps: PrepareStart takes the core to kStarted, and the kRunning request then
            // becomes the config request.
            if (PrepareStart())
                RequestState(kRunning);
            return;
        }
        const PlayerSettings* player = GetPlayerSettingsPtr();
        const core::string projectId = player != nullptr ? player->GetCloudProjectId() : core::string();
        // The dispatcher was initialized with an app identifier made from the old project
        // identifier, so a changed one needs a full stop and start, not a resume.
        if (!(m_SeenProjectId == projectId))
        {
            Stop();
            if (PrepareStart())
                RequestState(kRunning);
            return;
        }
        RequestState(kRunning);
    }

    bool BaseTrelmAnalytics::PrepareStart()
    {
        const TrelmConnectSettings* settings = GetTrelmConnectSettings();
        if (settings == nullptr)
            return false;
        int32_t testMode = -1;
        // Test mode also starts in a run that is not interactive; otherwise such a run refuses the
        // start.
        if (settings->m_TestMode)
            testMode = settings->m_TestInitMode;
        else if (!IsInteractiveRun())
            return false;
        if (settings->m_ConfigUrl.empty() || settings->m_EventUrl.empty())
            return false;
        // A value outside 0 to 2 leaves the earlier init mode in place.
        if (testMode >= 0 && testMode <= 2)
            m_TestInitMode = static_cast<uint32_t>(testMode);
        m_ConfigUrl = settings->m_ConfigUrl;
        m_EventUrl = settings->m_EventOldUrl.empty() ? settings->m_EventUrl : settings->m_EventOldUrl;
        m_NewEventUrl = settings->m_EventUrl;
        const PlayerSettings* player = GetPlayerSettingsPtr();
        const core::string projectId = player != nullptr ? player->GetCloudProjectId() : core::string();
        m_ProductGuidText = player != nullptr ? GUIDToString(player->productGUID) : core::string();
        m_SeenProjectId = projectId;
        m_ProjectId = projectId;
        if (projectId.empty())
        {
            // Without a cloud project the product GUID stands in, so the app identifier still
            // tells projects apart.
            m_AppId = "local.";
            m_AppId += m_ProductGuidText;
        }
        else
            m_AppId = projectId;
        // Comes last because OnStart runs inside this call and reads the app identifier, GUID text
        // and init mode set above.
        return RequestState(kStarted);
    }

    // --- Event path --------------------------------------------------------------------------

    bool BaseTrelmAnalytics::QueueEvent(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool dispatchNow, bool skipLimits)
    {
        // An event dropped by its limit counts as success here; callers who need to tell the two
        // apart use QueueEventOutcome.
        return QueueEventOutcome(event, prefix, version, dispatchNow, skipLimits) != QueueOutcome::kRefused;
    }

    QueueOutcome BaseTrelmAnalytics::QueueEventOutcome(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool dispatchNow, bool skipLimits)
    {
        const char* usedPrefix = prefix != nullptr && prefix[0] != '\0' ? prefix : m_Prefix;
        const core::string typeName = MakeEventTypeName(usedPrefix, event.GetName().c_str(), version);
        // Checked before the enabled test below, so an event refused there has still used up one
        // of its hourly count.
        if (!skipLimits && CheckEventLimits(typeName, true) != 0)
            return QueueOutcome::kDroppedByLimit;
        event.SetTimes(WallClockMs(), SinceStartUs() - m_StartTimeUs);
        if (!m_Enabled || !HasEnabledServices())
            return QueueOutcome::kRefused;

        DispatchEventData* record = TRELM_NEW(DispatchEventData, kMemCloudService)();
        record->free = &FreeEventData;
        record->typeName = SerializeEvent(event, record->text, version, usedPrefix);
        record->flags = event.GetFlags();
        // The format is set when the version differs from the core's base version, which is the
        // one OnRun chose the dispatcher's body kind by.
        if (version != m_BaseVersion)
            record->format = version != 0 ? 2 : 1;

        const bool acceptedEarly = (record->flags & kDispatchEventAlwaysAccept) != 0;
        // Two separate reasons to wait: no dispatcher yet, unless the event has the always-accept
        // flag, or a core that is not running, unless dispatchNow is set. The flag does not lift
        // the second.
        if ((!m_Dispatcher.IsInitialized() && !acceptedEarly) || (!dispatchNow && GetState() != kRunning))
        {
            std::lock_guard hold(m_Mutex);
            // The list takes over the record's reference; OnRun or DropPendingEvents releases it.
            m_PendingEvents.push_back(record);
            return QueueOutcome::kQueued;
        }
        const bool posted = m_Dispatcher.PostEvent(*record);
        record->Release();
        return posted ? QueueOutcome::kQueued : QueueOutcome::kRefused;
    }

    bool BaseTrelmAnalytics::SendEvent(BaseAnalyticsEvent& event, bool dispatchNow)
    {
        return QueueEvent(event, m_Prefix, m_ProtocolVersion, dispatchNow, false);
    }

    size_t BaseTrelmAnalytics::GetPendingEventCount()
    {
        std::lock_guard hold(m_Mutex);
        return m_PendingEvents.size();
    }

    void BaseTrelmAnalytics::DropPendingEvents()
    {
        std::vector<DispatchEventData*> pending;
        {
            std::lock_guard hold(m_Mutex);
            pending.swap(m_PendingEvents);
        }
        for (DispatchEventData* event : pending)
            event->Release();
    }

    bool BaseTrelmAnalytics::CheckHourlyLimit(uint32_t limit, EventLimitState& state, const core::string& name, bool isCustom)
    {
        const uint64_t now = static_cast<uint64_t>(GetAnalyticsTimeSinceStartup() * 1000.0);
        // Unsigned on purpose: if the clock lies before the window's start the difference wraps to
        // a huge number, and the code below opens a new window.
        const uint64_t elapsed = now - static_cast<uint64_t>(state.windowStartMs);
        if (elapsed < kHourMs)
        {
            // With a limit of 3 the first three events pass; at the fourth 3 + 1 > 3, so it is
            // dropped and the notice goes out, and the fifth just raises the dropped count. The
            // sum is made in 64 bits so a full counter cannot wrap to 0.
            if (uint64_t(state.count) + 1 > limit)
            {
                if (state.dropped == 0)
                {
                    EventLimitReachedEvent reached(isCustom, limit, elapsed, kHourMs - elapsed, name);
                    QueueEvent(reached, m_Prefix, m_ProtocolVersion, false, false);
                }
                ++state.dropped;
                return false;
            }
            ++state.count;
            return true;
        }
        if (state.dropped > 0)
        {
            const uint32_t dropped = state.dropped;
            // Cleared before the notice is queued, so the count is reported once.
            state.dropped = 0;
            EventLimitResumedEvent resumed(isCustom, dropped, name);
            QueueEvent(resumed, m_Prefix, m_ProtocolVersion, false, false);
        }
        state.windowStartMs = static_cast<int64_t>(now);
        // The window begins at this event, not on a fixed hour, and the event is its first.
        state.count = 1;
        return true;
    }

    // Overwrites the enabled flag and both maxima of an entry that exists already; the reference
    // lets the caller adjust them.
    LimitEventConfig& BaseTrelmAnalytics::RegisterDefaultLimits(const core::string& typeName, bool enabled)
    {
        LimitEventConfig& entry = m_RegisteredLimits[typeName];
        entry.enabled = enabled;
        entry.max_event_per_hour = kDefaultEventsPerHour;
        entry.max_num_of_items = kDefaultItems;
        return entry;
    }

    // Looks at the received config alone, so a type with just a registered entry reads as disabled
    // here although CheckEventLimits may let it pass.
    bool BaseTrelmAnalytics::IsEventEnabled(const core::string& typeName) const
    {
        const auto found = m_Config.events.limits.find(typeName);
        return found != m_Config.events.limits.end() && found->second.enabled;
    }

    // Gives 0 when the event may go, 2 for a disabled type or an unknown one without create, 4 for
    // too long a type name and 5 for a used-up hour. It is not a mere query: a passing call takes
    // one from the hourly count.
    int32_t BaseTrelmAnalytics::CheckEventLimits(const core::string& typeName, bool create)
    {
        auto registered = m_RegisteredLimits.find(typeName);
        if (registered == m_RegisteredLimits.end())
        {
            if (!create)
                return 2;
            LimitEventConfig entry;
            entry.max_event_per_hour = kDefaultEventsPerHour;
            entry.max_num_of_items = kDefaultItems;
            registered = m_RegisteredLimits.emplace(typeName, entry).first;
        }
        const auto server = m_Config.events.limits.find(typeName);
        // The config's entry replaces the registered one as a whole; the two are not merged.
        const LimitEventConfig& limits = server != m_Config.events.limits.end() ? server->second : registered->second;
        if (!limits.enabled)
            return 2;
        // Here the field is the longest type name allowed; a name of exactly that length passes.
        if (limits.limits < typeName.size())
            return 4;
        // The limit events count under their own names: a reached event cannot recurse here
        // with the same state.
        const uint32_t perHour = limits.max_event_per_hour;
        if (!CheckHourlyLimit(perHour, m_LimitStates[typeName], typeName, false))
            return 5;
        return 0;
    }

    int32_t BaseTrelmAnalytics::RegisterEventLimits(const char* name, int32_t maxEventPerHour, int32_t maxItems, const char* key, int32_t version, const char* prefix)
    {
        const core::string typeName = MakeEventTypeName(prefix != nullptr && prefix[0] != '\0' ? prefix : m_Prefix, name != nullptr ? name : "", static_cast<uint32_t>(version));
        // The checks run in this order, so a zero maximum gives 6 even if the other number is out
        // of range. A refused call stores nothing.
        if (maxEventPerHour == 0 || maxItems == 0 || key == nullptr || strncmp(key, "trelm.", 6) != 0)
            return 6;
        if (maxEventPerHour < 0 || maxEventPerHour > int32_t(kDefaultEventsPerHour))
            return 4;
        if (maxItems < 0 || maxItems > int32_t(kDefaultItems))
            return 3;
        LimitEventConfig& entry = m_RegisteredLimits[typeName];
        entry.enabled = true;
        entry.max_event_per_hour = static_cast<uint32_t>(maxEventPerHour);
        entry.max_num_of_items = static_cast<uint32_t>(maxItems);
        return 0;
    }

    // "trelm.appStart.v2" gives prefix "trelm", name "appStart" and version 2. Outputs without a
    // matching piece keep the caller's values, so they should be set beforehand.
    void BaseTrelmAnalytics::SplitTypeName(const core::string& typeName, core::string& name, uint32_t& version, core::string& prefix)
    {
        std::vector<core::string> pieces;
        const std::string_view text(typeName.c_str(), typeName.size());
        size_t start = 0;
        const size_t size = text.size();
        while (start <= size)
        {
            size_t dot = text.find('.', start);
            if (dot == std::string_view::npos)
                dot = size;
            // Empty pieces are skipped, so "a..b" splits like "a.b".
            if (dot > start)
                pieces.emplace_back(typeName.c_str() + start, dot - start);
            start = dot + 1;
        }
        if (pieces.size() < 2)
        {
            name = typeName;
            return;
        }
        prefix = pieces[0];
        name = pieces[1];
        if (pieces.size() > 2)
        {
            const core::string& third = pieces[2];
            const char* digits = third.c_str();
            if (*digits == 'v')
                ++digits;
            // A third piece without leading digits gives version 0.
            version = static_cast<uint32_t>(strtoul(digits, nullptr, 10));
        }
    }

    // --- Per frame -----------------------------------------------------------------------------

    void BaseTrelmAnalytics::Update()
    {
        // Runs in every state, so dispatcher work goes on while the core is paused or waits for
        // its config.
        m_Dispatcher.Update();
        if (!m_FrameUpdates || GetState() != kRunning)
            return;
        const double now = GetAnalyticsTimeSinceStartup();
        const uint32_t nowSeconds = static_cast<uint32_t>(now);
        // Zero means no starting point yet: the first running frame just sets one, so the time
        // since start-up does not count as an interval.
        if (m_RunningTick == 0)
        {
            m_RunningTick = nowSeconds;
            m_LastUpdateTime = now;
            return;
        }
        // Signed 64-bit, so a clock that went back gives a negative difference and not a huge one.
        if (int64_t(nowSeconds) - int64_t(m_RunningTick) >= m_RunningInterval)
        {
            const dynamic_array<int32_t>& intervals = m_Config.app_running_timeout_in_sec;
            if (intervals.empty())
                m_RunningInterval = 3600;
            else if (m_RunningIndex + 1 < intervals.size())
                m_RunningInterval = intervals[++m_RunningIndex];
            else
                m_RunningInterval = intervals.back();
            m_RunningTick = nowSeconds;
            SendAppRunning();
        }
        m_ContinuousEvents.Update(float(now - m_LastUpdateTime));
        m_LastUpdateTime = now;
    }
}
