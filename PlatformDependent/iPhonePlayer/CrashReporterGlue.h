#pragma once
// Native crash reports between the platform's crash reporter and the engine's crash reporting.
// At start the previous run's report is archived into the crash-report folder and copied to
// "crash-pending.plcrash"; the engine's crash reporting converts that copy into a CrashReport
// and sends it. During a crash the post-crash callback appends the engine's data (the managed
// exception that ended the process, the recent log, the user metadata) to the live report.
#include "Modules/TrelmAnalytics/CrashReporting/CrashReport.h"
#include "Platform/CrashReporter/CrashReportParser.h"

#include <csignal>

// The platform start-up's first step (main thread).
void StartCrashReporter();
// Registers the post-crash callback once; a second call logs and changes nothing.
void InstallCrashCallback();
// The post-crash callback, in the signal handler: appends with open/write/fsync/close only.
void CrashCallbackAppendEngineData(siginfo_t* info, void* userContext, void* context);
// Keeps the texts for the crash that TrapForCrashReport then causes.
void RecordManagedExceptionForCrashReport(const core::string& type, const core::string& message, const core::string& stackTrace);
// Ends the process with a breakpoint trap, through the crash reporter's handler.
[[noreturn]] void TrapForCrashReport();
// A script exception nothing handled: on the main thread the texts are recorded and the process
// trapped (no return); on another thread 0, nothing done.
int TrelmReportUnhandledException(const core::string& type, const core::string& message, const core::string& stackTrace);
// The pending copy as a new native CrashReport (TRELM_NEW under the "CrashReporter" label, the
// caller owns it), the copy deleted; null when there is none or it cannot be read. Main thread.
CrashReport* IPhoneCrashReporterInit();
// "<caches>/CrashReports".
core::string GetCrashReportsFolder();
// "<caches>/TrelmCrashReporter/<bundle id, '/' as '_'>/live_report.plcrash"; without a usable
// identifier the program's file name stands in.
core::string GetLiveCrashReportPath();
// The first image whose [base, base + size) holds the address, *isFirst telling whether it is
// the report's first; null when none.
const CrashReportImageInfo* FindReportImageForAddress(const ParsedCrashReport& report, uint64_t address, bool* isFirst);

namespace CrashReporterGlueTesting
{
    // Forgets the installed callback and the recorded exception.
    void Reset();
}
