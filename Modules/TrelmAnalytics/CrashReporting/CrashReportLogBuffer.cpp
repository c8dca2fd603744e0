#include "Modules/TrelmAnalytics/CrashReporting/CrashReportLogBuffer.h"

#include <algorithm>

void CrashReportLogBuffer::Add(const char* message, uint64_t ts, uint32_t frame, int32_t type)
{
    if (m_Slots.empty())
        return;
    m_Writers.fetch_add(1, std::memory_order_acq_rel);
    CrashReportLogMessage& slot = m_Slots[m_Position];
    slot.message = CutText(message, CrashReport::kMaxMessage);
    slot.ts = ts;
    slot.frame = frame;
    slot.type = type;
    if (++m_Position == m_Slots.size())
    {
        m_Position = 0;
        m_Wrapped = true;
    }
    m_Writes.fetch_add(1, std::memory_order_acq_rel);
    m_Writers.fetch_sub(1, std::memory_order_acq_rel);
}

std::vector<CrashReportLogMessage> CrashReportLogBuffer::GetEntries() const
{
    std::vector<CrashReportLogMessage> entries;
    const size_t count = GetEntryCount();
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        entries.push_back(GetEntry(i));
    return entries;
}

const CrashReportLogMessage& CrashReportLogBuffer::GetEntry(size_t index) const
{
    // Wrapped, the oldest is at the write position.
    const size_t start = m_Wrapped ? m_Position : 0;
    return m_Slots[(start + index) % m_Slots.size()];
}

void CrashReportLogBuffer::Resize(size_t capacity)
{
    if (capacity == m_Slots.size())
        return;
    m_Writers.fetch_add(1, std::memory_order_acq_rel);
    std::vector<CrashReportLogMessage> entries = GetEntries();
    const size_t kept = std::min(entries.size(), capacity);
    std::vector<CrashReportLogMessage> slots(capacity);
    std::move(entries.end() - std::ptrdiff_t(kept), entries.end(), slots.begin());
    m_Slots.swap(slots);
    m_Wrapped = kept == capacity && capacity != 0;
    m_Position = m_Wrapped ? 0 : kept;
    m_Writes.fetch_add(1, std::memory_order_acq_rel);
    m_Writers.fetch_sub(1, std::memory_order_acq_rel);
}
