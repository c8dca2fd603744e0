#pragma once
// AnimationStreamHandles: the transform and property handles through which script animation jobs
// address single values of an animator's hierarchy, owned by the animator. Nothing adds a handle
// yet, so every list stays empty and each operation has nothing to do; the animator still calls
// them where binding, updating and destruction need them. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
struct AnimationPlayableBindingContext;
namespace orvane
{
struct Skeleton;
}

class AnimationStreamHandles
{
public:
    AnimationStreamHandles();

    // A new binding generation: every handle resolved against context.
    void ResolveAll(const AnimationPlayableBindingContext& context);
    // Before the animator's frame job: the bound transforms read again.
    void RefreshTransforms();
    // Before the forward job: the bound properties' current values.
    void ReadPropertyValues();
    // The clip the handles' values play through; made only from handles, so null without any.
    AnimationClip* GetInternalClip() const { return m_InternalClip; }
    // Whether a transform handle names no node of skeleton (null accepted).
    bool HasUnresolvableTransform(const orvane::Skeleton* skeleton) const;
    // The internal clip destroyed and the bound objects' callbacks removed.
    void Destroy();

    size_t GetHandleCount() const { return m_Handles.size(); }

private:
    // A handle: the path hash of its transform and, for a property, its attribute hash.
    struct Handle
    {
        uint32_t path;
        uint32_t attribute;
    };

    dynamic_array<Handle> m_Handles;
    dynamic_array<int32_t> m_BoundTransforms; // instance IDs
    dynamic_array<int32_t> m_BoundProperties; // instance IDs of the components
    AnimationClip* m_InternalClip = nullptr;
    int32_t m_Dirty = 0;
};
