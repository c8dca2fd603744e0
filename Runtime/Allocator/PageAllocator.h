#pragma once
// PageAllocator: hands out pages under a label and frees them all at once (render node queues,
// LinearBlockAllocator). At most 8,192 pages; the 8,193rd request logs an error and gives null.
// AllocatePage may run on several threads at once; ReleaseAll may not run beside it.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PageAllocator
{
public:
    static constexpr int32_t kMaxPages = 8192;

    PageAllocator() = default;
    ~PageAllocator() { ReleaseAll(); }
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // name appears in the out-of-pages message and must outlive the allocator.
    void Init(const char* name, MemLabelId label);
    // size bytes, 64-byte aligned.
    void* AllocatePage(size_t size);
    void ReleaseAll();

    int32_t GetPageCount() const { return m_PageCount.load(std::memory_order_relaxed); }

private:
    MemLabelId m_Label = kMemDefault;
    const char* m_Name = "";
    // Only the first m_PageCount entries are ever read: left unwritten, so a queue made each
    // frame does not clear 64 KiB it will not use.
    void* m_Pages[kMaxPages];
    std::atomic<int32_t> m_PageCount{0};
};
