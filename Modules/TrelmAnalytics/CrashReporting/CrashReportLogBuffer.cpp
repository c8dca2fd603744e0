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
    m_Writers.fetch_sub(1, std::memory_order_acq_rel);
}

std::vector<CrashReportLogMessage> CrashReportLogBuffer::GetEntries() const
{
    std::vector<CrashReportLogMessage> entries;
    if (m_Wrapped)
        entries.insert(entries.end(), m_Slots.begin() + std::ptrdiff_t(m_Position), m_Slots.end());
    entries.insert(entries.end(), m_Slots.begin(), m_Slots.begin() + std::ptrdiff_t(m_Position));
    return entries;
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
    m_Writers.fetch_sub(1, std::memory_order_acq_rel);
}
