/*
 * Registers two change-dispatch systems and switches them on or off for single transforms. The
 * constructor stores the system indices that Watch uses as its switches, and the destructor gives
 * both back. Move decides which transform loses the watch and which gains it.
 */
#include "Runtime/Rendering/Environment/TransformReplacementWatch.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <cstdio>

TransformReplacementWatch::TransformReplacementWatch(const char* prefix, Callback* callback)
{
    TransformHierarchyChangeDispatch& changes = GetTransformHierarchyChangeDispatch();
    for (int i = 0; i < 2; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "%s%d", prefix, i);
        m_Systems[i] = changes.RegisterSystem(name, TransformHierarchyChangeDispatch::kHierarchyTransformReplaced, callback);
    }
}

TransformReplacementWatch::~TransformReplacementWatch()
{
    TransformHierarchyChangeDispatch& changes = GetTransformHierarchyChangeDispatch();
    changes.UnregisterSystem(&m_Systems[0]);
    changes.UnregisterSystem(&m_Systems[1]);
}

void TransformReplacementWatch::Watch(uint32_t which, Transform* transform, bool watched) const
{
    const int32_t system = m_Systems[which & 1];
    // A transform without a hierarchy has nothing to flag, so the call does nothing.
    if (system < 0 || transform == nullptr || transform->GetHierarchy() == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, system, watched);
}

void TransformReplacementWatch::Move(uint32_t which, Transform*& transform, int32_t& transformID, Transform* next) const
{
    // The stored pointer is only compared, not dereferenced, until the ID lookup returns the same
    // address; otherwise the entry counts as watching nothing.
    Transform* current = Object::IDToPointer(transformID) == transform ? transform : nullptr;
    if (next == current)
        return;
    // A null on either side falls out inside Watch.
    Watch(which, current, false);
    Watch(which, next, true);
    transform = next;
    transformID = next != nullptr ? next->GetInstanceID() : 0;
}
