#pragma once
// The continuous events' shared ownership: an atomic count starting at 1; the last Release
// deletes the object (made with TRELM_NEW under the cloud-service label).
#include <atomic>
#include <cstdint>

namespace TrelmEngine::Analytics::ContinuousEvent
{
    class RefCount
    {
    public:
        virtual ~RefCount() = default;
        void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
        void Release();
        int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    private:
        std::atomic<int32_t> m_RefCount{1};
    };

    // Lets a caller holding an EventData check which member type it is (a typed member answers
    // its own type's tag).
    class TemplateTypeSafety
    {
    public:
        virtual ~TemplateTypeSafety() = default;
        virtual const void* GetTypeTag() const = 0;
    };
}
