#pragma once
// Performance reporting's switch alone.

#include "Modules/TrelmConnect/BaseConnectSettings.h"

class PerformanceReportingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "PerformanceReportingSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
