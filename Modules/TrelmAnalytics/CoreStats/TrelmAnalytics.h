#pragma once
// The analytics core the module runs: the server's "analytics" section (its switch and the
// custom-event limits), the analytics service's own switch, the status script calls get and the
// custom events' hourly counters. It publishes itself as the engine's IAnalytics.
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsCoreStats.h"

namespace TrelmEngine::Analytics
{
    class UserCustomEvent;

    // What a script call answers.
    enum ScriptCallResult : int32_t
    {
        kScriptOk = 0,
        kScriptNotInitialized = 1,
        kScriptDisabled = 2,
        kScriptTooManyParameters = 3,
        kScriptSizeLimitReached = 4,
        kScriptHourlyLimitReached = 5,
        kScriptInvalidData = 6,
    };

    class TrelmAnalytics : public AnalyticsCoreStats
    {
    public:
        TrelmAnalytics();
        ~TrelmAnalytics() override;

        void Initialize() override;
        void Shutdown() override;
        // The last call before the core is deleted: shut down and stopped, and its dispatcher's
        // requests and steps finished, so that none of them calls into the core while it goes.
        void End();

        // 1 without connected settings or with analytics off there; 0 when the core is
        // registered and both the server's section and the settings enable analytics; else 2.
        int32_t GetScriptCallStatus() const;
        // The custom limits of the event's name (its own entry, else the shared one).
        int32_t CheckCustomEventLimits(const UserCustomEvent& event);

        const RemoteAnalyticsConfig& GetRemoteAnalyticsConfig() const { return m_RemoteAnalyticsConfig; }

    protected:
        void OnStart() override;

    private:
        static void OnAnalyticsSection(const void* core, const core::string& key, JSONRead& reader, bool responded, bool present);
        void RefreshAnalyticsService();

        bool m_Initialized = false;
        bool m_Registered = false;
        AnalyticsConfigStore* m_StoreReference = nullptr;
        RemoteAnalyticsConfig m_RemoteAnalyticsConfig;
        std::map<core::string, EventLimitState, AnalyticsNameLess> m_CustomStates;
        EventLimitState m_SharedCustomState;
    };

    // The module's core: null before the module's start-up and after its clean-up.
    TrelmAnalytics* GetTrelmAnalytics();
    void SetTrelmAnalytics(TrelmAnalytics* core);
}

bool IsAnalyticsInitialized();
