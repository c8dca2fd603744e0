#pragma once
// The analytics core's base: the state machine (0 idle, 1 started, 2 requesting configuration,
// 3 running, 4 paused, 5 stopped) with one entry action per state, the reaction to the session
// service, the event path (hourly limits per type, events held until the core runs, the
// dispatcher behind it), the configuration exchange with the server and the per-frame step
// ("appRunning" on its interval list). The dispatcher's notices arrive on its worker or a
// completion thread and are carried to the main thread as jobs, which find the core through
// the registry of live cores. Everything else runs on the main thread.
#include "Modules/TrelmAnalytics/ContinuousEvent/Manager.h"
#include "Modules/TrelmAnalytics/CoreStats/PersistentValues.h"
#include "Modules/TrelmAnalytics/Dispatcher/ConfigValue.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchConfig.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatcherService.h"
#include "Modules/TrelmAnalytics/Public/Events/CommonHeader.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class AnalyticsConfigStore;
class JSONRead;
struct DispatchEventData;

namespace TrelmEngine::Analytics
{
    class BaseAnalyticsEvent;
    class BaseAnalyticsEventWithParam;

    // The engine version every analytics event and header names.
    inline constexpr const char* kAnalyticsEngineVersion = "2019.1.12f1";

    struct EventLimitState
    {
        uint32_t count = 0;
        uint32_t dropped = 0;
        int64_t windowStartMs = 0;
    };

    // What a queued event became.
    enum class QueueOutcome
    {
        kQueued,         // handed to the dispatcher or held until the core runs
        kDroppedByLimit, // its limit check refused it
        kRefused,        // analytics off, or the dispatcher refused it
    };

    struct CoreNoticeRunner;

    class BaseTrelmAnalytics : protected IDispatcherServiceListener
    {
        friend struct CoreNoticeRunner;

    public:
        enum State : int32_t
        {
            kIdle = 0,
            kStarted = 1,
            kRequestingConfig = 2,
            kRunning = 3,
            kPaused = 4,
            kStopped = 5,
        };

        BaseTrelmAnalytics();
        ~BaseTrelmAnalytics() override;
        BaseTrelmAnalytics(const BaseTrelmAnalytics&) = delete;
        BaseTrelmAnalytics& operator=(const BaseTrelmAnalytics&) = delete;

        // The only way the state changes; false when refused (also from inside an entry action).
        bool RequestState(int32_t target);
        int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
        uint64_t GetLiveId() const { return m_LiveId; }
        // To stopped, the dispatcher shut down; false when idle, never started or in a transition.
        virtual bool Stop();

        // The session service's notice (state, session id, elapsed, count, reason).
        void OnSessionStateChanged(uint32_t state, uint64_t sessionId, uint64_t elapsedMs, uint64_t count, uint32_t reason);
        // From the connected-service settings; requests state 1 when they allow a start.
        bool PrepareStart();

        virtual bool TracksAppVersion() const { return false; }
        // Engine callers: true also when a limit dropped the event (QueueEventOutcome tells).
        bool QueueEvent(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool dispatchNow, bool skipLimits);
        QueueOutcome QueueEventOutcome(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool dispatchNow, bool skipLimits);
        virtual bool SendEvent(BaseAnalyticsEvent& event, bool dispatchNow);
        bool SendEventNow(BaseAnalyticsEvent& event) { return SendEvent(event, true); }
        virtual uint64_t GetPreviousSessionId() const = 0;
        virtual void ConfigureDispatcherKind() = 0;
        virtual bool HasEnabledServices() const = 0;

        // The hourly counter of one name; false when the event is dropped.
        bool CheckHourlyLimit(uint32_t limit, EventLimitState& state, const core::string& name, bool isCustom);
        // 0 accepted, 2 unknown (create false) or disabled, 4 name too long, 5 hourly limit.
        int32_t CheckEventLimits(const core::string& typeName, bool create);
        LimitEventConfig& RegisterDefaultLimits(const core::string& typeName, bool enabled);
        bool IsEventEnabled(const core::string& typeName) const;
        // 0 registered, 3 too many items, 4 too many events an hour, 6 invalid.
        int32_t RegisterEventLimits(const char* name, int32_t maxEventPerHour, int32_t maxItems, const char* key, int32_t version, const char* prefix);

        // The player loop's "EarlyUpdate/AnalyticsCoreStatsUpdate".
        void Update();

        uint32_t GetProtocolVersion() const { return m_ProtocolVersion; }
        const char* GetPrefix() const { return m_Prefix; }
        bool IsConfigEnabled() const { return m_Enabled; }
        const CommonHeader& GetHeader() const { return m_Header; }
        const ConfigValue& GetConfig() const { return m_Config; }
        PersistentValues& GetValues() { return m_Values; }
        DispatcherService& GetDispatcher() { return m_Dispatcher; }
        AnalyticsConfigStore& GetConfigStore() { return *m_ConfigStore; }
        ContinuousEvent::Manager& GetContinuousEvents() { return m_ContinuousEvents; }
        const core::string& GetAppId() const { return m_AppId; }
        bool IsConfigApplied() const { return m_ConfigApplied; }
        size_t GetPendingEventCount();

