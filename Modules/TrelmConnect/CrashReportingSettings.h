#pragma once
// Crash reporting's switch, its upload address and how many log lines a report keeps.

#include "Modules/TrelmConnect/BaseConnectSettings.h"
#include "Runtime/Core/Containers/String.h"

class CrashReportingSettings : public BaseConnectSettings
{
public:
    CrashReportingSettings();
    // The defaults, except the upload address, which stays.
    void ResetToDefaults() override;

    static const char* GetTypeString() { return "CrashReportingSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_EventUrl;
    uint32_t m_LogBufferSize = 10; // the reporter keeps at most 50
};
