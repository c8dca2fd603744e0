#pragma once
// The newest log messages, kept for crash reports: a ring of slots (10 by default). Its owner
// locks around every use; while a write runs the writer count is raised, so a reader that can
// take no lock (the platform's crash handler, in a signal handler) reads only while it is 0,
// and keeps what it read only when the write count did not move meanwhile.
#include "Modules/TrelmAnalytics/CrashReporting/CrashReport.h"

#include <atomic>
#include <vector>

class CrashReportLogBuffer
{
public:
    explicit CrashReportLogBuffer(size_t capacity = 10) : m_Slots(capacity) {}

    // The message cut to 1,024 characters into the slot at the write position; nothing with
    // no slots.
    void Add(const char* message, uint64_t ts, uint32_t frame, int32_t type);
    // Keeps the newest min(entries, capacity) entries, oldest first from slot 0.
    void Resize(size_t capacity);
    size_t GetCapacity() const { return m_Slots.size(); }
    // The entries, oldest first.
    std::vector<CrashReportLogMessage> GetEntries() const;
    // The same without allocating, for a crash handler (read while GetWriterCount() is 0):
    // entry 0 is the oldest, index below GetEntryCount().
    size_t GetEntryCount() const { return m_Wrapped ? m_Slots.size() : m_Position; }
    const CrashReportLogMessage& GetEntry(size_t index) const;

    // Non-zero while a write runs.
    int32_t GetWriterCount() const { return m_Writers.load(std::memory_order_acquire); }
    // Raised by every finished write: a reader that saw it unchanged, and no writer, before and
    // after its read, read entries no write touched meanwhile.
    uint64_t GetWriteCount() const { return m_Writes.load(std::memory_order_acquire); }

private:
    std::vector<CrashReportLogMessage> m_Slots;
    size_t m_Position = 0;
    bool m_Wrapped = false;
    std::atomic<int32_t> m_Writers{0};
    std::atomic<uint64_t> m_Writes{0};
};
