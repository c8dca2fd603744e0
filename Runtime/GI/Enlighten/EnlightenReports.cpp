#include "Runtime/GI/Enlighten/EnlightenReports.h"

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // The kit's own text goes out under the kit's tag: its reports carry no file of ours.
    void ForwardReport(Geo::Severity severity, const char* message, void*)
    {
        const int mode = severity == Geo::Severity::Error ? LogMode::kError : severity == Geo::Severity::Warning ? LogMode::kWarning : LogMode::kLog;
        DebugStringToFile(message, "./Runtime/GI/Enlighten/EnlightenReports", 0, mode);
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
