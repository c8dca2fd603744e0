#pragma once
// Sends crash reports to the connected services' crash address
// ("<m_EventUrl>/api/v2/projects/<cloud project>/reports"): every distinct managed exception
// the log reports at once, how often it recurred when the session pauses or stops or the player
// quits, and the previous run's native crash the platform recorded. The newest log messages go
// with each exception report. More than 100 distinct exceptions or more than 10,000 repeats of
// one between flushes: everything is flushed and the reporter stays silent for the run.
//
// The log hook runs on whichever thread logs: the table, the log buffer and the cached values
// are used under the reporter's mutex, the flags are atomics. The log buffer's writer count
// tells a reader that can take no lock (a crash handler) when the entries are being written.
#include "Modules/TrelmAnalytics/CrashReporting/CrashReportLogBuffer.h"
#include "Runtime/Logging/LogRecord.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

class CrashReportingSettings;

class CrashReporter
{
public:
    static constexpr size_t kMaxLogBufferSize = 50;
    static constexpr size_t kMaxReports = 100;
    static constexpr uint32_t kMaxRepeats = 10000;

    // The process's reporter, its callbacks registered; Destroy undoes both.
    static void Create();
    static void Destroy();

    // Copies the switch; when on, forms the address, sizes the log buffer, caches the device
    // values and, the first time, sends the pending native report.
    void Configure(const CrashReportingSettings& settings);
    // Configure with the loaded connected settings' crash record; nothing without them.
    void ConfigureFromSettings();
    void RegisterCallbacks();
    void UnregisterCallbacks();
    // False with the error text when size is above 50 (the buffer unchanged).
    bool SetLogBufferSize(size_t size, core::string* error);
    // type 4: the exception's report; other types into the log buffer.
    void OnLogMessage(const char* exceptionType, const char* message, const char* stackTrace, int32_t type);
    // Uploads every report with occurrences since it was sent; empties the table.
    size_t FlushExceptionReports();
    // The platform's report of the previous run, filled and sent (none on this machine).
    void SendPendingNativeReport();

    void SetSessionId(uint64_t sessionId) { m_SessionId.store(sessionId, std::memory_order_relaxed); }
    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire); }
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_acquire); }
    const core::string& GetUploadUrl() const { return m_UploadUrl; }
    size_t GetLogBufferCapacity();
    size_t GetPendingReportCount();
    // The log buffer and the metadata for a reader that can take no lock: read them only while
    // GetWriterCount() is 0 (the metadata table is written on the main thread only).
    const CrashReportLogBuffer& GetLogBuffer() const { return m_LogBuffer; }
    const std::map<core::string, core::string>& GetMetadata() const { return m_Metadata; }

    // The pending native report of the previous run (made with TRELM_NEW under the
    // "CrashReporter" label; the reporter then owns it), or null; null source: none.
    using NativeReportSource = CrashReport* (*)();
    static void SetNativeReportSource(NativeReportSource source);
    // Where reports go (a request per report); null: the engine's web request.
    using UploadFunction = void (*)(const core::string& url, const core::string& body);
    static void SetUploadForTests(UploadFunction upload);

    // Create makes the process's one.
    CrashReporter() = default;

private:
    // The report's own fields kept, the device's from the template, the log buffer's entries
    // (withLogs) and the metadata. Under the mutex.
    void FillReport(CrashReport& report, bool withLogs);
    // The device, build and screen fields, read now (main thread).
    void FillTemplate(CrashReport& report);
    // A fire-and-forget POST of the text (never under the mutex).
    void Upload(const core::string& body);
    void StopReporting();
    void RegisterLogHook();
    static void OnLog(const void* reporter, const LogRecord& record, LogType type, bool isMainThread);

    std::atomic<bool> m_Initialized{false};
    std::atomic<bool> m_Enabled{false};
    core::string m_UploadUrl;
    std::recursive_mutex m_Mutex;
    std::map<std::pair<uint64_t, uint64_t>, CrashReport> m_Reports;
    CrashReportLogBuffer m_LogBuffer{10};
    std::map<core::string, core::string> m_Metadata;
    int32_t m_ScreenDpi = 0;
    uint32_t m_GraphicsApi = 0;
    uint32_t m_GraphicsCaps = 0;
    CrashReport m_Template;
    std::atomic<uint64_t> m_SessionId{0};
};

CrashReporter* GetCrashReporter();
