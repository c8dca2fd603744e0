/*
 * Scene transforms are matched to an avatar by the CRC of their path below the root. Both builders
 * walk the hierarchy with CollectTransformPathHashes, filter the entries into an
 * AvatarTransformBindings record and register ForgetDestroyedTransform on the transforms they
 * keep. WriteSkeletonPoseToTransforms later reads the node array and skips its null slots. The
 * record's address is the event's user data, so the record must not move, and it has to go through
 * DestroyAvatarTransformBindings, which unregisters before it frees, with the allocator that built
 * it.
 */
#include "Modules/Animation/AvatarTransformBindings.h"

#include "Modules/Animation/TransformPathHash.h"
#include "Modules/Animation/TransformWriteBack.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <new>

using namespace orvane;

namespace
{
// Slots are blanked and the counts stay as they are, so node indices remain valid and readers have
// to test each transform for null.
void ForgetDestroyedTransform(void* userData, Object* object, int eventKind)
{
    if (eventKind != kWillDestroyEvent)
        return;
    AvatarTransformBindings& bindings = *static_cast<AvatarTransformBindings*>(userData);
    for (uint32_t n = 0; n < bindings.nodeCount; ++n)
        if (bindings.nodeTransforms[n] == object)
            bindings.nodeTransforms[n] = nullptr;
    for (uint32_t e = 0; e < bindings.exposedCount; ++e)
        if (bindings.exposed[e].transform == object)
            bindings.exposed[e] = ExposedTransform{ nullptr, -1, -1 };
}

void Watch(Transform* transform, AvatarTransformBindings& bindings)
{
    // One registration per transform and record is enough: the callback searches the whole record,
    // and the destroy function removes one event per slot.
    if (transform != nullptr && !Object::HasEvent(transform, &ForgetDestroyedTransform, &bindings))
        Object::AddEvent(transform, &ForgetDestroyedTransform, &bindings);
}

AvatarTransformBindings* CreateRecord(Transform& root, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AvatarTransformBindings), alignof(AvatarTransformBindings));
    if (memory == nullptr)
        return nullptr;
    // The member initialisers give zero counts and null pointers, which lets
    // DestroyAvatarTransformBindings take a record that is only partly built.
    AvatarTransformBindings* bindings = new (memory) AvatarTransformBindings();
    GameObject* gameObject = root.GetGameObjectPtr();
    bindings->rootGameObjectID = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    return bindings;
}

float3 ToFloat3(const Vector3f& v) { return float3{ v.x, v.y, v.z, 0 }; }
} // namespace

// Walks with an explicit stack, so a deep hierarchy costs no call depth. Each pending item carries
// the running CRC state of its path, and a child only adds its own name to the parent's state
// instead of hashing the full path again.
void CollectTransformPathHashes(Transform& transform, uint32_t parentState, dynamic_array<TransformPathEntry>& entries, const AvatarConstant* avatar,
                                bool useSkeleton)
{
    // Without an avatar the name count is 0, so the null nameIDs is never read and each entry gets
    // index -1.
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const uint32_t nameCount = avatar != nullptr ? avatar->m_NodeNameIDCount : 0;
    const uint32_t* nameIDs = avatar != nullptr ? avatar->m_NodeNameIDArray.Get() : nullptr;
    struct Pending
    {
        Transform* transform;
        uint32_t state;
    };
    dynamic_array<Pending> stack(kMemTempAlloc);
    stack.push_back(Pending{ &transform, parentState });
    while (!stack.empty())
    {
        // Taken by value: the pushes below may reallocate the stack, and a reference into it would
        // dangle.
        const Pending pending = stack.back();
        stack.pop_back();
        // The entry needs the finished hash, while the children continue from the unfinished
        // pending.state.
        const uint32_t hash = TransformPathHashOfState(pending.state);
        int32_t index = -1;
        // The name search stops at the first hit: with name ids 7, 9, 9 and hash 9, i = 0 leaves
        // -1, i = 1 sets 1, and the loop ends before i = 2.
        if (useSkeleton)
            index = skeleton != nullptr ? FindSkeletonNodeById(*skeleton, hash) : -1;
        else
            for (uint32_t i = 0; i < nameCount && index < 0; ++i)
                index = nameIDs[i] == hash ? int32_t(i) : -1;
        entries.push_back(TransformPathEntry{ hash, pending.transform, index });
        // Children are pushed last to first so that the first one is popped next. For children A
        // and B, B is pushed before A, and A's whole subtree is appended before B. With no
        // children the test fails at once.
        for (size_t c = pending.transform->GetChildrenCount(); c-- > 0;)
        {
            Transform& child = pending.transform->GetChild(c);
            stack.push_back(Pending{ &child, ContinueTransformPathState(pending.state, child.GetName()) });
        }
    }
}

