#include "Runtime/Allocator/PageAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Allocator/PageAllocator"

namespace
{
    // The largest memory the page table can describe, for the message.
    constexpr int64_t kReportedLimit = 268435456;
}

void PageAllocator::Init(const char* name, MemLabelId label)
{
    m_Name = name;
    m_Label = label;
}

void* PageAllocator::AllocatePage(size_t size)
{
    const int32_t index = m_PageCount.fetch_add(1, std::memory_order_relaxed);
    if (index >= kMaxPages)
    {
        const core::string limit = FormatByteSize(kReportedLimit);
        TRELM_LOG_MODE(LogMode::kFatalError, 30, 0, "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, limit.c_str());
        return nullptr;
    }
    void* page = AllocateLabelled(size, 64, m_Label, kAllocateOptionNone, TRELM_LOG_SOURCE, 36);
    m_Pages[index] = page;
    return page;
}

void PageAllocator::ReleaseAll()
{
    const int32_t count = std::min(m_PageCount.load(std::memory_order_relaxed), kMaxPages);
    for (int32_t i = 0; i < count; ++i)
    {
        FreeLabelled(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_relaxed);
}
