#pragma once
// The analytics core's services: the set of enabled services ("analytics", "deviceStats"), the
// header's device identity ("deviceid" becomes "unknown" while the server limits tracking), the
// advertising identifier on a new session, the device and update check with "deviceInfo",
// "appUpdate" and "xrDeviceInfo", the "connect" section's tracking switch and the interface
// other modules send through (IAnalytics).
#include "Modules/TrelmAnalytics/CoreStats/BaseTrelmAnalytics.h"
#include "Modules/TrelmAnalytics/CoreStats/RemoteSettingsNotifier.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsJSONForms.h"
#include "Modules/TrelmAnalytics/Public/Events/DeviceInfoEvent.h"
#include "Runtime/Interfaces/IAnalytics.h"

namespace TrelmEngine::Analytics
{
    class AnalyticsCoreStats : public BaseTrelmAnalytics, public IAnalytics
    {
    public:
        AnalyticsCoreStats();
        ~AnalyticsCoreStats() override;

        virtual void Initialize();
        virtual void Shutdown();

        bool TracksAppVersion() const override { return true; }
        bool SendEvent(BaseAnalyticsEvent& event, bool dispatchNow) override;
        uint64_t GetPreviousSessionId() const override;
        void ConfigureDispatcherKind() override;
        bool HasEnabledServices() const override { return !m_EnabledServices.empty(); }

        // IAnalytics: refused (false) unless a service is on and the configuration is enabled.
        bool ReportApiUsage(const char* apiName) override;
        bool SendEventWithParams(const char* name, const AnalyticsEventParams& params, int version, const char* prefix) override;
        bool SendEventWithParams(const char* name, const AnalyticsEventParams& params) override;
        bool RegisterEvent(const char* name, int maxEventPerHour, int maxItems, const char* key, int version, const char* prefix, const char* metadata) override;

        // The advertising identifier's answer: a second "deviceInfo" with it, when there is one.
        void OnAdsIdReceived(const core::string& adsId, bool trackingEnabled, const core::string& error);

        // The script side's remote-settings functions, for cores made after the call (none: the
        // notices are not told).
        static void SetRemoteSettingsCalls(const RemoteSettingsCalls& calls);

        // A service ("performance", ...) on or off; "dispatcherStats" goes while one is on.
        void SetServiceEnabled(const char* name, bool on);
        bool IsServiceEnabled(const char* name) const { return m_EnabledServices.count(core::string(name)) != 0; }
        bool IsTrackingLimited() const { return m_TrackingLimited; }
        const RemoteSettingsNotifier& GetRemoteSettings() const { return m_RemoteSettings; }

    protected:
        void OnStart() override;
        void OnRun() override;
        void ApplyConnectConfig(JSONRead& reader) override;
        void CheckDeviceAndUpdate(bool newSession) override;

        void RefreshDeviceStats();
        core::string DeviceId() const;

        RemoteSettingsNotifier m_RemoteSettings;
        bool m_CoreInitialized = false;
        bool m_TrackingLimited = false;
        bool m_DeviceStatsAllowed = true;
        AnalyticsNameSet m_EnabledServices;
        DeviceIdentity m_DeviceIdentity;

    private:
        static void OnSessionNotice(const void* core, uint32_t state, uint64_t sessionId, uint64_t elapsedMs, uint64_t count, uint32_t reason);
        static void OnAdsAnswer(void* core, const core::string& adsId, bool trackingEnabled, const core::string& error);
    };
}