AvatarTransformBindings* CreateAvatarTransformBindings(Transform& root, const AvatarConstant* avatar, RuntimeBaseAllocator& allocator)
{
    AvatarTransformBindings* bindings = CreateRecord(root, allocator);
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    // A missing or empty skeleton yields an empty record, not null; null is left to mean a failed
    // allocation.
    if (bindings == nullptr || skeleton == nullptr || skeleton->m_Count == 0)
        return bindings;
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPathHashes(root, CRC32::Begin(), entries, avatar, true);

    const uint32_t count = skeleton->m_Count;
    bindings->nodeTransforms = static_cast<Transform**>(allocator.Allocate(sizeof(Transform*) * count, alignof(Transform*)));
    bindings->defaultPose = CreateSkeletonPose(*skeleton, allocator);
    if (bindings->nodeTransforms == nullptr || bindings->defaultPose == nullptr)
    {
        // nodeCount is still 0 here, so the destroy loop does not read the node array, whose slots
        // hold no values until the fill below.
        DestroyAvatarTransformBindings(bindings, allocator);
        return nullptr;
    }
    bindings->nodeCount = count;
    std::fill(bindings->nodeTransforms, bindings->nodeTransforms + count, nullptr);

    // The hips with their ancestors, then every human bone's node.
    dynamic_array<uint8_t> wanted(count, uint8_t(0), kMemTempAlloc);
    if (AvatarIsHuman(*avatar))
    {
        const Human& human = *avatar->m_HumanConstant.Get();
        const int32_t* toAvatar = avatar->m_HumanToAvatarIndexArray.Get();
        // Maps in two steps, from human bone to human skeleton node to avatar skeleton node. If
        // m_BoneNode[bone] is 4 and toAvatar[4] is 9, the result is 9; with an index count of 4,
        // node 4 is out of range and the result is -1.
        auto avatarNode = [&](int32_t bone) {
            const int32_t humanNode = human.m_BoneNode[bone];
            return humanNode >= 0 && uint32_t(humanNode) < avatar->m_HumanToAvatarIndexCount ? toAvatar[humanNode] : -1;
        };
        // Climbs by parent id until a negative one ends the chain. An unmapped hips bone gives -1
        // and marks nothing.
        for (int32_t n = avatarNode(kHips); n >= 0; n = skeleton->m_Node[size_t(n)].m_ParentId)
            wanted[size_t(n)] = 1;
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
            if (const int32_t n = avatarNode(bone); n >= 0)
                wanted[size_t(n)] = 1;
    }
    // Same-named siblings share a path hash and so a node. The null test keeps the first in
    // depth-first order, and later ones stay unbound.
    for (const TransformPathEntry& entry : entries)
        if (entry.index >= 0 && wanted[size_t(entry.index)] && bindings->nodeTransforms[entry.index] == nullptr)
            bindings->nodeTransforms[entry.index] = entry.transform;
    // Only bound nodes take the scene's local position and rotation; the others keep what
    // CreateSkeletonPose gave them.
    for (uint32_t n = 0; n < count; ++n)
    {
        Transform* transform = bindings->nodeTransforms[n];
        if (transform == nullptr)
            continue;
        const Quaternionf q = transform->GetLocalRotation();
        bindings->defaultPose->m_X[n].t = ToFloat3(transform->GetLocalPosition());
        bindings->defaultPose->m_X[n].q = float4{ q.x, q.y, q.z, q.w };
        Watch(transform, *bindings);
    }
    return bindings;
}

