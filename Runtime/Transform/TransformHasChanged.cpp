/*
 * Keeps the flag as one system bit in m_Changed, found through the dispatch's has-changed mask.
 * While that mask is 0, as after clean-up, the getter returns false and the setter changes
 * nothing.
 */
#include "Runtime/Transform/TransformHasChanged.h"

#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
    int32_t s_HasChangedSystem = -1;
}

bool RegisterTransformHasChangedSystem(const TypeRecord& transformType)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    const uint32_t kinds = TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale;
    s_HasChangedSystem = dispatch.RegisterSystemForTypes("gHasChangedDeprecatedSystem", transformType, kinds);
    // A negative index means registration failed and cannot be a shift count, so the mask becomes
    // 0.
    dispatch.SetHasChangedMask(s_HasChangedSystem < 0 ? 0 : uint64_t(1) << s_HasChangedSystem);
    return s_HasChangedSystem >= 0;
}

void UnregisterTransformHasChangedSystem()
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    dispatch.UnregisterSystem(&s_HasChangedSystem);
    dispatch.SetHasChangedMask(0);
}

bool GetTransformHasChanged(TransformAccess access)
{
    return (access.hierarchy->m_Changed[access.index] & GetTransformChangeDispatch().GetHasChangedMask()) != 0;
}

void SetTransformHasChanged(TransformAccess access, bool value)
{
    const uint64_t mask = GetTransformChangeDispatch().GetHasChangedMask();
    TransformHierarchy& h = *access.hierarchy;
    if (value)
    {
        h.m_Changed[access.index] |= mask;
        // m_ChangedAny is an upper bound, so a set bit must go in, while clearing leaves it
        // because other slots may still hold it.
        h.m_ChangedAny |= mask;
    }
    else
        h.m_Changed[access.index] &= ~mask;
}
