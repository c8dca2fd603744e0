#pragma once
// The kit's GPU texture over one engine texture updater, which it owns. Made and freed
// through the kit's allocator.

#include "Platform/Enlighten/GpuTexture.h"

#include <atomic>

class TrelmGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Null (nothing allocated) for a null updater or when the kit's allocator refuses.
    static TrelmGPUTexture* Create(Enlighten::IGpuTextureUpdater* updater);
    // Releases the updater, then frees the adapter.
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    explicit TrelmGPUTexture(Enlighten::IGpuTextureUpdater* updater) : m_Updater(updater) {}
    ~TrelmGPUTexture() override = default;

    Enlighten::IGpuTextureUpdater* m_Updater;
};

// The kit's counted objects the engine holds: an atomic count (std::atomic<int32_t>
// m_ReferenceCount) and Release, called when the last reference goes.
template<typename T>
void KitAddReference(T* object)
{
    object->m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst);
}

template<typename T>
void KitDropReference(T* object)
{
    if (object->m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) - 1 < 1)
        object->Release();
}
