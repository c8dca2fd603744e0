/*
 * Creates, counts and frees the falloff table and its separate block of values, both under the GI
 * label, with Release destroying by hand what Create placed into raw memory.
 */
#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <new>

TrelmInputLightFalloffTable::TrelmInputLightFalloffTable()
{
    m_Values = static_cast<float*>(TRELM_MALLOC_ALIGNED(kMemGI, kValueCount * sizeof(float), alignof(float)));
    std::fill(m_Values, m_Values + kValueCount, 0.0f);
}

TrelmInputLightFalloffTable::~TrelmInputLightFalloffTable()
{
    ReleaseValues();
}

TrelmInputLightFalloffTable* TrelmInputLightFalloffTable::Create()
{
    void* memory = TRELM_MALLOC_ALIGNED(kMemGI, sizeof(TrelmInputLightFalloffTable), alignof(TrelmInputLightFalloffTable));
    return new (memory) TrelmInputLightFalloffTable();
}

void TrelmInputLightFalloffTable::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    // Pairs with the releasing decrements, so other holders' writes are visible before the memory
    // goes.
    std::atomic_thread_fence(std::memory_order_acquire);
    ReleaseValues();
    // Taken before the destructor, while the object's dynamic type still leads to the start of its
    // whole block.
    void* block = dynamic_cast<void*>(this);
    this->~TrelmInputLightFalloffTable();
    TRELM_FREE(kMemGI, block);
}

void TrelmInputLightFalloffTable::ReleaseValues()
{
    if (m_Values != nullptr)
        TRELM_FREE(kMemGI, m_Values);
    m_Values = nullptr;
}
