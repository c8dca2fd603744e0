/*
 * Adds the services, device identity and outside interface to the base analytics core. Initialize
 * hooks the core to the session notices and the configuration store, and Shutdown undoes both.
 * Almost everything sent passes one gate, an enabled service together with m_Enabled, and is
 * refused with false otherwise. The connect section decides whether the header carries the real
 * device identifier, and a new session may ask for the advertising identifier, whose answer comes
 * back through a live-core lookup.
 */
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsCoreStats.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/Public/AnalyticsEventParams.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/AdvertisingIdentifier.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlatformIdentity.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GUID.h"

namespace TrelmEngine::Analytics
{
    namespace
    {
        // Read when a core is constructed, so SetRemoteSettingsCalls has to run before that.
        RemoteSettingsCalls s_RemoteSettingsCalls;
    }

    void AnalyticsCoreStats::SetRemoteSettingsCalls(const RemoteSettingsCalls& calls)
    {
        s_RemoteSettingsCalls = calls;
    }

    AnalyticsCoreStats::AnalyticsCoreStats()
        : m_RemoteSettings("prefs", s_RemoteSettingsCalls, false)
    {
        m_Prefix = "analytics";
        m_BaseVersion = 0;
        m_ProtocolVersion = 1;
        m_DeviceStatsAllowed = true;
        // Needs m_DeviceStatsAllowed, set just above. The connect settings may not exist yet, in
        // which case the service starts off and OnStart evaluates it again.
        RefreshDeviceStats();
    }

    AnalyticsCoreStats::~AnalyticsCoreStats()
    {
        // The session callbacks hold this pointer and must be gone before the members are. In a
        // destructor the call reaches this class's Shutdown, not an override further down; after
        // an earlier Shutdown it does nothing.
        Shutdown();
    }

    void AnalyticsCoreStats::Initialize()
    {
        // A second call would register the session callback twice.
        if (m_CoreInitialized)
            return;
        m_CoreInitialized = true;
        GetAnalyticsSessionCallbacks().Register(&OnSessionNotice, this);
        m_RemoteSettings.Attach(m_ConfigStore);
        m_FrameUpdates = true;
    }

    void AnalyticsCoreStats::Shutdown()
    {
        if (!m_CoreInitialized)
            return;
        m_CoreInitialized = false;
        m_FrameUpdates = false;
        m_RemoteSettings.Detach();
        GetAnalyticsSessionCallbacks().Unregister(&OnSessionNotice, this);
    }

    void AnalyticsCoreStats::OnSessionNotice(const void* core, uint32_t state, uint64_t sessionId, uint64_t elapsedMs, uint64_t count, uint32_t reason)
    {
        // The callback array passes user data as const; Initialize registered a non-const core, so
        // the cast restores what was given.
        const_cast<AnalyticsCoreStats*>(static_cast<const AnalyticsCoreStats*>(core))->OnSessionStateChanged(state, sessionId, elapsedMs, count, reason);
    }

    bool AnalyticsCoreStats::SendEvent(BaseAnalyticsEvent& event, bool dispatchNow)
    {
        // Events built in this class, such as "deviceInfo" and "appUpdate", pass through here too,
        // so they are dropped while no service is on.
        if (!HasEnabledServices() || !m_Enabled)
            return false;
        return BaseTrelmAnalytics::SendEvent(event, dispatchNow);
    }

    uint64_t AnalyticsCoreStats::GetPreviousSessionId() const
    {
        const AnalyticsSessionService* session = GetAnalyticsSessionService();
        // 0 stands for no previous session when there is no session service.
        return session != nullptr ? session->GetPreviousSessionId() : 0;
    }

    void AnalyticsCoreStats::ConfigureDispatcherKind()
    {
        m_Dispatcher.SetServiceType(1);
    }

    void AnalyticsCoreStats::SetServiceEnabled(const char* name, bool on)
    {
        const core::string key(name);
        if (on)
            m_EnabledServices.insert(key);
        else
            m_EnabledServices.erase(key);
        // Recomputed on each switch, because removing the last service must turn the flag off even
        // while m_Enabled stays true. Relaxed order is enough for a lone flag that announces no
        // other data.
        m_StatsAllowed.store(m_Enabled && HasEnabledServices(), std::memory_order_relaxed);
    }

