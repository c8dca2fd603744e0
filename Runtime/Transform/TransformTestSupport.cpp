#include "Runtime/Transform/TransformTestSupport.h"

#include "Runtime/Transform/TransformChangeDispatch.h"

TransformHierarchy* MakeTestHierarchy(const std::vector<int32_t>& parents, uint32_t extraCapacity)
{
    const uint32_t n = uint32_t(parents.size());
    TransformHierarchy* h = TransformHierarchy::Create(n + extraCapacity, kMemTransform);
    ReserveFront(*h, int32_t(n) - 1);
    for (uint32_t i = 0; i < n; ++i)
    {
        h->m_Parent[i] = parents[i];
        h->m_Local[i] = TransformTRS{ Vector3f::zero, 0.0f, Quaternionf::identity, Vector3f::one, 0.0f };
        h->m_SubtreeSize[i] = 0;
    }
    for (uint32_t i = 0; i < n; ++i)
        AddSubtreeSize(*h, int32_t(i), 1);
    return h;
}

std::vector<int32_t> UsedChain(const TransformHierarchy& h)
{
    std::vector<int32_t> chain;
    for (int32_t i = 0; i != -1 && chain.size() <= h.m_Capacity; i = h.m_Next[i])
        chain.push_back(i);
    return chain;
}

std::vector<int32_t> FreeChainOf(const TransformHierarchy& h)
{
    std::vector<int32_t> chain;
    for (int32_t i = h.m_FreeHead; i != -1 && chain.size() <= h.m_Capacity; i = h.m_Next[i])
        chain.push_back(i);
    return chain;
}

ScopedChangeSystem::ScopedChangeSystem(const char* name, uint32_t kinds)
    : m_Bit(GetTransformChangeDispatch().RegisterSystem(name, kinds))
{
}

ScopedChangeSystem::~ScopedChangeSystem()
{
    GetTransformChangeDispatch().UnregisterSystem(&m_Bit);
}

void ScopedChangeSystem::InterestAll(TransformHierarchy& h) const
{
    for (int32_t slot : UsedChain(h))
        GetTransformChangeDispatch().SetSystemInterested(h, uint32_t(slot), m_Bit, true);
}
