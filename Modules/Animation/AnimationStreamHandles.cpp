/*
 * Answers the animator's calls about stream handles while the handle list is empty. ResolveAll,
 * RefreshTransforms and ReadPropertyValues do nothing, HasUnresolvableTransform looks up transform
 * handles in the skeleton, and Destroy releases the internal clip and empties the lists of bound
 * objects.
 */
#include "Modules/Animation/AnimationStreamHandles.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Runtime/Misc/GameObjectUtility.h"

AnimationStreamHandles::AnimationStreamHandles()
    : m_Handles(kMemAnimation)
    , m_BoundTransforms(kMemAnimation)
    , m_BoundProperties(kMemAnimation)
{
}

// No script job can add a handle yet: with every list empty, resolving, refreshing and reading
// have nothing to visit.
void AnimationStreamHandles::ResolveAll(const AnimationPlayableBindingContext&) {}
void AnimationStreamHandles::RefreshTransforms() {}
void AnimationStreamHandles::ReadPropertyValues() {}

bool AnimationStreamHandles::HasUnresolvableTransform(const orvane::Skeleton* skeleton) const
{
    if (skeleton == nullptr)
        return false;
    // Attribute 0 marks a transform handle; property handles are passed over.
    for (const Handle& handle : m_Handles)
        if (handle.attribute == 0 && orvane::FindSkeletonNodeById(*skeleton, handle.path) < 0)
            return true;
    return false;
}

void AnimationStreamHandles::Destroy()
{
    if (m_InternalClip != nullptr)
        GameObjectUtility::DestroyObjectFully(m_InternalClip);
    // With the pointer reset, a second Destroy finds no clip to release.
    m_InternalClip = nullptr;
    m_Dirty = 0;
    m_BoundTransforms.clear();
    m_BoundProperties.clear();
}
