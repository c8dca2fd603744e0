#include "Modules/TrelmConnect/TrelmConnectSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <string_view>

TRELM_IMPLEMENT_OBJECT_CLASS(TrelmConnectSettings)

TrelmConnectSettings::TrelmConnectSettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_Enabled(false)
    , m_TestMode(false)
    , m_EventOldUrl(label)
    , m_EventUrl(label)
    , m_ConfigUrl(label)
    , m_TestInitMode(0)
    , m_SettingsList(label)
{
    InitializeSettings();
}

TrelmConnectSettings::~TrelmConnectSettings()
{
    for (BaseConnectSettings* record : m_SettingsList)
        record->Release();
}

void TrelmConnectSettings::InitializeSettings()
{
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    for (BaseConnectSettings* record : {static_cast<BaseConnectSettings*>(&m_CrashReportingSettings),
                                        static_cast<BaseConnectSettings*>(&m_TrelmAnalyticsSettings),
                                        static_cast<BaseConnectSettings*>(&m_TrelmAdsSettings),
                                        static_cast<BaseConnectSettings*>(&m_PerformanceReportingSettings)})
    {
        m_SettingsList.push_back(record);
        record->InitializeSettings(this);
    }
}

void TrelmConnectSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    for (BaseConnectSettings* record : m_SettingsList)
        record->ResetToDefaults();
}

int32_t TrelmConnectSettings::SelectStartMode(int32_t startMode) const
{
    if (m_TestMode && m_TestInitMode >= 0 && m_TestInitMode <= 2)
        return m_TestInitMode;
    return startMode;
}

const core::string& TrelmConnectSettings::GetEventOldUrl() const
{
    return m_EventOldUrl.empty() ? m_EventUrl : m_EventOldUrl;
}

template<class TransferFunction>
void TrelmConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_EventOldUrl, "m_EventOldUrl");
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Transfer(m_ConfigUrl, "m_ConfigUrl");
    transfer.Transfer(m_TestInitMode, "m_TestInitMode");
    transfer.Align();
    transfer.Transfer(m_CrashReportingSettings, "CrashReportingSettings");
    transfer.Transfer(m_TrelmAnalyticsSettings, "TrelmAnalyticsSettings");
    transfer.Transfer(m_TrelmAdsSettings, "TrelmAdsSettings");
    transfer.Transfer(m_PerformanceReportingSettings, "PerformanceReportingSettings");
}
TRELM_IMPLEMENT_SERIALIZE(TrelmConnectSettings)

TrelmConnectSettings* GetTrelmConnectSettings()
{
    Object* manager = GetManagerFromContext(ManagerContext::kTrelmConnectSettings);
    return manager != nullptr && manager->IsDerivedFrom(TrelmConnectSettings::GetTypeStatic()) ? static_cast<TrelmConnectSettings*>(manager) : nullptr;
}

CrashReportingSettings* GetCrashReportingSettings()
{
    TrelmConnectSettings* settings = GetTrelmConnectSettings();
    return settings != nullptr ? &settings->m_CrashReportingSettings : nullptr;
}

TrelmAnalyticsSettings* GetTrelmAnalyticsSettings()
{
    TrelmConnectSettings* settings = GetTrelmConnectSettings();
    return settings != nullptr ? &settings->m_TrelmAnalyticsSettings : nullptr;
}

PerformanceReportingSettings* GetPerformanceReportingSettings()
{
    TrelmConnectSettings* settings = GetTrelmConnectSettings();
    return settings != nullptr ? &settings->m_PerformanceReportingSettings : nullptr;
}

namespace
{
    // The whole file, or false when it does not open.
    bool ReadValuesFile(const core::string& path, core::string& text)
    {
        File file;
        if (!file.Open(path.c_str(), kFileOpenRead, 0))
            return false;
        const uint64_t length = file.GetFileLength();
        if (length > 0)
        {
            text.resize(size_t(length));
            text.resize(size_t(file.Read(text.data(), length)));
        }
        file.Close();
        return true;
    }
}

core::string ReadCloudUserIdFromAnalyticsValues()
{
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const core::string projectId = player != nullptr ? player->GetCloudProjectId() : core::string();
    return ReadCloudUserIdFromAnalyticsValues(GetPersistentDataPath().c_str(), projectId.c_str());
}

core::string ReadCloudUserIdFromAnalyticsValues(const char* documentsFolder, const char* projectId)
{
    static constexpr std::string_view kKey = "\"userid\":\"";
    core::string text(kMemTempAlloc);
    if (!ReadValuesFile(AppendPathName(Format("%s/Trelm/%s/Analytics", documentsFolder, projectId).c_str(), "values"), text) &&
        !ReadValuesFile(AppendPathName(Format("%s/Trelm/%s/Cloud/Analytics", documentsFolder, projectId).c_str(), "values"), text))
        return core::string();
    const std::string_view view(text.c_str(), text.size());
    const size_t key = view.find(kKey);
    if (key == std::string_view::npos)
        return core::string();
    const size_t start = key + kKey.size();
    const size_t end = view.find('"', start);
    if (end == std::string_view::npos)
        return core::string();
    return core::string(view.substr(start, end - start), kMemString);
}