AvatarTransformBindings* CreateExposedTransformBindings(Transform& root, const AvatarConstant* avatar, RuntimeBaseAllocator& allocator)
{
    AvatarTransformBindings* bindings = CreateRecord(root, allocator);
    if (bindings == nullptr)
        return nullptr;
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPathHashes(root, CRC32::Begin(), entries, avatar, false);
    dynamic_array<ExposedTransform> exposed(kMemTempAlloc);
    // The walk covers the whole hierarchy, but only matches directly under the root are kept,
    // which also drops the root itself. A child found at name position 5 is stored with 5 in both
    // index fields.
    for (const TransformPathEntry& entry : entries)
        if (entry.transform->GetParent() == &root && entry.index != -1)
            exposed.push_back(ExposedTransform{ entry.transform, entry.index, entry.index });
    if (exposed.empty())
        return bindings;
    bindings->exposed = static_cast<ExposedTransform*>(allocator.Allocate(sizeof(ExposedTransform) * exposed.size(), alignof(ExposedTransform)));
    if (bindings->exposed == nullptr)
    {
        // exposedCount is set only after this check, so the destroy loop does not index the null
        // array.
        DestroyAvatarTransformBindings(bindings, allocator);
        return nullptr;
    }
    bindings->exposedCount = uint32_t(exposed.size());
    std::copy(exposed.begin(), exposed.end(), bindings->exposed);
    for (const ExposedTransform& e : exposed)
        Watch(e.transform, *bindings);
    return bindings;
}

void DestroyAvatarTransformBindings(AvatarTransformBindings* bindings, RuntimeBaseAllocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Events go first, while the record they point to still exists. A null slot was never bound or
    // its transform has been destroyed, so there is nothing to unregister.
    for (uint32_t n = 0; n < bindings->nodeCount; ++n)
        if (bindings->nodeTransforms[n] != nullptr)
            Object::RemoveEvent(bindings->nodeTransforms[n], &ForgetDestroyedTransform, bindings);
    for (uint32_t e = 0; e < bindings->exposedCount; ++e)
        if (bindings->exposed[e].transform != nullptr)
            Object::RemoveEvent(bindings->exposed[e].transform, &ForgetDestroyedTransform, bindings);
    allocator.Deallocate(bindings->nodeTransforms);
    allocator.Deallocate(bindings->exposed);
    DestroySkeletonPose(bindings->defaultPose, allocator);
    allocator.Deallocate(bindings);
}

void WriteSkeletonPoseToTransforms(const AvatarTransformBindings& bindings, const SkeletonPose& pose, uint32_t firstNode, uint64_t extraBits)
{
    // The shorter of record and pose limits the write: with 60 bound slots, a pose of 50 nodes and
    // firstNode 1, nodes 1 to 49 are visited. A firstNode at or past the limit writes nothing.
    const uint32_t count = std::min(bindings.nodeCount, pose.m_Count);
    for (uint32_t n = firstNode; n < count; ++n)
    {
        Transform* transform = bindings.nodeTransforms[n];
        if (transform == nullptr)
            continue;
        const xform& x = pose.m_X[n];
        const Vector3f position(x.t.x, x.t.y, x.t.z);
        const Quaternionf rotation(x.q.x, x.q.y, x.q.z, x.q.w);
        StoreLocalTransform(transform->GetTransformAccess(), &position, &rotation, nullptr, extraBits);
    }
}
