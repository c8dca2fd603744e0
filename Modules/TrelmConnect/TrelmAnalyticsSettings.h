#pragma once
// Analytics' switch and start-up choice; its test mode is stored only.

#include "Modules/TrelmConnect/BaseConnectSettings.h"

class TrelmAnalyticsSettings : public BaseConnectSettings
{
public:
    void ResetToDefaults() override;

    static const char* GetTypeString() { return "TrelmAnalyticsSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_TestMode = false;
    bool m_InitializeOnStartup = true;
};