        // Wall-clock Unix milliseconds: the first wall sample plus the time since start-up then.
        static uint64_t WallClockMs();
        // Microseconds since start-up.
        static uint64_t SinceStartUs();

        // Splits "<prefix>.<name>.v<version>" (empty pieces dropped; one piece is the name).
        static void SplitTypeName(const core::string& typeName, core::string& name, uint32_t& version, core::string& prefix);

    protected:
        // The entry actions.
        virtual void OnStart();
        virtual void OnRequestConfig(int32_t previous);
        virtual void OnRun();
        virtual void OnPause();
        virtual void OnStop();
        virtual void SaveState();
        virtual void SendAppRunning();
        virtual void ApplyConnectConfig(JSONRead& reader);
        // The analytics header's fields the subclasses own (deviceid, build_guid).
        virtual void RefreshHeaderIdentity() {}
        // The device and update check of each entry into the running state.
        virtual void CheckDeviceAndUpdate(bool newSession) { (void)newSession; }

        // IDispatcherServiceListener: carried to the main thread.
        void OnConfigDownloaded(const core::string& fileName, const core::string& etag, bool changed, uint32_t responseCode) override;
        void OnFileRead(const core::string& fileName, const core::string& text, bool success) override;
        bool OnDispatcherStopped() override;
        void OnRequestSending(const core::string&, const core::string&, uint32_t) override {}
        void OnResponseReceived(const core::string&, const core::string&, uint32_t, uint32_t) override {}
        void OnContainerReady(const core::string&, const std::vector<core::string>&, const dynamic_array<uint32_t>&) override {}

        // Their main-thread halves.
        void ApplyConfigFile(const core::string& text, bool success);
        void ConfigDownloaded(const core::string& etag, uint32_t responseCode);
        void SendConfigRequest();
        void ApplyConfig();
        void SendDispatcherStats();

        void SaveValues();
        void LoadValues();
        void DropPendingEvents();
        static void OnConnectSection(const void* core, const core::string& key, JSONRead& reader, bool responded, bool present);

        uint64_t m_LiveId;
        std::atomic<int32_t> m_State{kIdle};
        uint32_t m_BaseVersion = 0;
        uint32_t m_ProtocolVersion = 1;
        uint64_t m_StartTimeUs = 0;
        const char* m_Prefix = "analytics";
        core::string m_AppId;
        core::string m_ProjectId;
        core::string m_ProductGuidText;
        int32_t m_ConfigResponseCode = -1;
        bool m_ConfigResponded = false;
        bool m_ValuesLoaded = false;
        uint32_t m_RunningTick = 0;
        uint32_t m_RunningIndex = 0;
        double m_LastUpdateTime = 0.0;
        int32_t m_RunningInterval = 3600;
        bool m_FrameUpdates = false;
        bool m_NewSession = false;
        bool m_ConfigReceivedAgain = false;
        bool m_InitializeOnStartup = true;
        bool m_ValuesInDataFolder = false;
        bool m_ConfigApplied = false;
        bool m_ConfigFileRead = false;
        bool m_Enabled = true;
        bool m_InTransition = false;
        bool m_ConnectRegistered = false;
        core::string m_ConfigUrl;
        core::string m_EventUrl;
        core::string m_NewEventUrl;
        core::string m_LastConfigBody;
        DispatchConfig m_DispatchConfig;
        DispatcherService m_Dispatcher;
        std::mutex m_Mutex; // m_PendingEvents
        uint32_t m_TestInitMode = 0;
        CommonHeader m_Header;
        AnalyticsConfigStore* m_ConfigStore = nullptr;
        ConfigValue m_Config;
        PersistentValues m_Values;
        std::map<core::string, LimitEventConfig, AnalyticsNameLess> m_RegisteredLimits;
        std::map<core::string, EventLimitState, AnalyticsNameLess> m_LimitStates;
        std::vector<DispatchEventData*> m_PendingEvents;
        core::string m_SeenProjectId;
        // What the dispatcher's worker reads when it stops: whether "dispatcherStats" may go and
        // the version it goes with.
        std::atomic<bool> m_StatsAllowed{false};
        std::atomic<uint32_t> m_StatsVersion{1};
        // Last: its clear may still send through the members above.
        ContinuousEvent::Manager m_ContinuousEvents{*this};
    };

    // The core of that identifier while it lives, else null (main thread): what a core queued
    // finds it again through this, so a later core at the same address is never taken for it.
    BaseTrelmAnalytics* FindLiveAnalyticsCore(uint64_t liveId);
}
