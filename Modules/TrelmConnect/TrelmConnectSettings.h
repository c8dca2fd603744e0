#pragma once
// TrelmConnectSettings: the project's connected-service settings, the global manager of slot 17,
// loaded from "globalgamemanagers" (stored version 1, class 310): the top-level switch and test
// mode, the analytics addresses, and one record each for crash reporting, analytics,
// advertising and performance reporting. Data only: the services read it when they start and
// nothing changes it at run time. Main thread.

#include "Modules/TrelmConnect/CrashReportingSettings.h"
#include "Modules/TrelmConnect/PerformanceReportingSettings.h"
#include "Modules/TrelmConnect/TrelmAds/TrelmAdsSettings.h"
#include "Modules/TrelmConnect/TrelmAnalyticsSettings.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class TrelmConnectSettings : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(TrelmConnectSettings, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(TrelmConnectSettings)
public:
    // The records with their defaults, registered in list order with this as their owner.
    explicit TrelmConnectSettings(MemLabelId label);

    // Clears the switch, the test mode and the start mode (the addresses stay), then resets
    // every record in list order.
    void Reset() override;

    bool IsEnabled() const { return m_Enabled; }

    // In test mode the stored start mode when it is 0, 1 or 2; otherwise startMode unchanged.
    int32_t SelectStartMode(int32_t startMode) const;
    // The older events address: m_EventOldUrl, or m_EventUrl when that is empty.
    const core::string& GetEventOldUrl() const;

    // Crash reporting, analytics, advertising, performance reporting.
    const dynamic_array<BaseConnectSettings*>& GetSettingsList() const { return m_SettingsList; }

    bool m_Enabled;
    bool m_TestMode;
    core::string m_EventOldUrl;
    core::string m_EventUrl;
    core::string m_ConfigUrl;
    int32_t m_TestInitMode; // the analytics start mode in test mode: 0, 1 or 2 (others ignored)
    CrashReportingSettings m_CrashReportingSettings;
    TrelmAnalyticsSettings m_TrelmAnalyticsSettings;
    TrelmAdsSettings m_TrelmAdsSettings;
    PerformanceReportingSettings m_PerformanceReportingSettings;

protected:
    // Releases every record in list order.
    ~TrelmConnectSettings() override;

private:
    void InitializeSettings();

    dynamic_array<BaseConnectSettings*> m_SettingsList; // not stored
};

// Manager slot 17; null when the settings were not loaded.
TrelmConnectSettings* GetTrelmConnectSettings();
// The records of the loaded settings; null before they are loaded.
CrashReportingSettings* GetCrashReportingSettings();
TrelmAnalyticsSettings* GetTrelmAnalyticsSettings();
PerformanceReportingSettings* GetPerformanceReportingSettings();

// The cloud user id an earlier run left in the analytics "values" file, under the documents
// folder and the project's cloud project id; "" when there is none.
core::string ReadCloudUserIdFromAnalyticsValues();
// The same under documentsFolder and projectId: "<documents>/Trelm/<project>/Analytics/values",
// else ".../Cloud/Analytics/values" (the second is not opened when the first opens).
core::string ReadCloudUserIdFromAnalyticsValues(const char* documentsFolder, const char* projectId);
