/*
 * Adds the "analytics" service to the core: whether it is enabled, its section of the remote
 * configuration, and the limits on custom events. The section callback stores each received
 * section in m_RemoteAnalyticsConfig and then recomputes the service's state. Script calls are
 * judged against that same configuration together with the project's connect settings. Initialize
 * and Shutdown pair the callback with a reference on the store, and both the destructor and End go
 * through Shutdown before they stop the core.
 */
#include "Modules/TrelmAnalytics/CoreStats/TrelmAnalytics.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Modules/TrelmAnalytics/Public/Events/UserCustomEvent.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace TrelmEngine::Analytics
{
    namespace
    {
        // Only a pointer, not ownership: the setter neither deletes the previous core nor notices
        // when this one is destroyed.
        TrelmAnalytics* s_Core = nullptr;

        bool AnalyticsSettingsEnabled()
        {
            const TrelmConnectSettings* settings = GetTrelmConnectSettings();
            return settings != nullptr && settings->m_TrelmAnalyticsSettings.m_Enabled;
        }
    }

    TrelmAnalytics* GetTrelmAnalytics()
    {
        return s_Core;
    }

    void SetTrelmAnalytics(TrelmAnalytics* core)
    {
        s_Core = core;
    }

    TrelmAnalytics::TrelmAnalytics()
    {
        // Set before the refresh, which reads it.
        m_Registered = true;
        RefreshAnalyticsService();
    }

    TrelmAnalytics::~TrelmAnalytics()
    {
        // Goes first, so the section callback is removed before the core stops. Inside a
        // destructor these calls reach this class's versions, not those of a class derived from
        // it.
        Shutdown();
        Stop();
        // A core never started still reports what its events sampled, while it can.
        m_ContinuousEvents.Clear();
        m_Registered = false;
    }

    void TrelmAnalytics::Initialize()
    {
        AnalyticsCoreStats::Initialize();
        // The base has run even on a repeated call; the flag guards only this class's part, so one
        // reference and one callback are taken.
        if (m_Initialized)
            return;
        m_Initialized = true;
        m_StoreReference = m_ConfigStore;
        m_StoreReference->AddRef();
        m_FrameUpdates = true;
        m_ConfigStore->GetSectionCallbacks("analytics").Register(&OnAnalyticsSection, this);
    }

    void TrelmAnalytics::Shutdown()
    {
        if (m_Initialized)
        {
            m_Initialized = false;
            // Unregistered while the reference is still held, and before the base shuts down.
            m_ConfigStore->GetSectionCallbacks("analytics").Unregister(&OnAnalyticsSection, this);
            m_StoreReference->Release();
            m_StoreReference = nullptr;
        }
        AnalyticsCoreStats::Shutdown();
    }

    void TrelmAnalytics::End()
    {
        Shutdown();
        Stop();
        // As the destructor: a core never started still reports what its events sampled.
        m_ContinuousEvents.Clear();
        // Stop leaves the dispatcher running when the core never ran or is between states.
        m_Dispatcher.Shutdown();
    }

    void TrelmAnalytics::OnAnalyticsSection(const void* core, const core::string&, JSONRead& reader, bool, bool present)
    {
        // A configuration without the section keeps the values received last.
        if (!present)
            return;
        TrelmAnalytics& self = *const_cast<TrelmAnalytics*>(static_cast<const TrelmAnalytics*>(core));
        reader.Transfer(self.m_RemoteAnalyticsConfig, "analytics");
        self.RefreshAnalyticsService();
    }

    void TrelmAnalytics::RefreshAnalyticsService()
    {
        // All three must hold: a remote "enabled" of false turns the service off even when the
        // project settings allow it.
        SetServiceEnabled("analytics", m_Registered && m_RemoteAnalyticsConfig.enabled && AnalyticsSettingsEnabled());
    }

    void TrelmAnalytics::OnStart()
    {
        const TrelmConnectSettings* settings = GetTrelmConnectSettings();
        // Set before the base's entry action runs. Missing settings give false here, although the
        // member starts as true.
        m_InitializeOnStartup = settings != nullptr && settings->m_TrelmAnalyticsSettings.m_InitializeOnStartup;
        RefreshAnalyticsService();
        AnalyticsCoreStats::OnStart();
    }

    int32_t TrelmAnalytics::GetScriptCallStatus() const
    {
        // The project setting is tested first: when it is off and the remote side is disabled too,
        // the answer is kScriptNotInitialized, not kScriptDisabled.
        if (!AnalyticsSettingsEnabled())
            return kScriptNotInitialized;
        return m_Registered && m_RemoteAnalyticsConfig.enabled ? kScriptOk : kScriptDisabled;
    }

    int32_t TrelmAnalytics::CheckCustomEventLimits(const UserCustomEvent& event)
    {
        const core::string& name = event.GetCustomName();
        const RemoteEventsConfig& events = m_RemoteAnalyticsConfig.events;
        const auto own = events.custom_limits.find(name);
        const bool hasOwn = own != events.custom_limits.end();
        // A name's own entry replaces the shared limits as a whole; the two are not combined field
        // by field.
        const LimitEventConfig& limits = hasOwn ? own->second : events.custom_event;
        if (!limits.enabled)
            return kScriptDisabled;
        // The bounds are inclusive: with a limit of 100, a name of 100 bytes passes and one of 101
        // is refused.
        if (name.size() > limits.limits)
            return kScriptSizeLimitReached;
        if (event.GetParamCount() > limits.max_num_of_items)
            return kScriptTooManyParameters;
        if (event.GetTotalSize() > limits.max_total_items_size)
            return kScriptSizeLimitReached;
        // Names without an entry of their own share one counter, so events "a" and "b" use up the
        // same hourly allowance. A name with an entry gets its own counter on first use.
        EventLimitState& state = hasOwn ? m_CustomStates[name] : m_SharedCustomState;
        // Last, so that an event refused above leaves the hourly counter untouched. The shared
        // counter is passed an empty name, as it belongs to no single event.
        if (!CheckHourlyLimit(limits.max_event_per_hour, state, hasOwn ? name : core::string(), true))
            return kScriptHourlyLimitReached;
        return kScriptOk;
    }
}

bool IsAnalyticsInitialized()
{
    // True once a core is set, whatever state it is in.
    return TrelmEngine::Analytics::GetTrelmAnalytics() != nullptr;
}
