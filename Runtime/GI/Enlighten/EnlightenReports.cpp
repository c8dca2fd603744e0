#include "Runtime/GI/Enlighten/EnlightenReports.h"

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "./Runtime/GI/Enlighten/EnlightenReports"

namespace
{
    // The kit's own text goes out under the kit's tag: its reports carry no file of ours.
    void ForwardReport(Geo::Severity severity, const char* message, void*)
    {
        const int mode = severity == Geo::Severity::Error ? LogMode::kError : severity == Geo::Severity::Warning ? LogMode::kWarning : LogMode::kLog;
        TRELM_LOG_MODE(mode, 0, 0, "%s", message);
    }
}

void InstallEnlightenReportHandler()
{
    Geo::SetReportHandler(&ForwardReport, nullptr);
}

void UninstallEnlightenReportHandler()
{
    Geo::SetReportHandler(nullptr, nullptr);
}