    void AnalyticsCoreStats::RefreshDeviceStats()
    {
        const TrelmConnectSettings* settings = GetTrelmConnectSettings();
        // Each condition can turn the service off by itself, and absent settings count as off.
        // Going through SetServiceEnabled keeps m_StatsAllowed in step.
        SetServiceEnabled("deviceStats", m_DeviceStatsAllowed && m_Config.enabled && settings != nullptr && settings->m_Enabled);
    }

    core::string AnalyticsCoreStats::DeviceId() const
    {
        // Tested before the platform is asked, so the real identifier is not even fetched while
        // tracking is limited.
        if (m_TrackingLimited)
            return core::string("unknown");
        const char* vendor = PlatformDeviceUniqueIdentifier();
        return core::string(vendor != nullptr ? vendor : "");
    }

    void AnalyticsCoreStats::OnStart()
    {
        RefreshDeviceStats();
        // The header fields are filled before the base's start, so that it finds the current
        // identifier and build GUID in m_Header.
        m_Header.deviceid = DeviceId();
        const BuildSettings* build = GetBuildSettingsPtr();
        m_Header.build_guid = build != nullptr ? GUIDToString(build->buildGUID) : core::string();
        BaseTrelmAnalytics::OnStart();
    }

    void AnalyticsCoreStats::OnRun()
    {
        const TrelmConnectSettings* settings = GetTrelmConnectSettings();
        const bool adsEnabled = settings != nullptr && settings->m_TrelmAdsSettings.m_Enabled;
        // Asks only on a new session of an interactive run without a tracking limit, and then only
        // with ads enabled or on platform 11. A resumed session does not ask again.
        if (!m_TrackingLimited && m_NewSession && (adsEnabled || GetRuntimePlatform() == 11) && IsInteractiveRun())
        {
            AdvertisingIdentifierCallback callback;
            callback.function = &OnAdsAnswer;
            // The answer may come after this core went: it carries the core's identifier.
            callback.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(m_LiveId));
            RequestAdvertisingIdentifier(callback);
        }
        BaseTrelmAnalytics::OnRun();
    }

    void AnalyticsCoreStats::OnAdsAnswer(void* core, const core::string& adsId, bool trackingEnabled, const core::string& error)
    {
        // A core that has gone is not found and the answer is dropped. The downcast holds because
        // OnRun of this class is what put the identifier into the request.
        if (BaseTrelmAnalytics* live = FindLiveAnalyticsCore(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(core))))
            static_cast<AnalyticsCoreStats*>(live)->OnAdsIdReceived(adsId, trackingEnabled, error);
    }

    void AnalyticsCoreStats::OnAdsIdReceived(const core::string& adsId, bool trackingEnabled, const core::string& error)
    {
        // An error or an empty identifier sends nothing.
        if (!error.empty() || adsId.empty())
            return;
        DeviceInfoEvent ads(adsId, trackingEnabled);
        SendEvent(ads, false);
    }

    void AnalyticsCoreStats::ApplyConnectConfig(JSONRead& reader)
    {
        // The base goes first, so the switch read from m_Config below is the one from this
        // section.
        BaseTrelmAnalytics::ApplyConnectConfig(reader);
        const bool wasLimited = m_TrackingLimited;
        m_TrackingLimited = m_Config.limit_user_tracking;
        // Only a flip with a running dispatcher rewrites the header: going from false to true
        // replaces the identifier with "unknown" in the events' session header. Before the
        // dispatcher is initialized just the flag is kept, and DeviceId() uses it when OnStart
        // fills the header.
        if (wasLimited != m_TrackingLimited && m_Dispatcher.IsInitialized())
        {
            m_Header.deviceid = DeviceId();
            m_Dispatcher.SetSessionHeader(SerializeHeader(m_Header).c_str());
        }
    }

    void AnalyticsCoreStats::CheckDeviceAndUpdate(bool newSession)
    {
        const DeviceIdentity identity = DeviceIdentity::Current();
        // Compared with what the last check of this core saw; a difference in one of the four
        // fields is enough.
        const bool differed = !(identity.osVersion == m_DeviceIdentity.osVersion) || !(identity.appVersion == m_DeviceIdentity.appVersion) ||
                              !(identity.engineVersion == m_DeviceIdentity.engineVersion) || identity.debugBuild != m_DeviceIdentity.debugBuild;
        m_DeviceIdentity = identity;
        DeviceInfoEvent device(identity);
        if (!differed || device.GetHash() == m_Values.m_AppInfoHash)
            return;
        device.FillDevice();
        m_Values.m_AppInfoHash = device.GetHash();

        // A store without versions is a first run: an installation, not an update.
        const bool firstRun = m_Values.m_EngineVersion.empty() && m_Values.m_AppVersion.empty();
        bool updated = false;
        // Only a new session with stored versions can report an update. With "1.0" stored and
        // "1.1" running, "appUpdate" carries app_ver "1.1", and trelm_ver is left out unless the
        // engine changed as well.
        if (newSession && !firstRun)
        {
            const bool engineChanged = !(m_Values.m_EngineVersion == kAnalyticsEngineVersion);
            // A derived core that returns false from TracksAppVersion reports engine changes only.
            const bool appChanged = !(m_Values.m_AppVersion == identity.appVersion) && TracksAppVersion();
            if (engineChanged || appChanged)
            {
                updated = true;
                BaseAnalyticsEventWithParam update("appUpdate", kEventFlagsLifeCycle);
                if (engineChanged)
                    update.AddParam("trelm_ver", kAnalyticsEngineVersion);
                if (appChanged)
                    update.AddParam("app_ver", identity.appVersion.c_str());
                // Sent ahead of "deviceInfo", and before the stored versions are overwritten
                // below, since the comparison needs the old ones.
                SendEvent(update, true);
            }
        }
        SendEvent(device, true);
        // The versions are also stored on a first run and on a call for a session that is not new,
        // in both cases without an "appUpdate". What remains is a new session with no update to
        // report, which leaves them untouched.
        if (updated || !newSession || firstRun)
        {
            m_Values.m_EngineVersion = kAnalyticsEngineVersion;
            m_Values.m_AppVersion = identity.appVersion;
        }
        // The XR event follows only when the device event lists at least one VR device.
        if (!device.GetVRDevices().empty())
        {
            XRDeviceInfoEvent xr;
            SendEvent(xr, true);
        }
    }

    // --- IAnalytics ----------------------------------------------------------------------------

    bool AnalyticsCoreStats::ReportApiUsage(const char* apiName)
    {
        // Tested before the event is built, so a refused report costs nothing more.
        if (!HasEnabledServices() || !m_Enabled)
            return false;
        BaseAnalyticsEventWithParam usage("apiUsage", kEventFlagsPlain);
        usage.AddParam("api_name", apiName != nullptr ? apiName : "");
        return QueueEvent(usage, "analytics", 1, false, false);
    }

    bool AnalyticsCoreStats::SendEventWithParams(const char* name, const AnalyticsEventParams& params, int version, const char* prefix)
    {
        if (!HasEnabledServices() || !m_Enabled || name == nullptr)
            return false;
        // The event takes its writer by non-const reference, while the caller's parameters are
        // const. The event works on the caller's writer, so params must outlive the QueueEvent
        // call below.
        BaseAnalyticsEventWithParam event(name, kEventFlagsPlain, const_cast<JSONWrite&>(params.GetWriter()));
        // A null or empty prefix falls back to "analytics", the one ReportApiUsage uses.
        const char* usedPrefix = prefix != nullptr && prefix[0] != '\0' ? prefix : "analytics";
        return QueueEvent(event, usedPrefix, static_cast<uint32_t>(version), false, false);
    }

    bool AnalyticsCoreStats::SendEventWithParams(const char* name, const AnalyticsEventParams& params)
    {
        return SendEventWithParams(name, params, 1, "");
    }

    bool AnalyticsCoreStats::RegisterEvent(const char* name, int maxEventPerHour, int maxItems, const char* key, int version, const char* prefix, const char*)
    {
        if (!HasEnabledServices() || !m_Enabled)
            return false;
        // RegisterEventLimits answers with a code in which 0 means accepted; the interface reports
        // that as true.
        return RegisterEventLimits(name, maxEventPerHour, maxItems, key, version, prefix) == 0;
    }
}
