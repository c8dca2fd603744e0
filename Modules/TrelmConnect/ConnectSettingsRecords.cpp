#include "Modules/TrelmConnect/CrashReportingSettings.h"
#include "Modules/TrelmConnect/PerformanceReportingSettings.h"
#include "Modules/TrelmConnect/TrelmAds/TrelmAdsSettings.h"
#include "Modules/TrelmConnect/TrelmAnalyticsSettings.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/Serialize/SerializeRecordTransfer.h"

CrashReportingSettings::CrashReportingSettings() = default;

void CrashReportingSettings::ResetToDefaults()
{
    m_Enabled = false;
    m_LogBufferSize = 10;
}

template<class TransferFunction>
void CrashReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(m_LogBufferSize, "m_LogBufferSize");
    transfer.Align();
}
TRELM_INSTANTIATE_TRANSFER(CrashReportingSettings)

void TrelmAnalyticsSettings::ResetToDefaults()
{
    m_Enabled = false;
    m_TestMode = false;
    m_InitializeOnStartup = true;
}

template<class TransferFunction>
void TrelmAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Align();
}
TRELM_INSTANTIATE_TRANSFER(TrelmAnalyticsSettings)

TrelmAdsSettings::TrelmAdsSettings() = default;

void TrelmAdsSettings::ResetToDefaults()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_GameId.assign("", 0);
}

const core::string& TrelmAdsSettings::GetGameId(int32_t platform) const
{
    (void)platform;
    return m_GameId;
}

template<class TransferFunction>
void TrelmAdsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_GameId, "m_GameId");
}
TRELM_INSTANTIATE_TRANSFER(TrelmAdsSettings)

template<class TransferFunction>
void PerformanceReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}
TRELM_INSTANTIATE_TRANSFER(PerformanceReportingSettings)

TrelmAdsSettings* GetTrelmAdsSettings()
{
    TrelmConnectSettings* settings = GetTrelmConnectSettings();
    return settings != nullptr ? &settings->m_TrelmAdsSettings : nullptr;
}
