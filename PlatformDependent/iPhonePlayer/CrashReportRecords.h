#pragma once
// The engine's records appended to a native crash report, in protocol-buffer wire form:
// field 10 the managed exception, field 11 one log message, field 12 one metadata pair. Each
// record's length is measured by the same encoders first. Nothing here allocates or locks: the
// post-crash callback runs them in a signal handler.
#include "Modules/TrelmAnalytics/CrashReporting/CrashReportLogBuffer.h"
#include "Platform/CrashReporter/ProtobufWire.h"

#include <map>

namespace CrashReportRecords
{
    void WriteManagedException(wire::Sink& sink, const char* type, const char* message, const char* stackTrace);
    void WriteLogMessage(wire::Sink& sink, const CrashReportLogMessage& entry);
    void WriteMetadataPair(wire::Sink& sink, const core::string& key, const core::string& value);
    // Every entry oldest first, then every pair in key order. Only when no write of the log
    // buffer ran during the read (another thread may be logging as the process crashes): false,
    // nothing written, otherwise.
    bool WriteLogAndMetadata(wire::Sink& sink, const CrashReportLogBuffer& log, const std::map<core::string, core::string>& metadata);
}
