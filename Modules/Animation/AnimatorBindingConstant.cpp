/*
 * Resolves an animation binding set against the transforms under a root, builds one record of
 * bound targets with its default values, and later pushes evaluated values back through that
 * record. Both create functions hash the hierarchy's paths, choose how many trailing transform
 * bindings to keep, allocate, bind properties, create the value arrays, then fill the defaults. A
 * transform binding finds its value only by an ordinal counted per channel list, so the walks that
 * create, fill and write must count bindings in the same order, skipped ones included. Targets are
 * watched through a destroy event whose user data is the record, so the record has to be released
 * with the destroy function here.
 */
#include "Modules/Animation/AnimatorBindingConstant.h"

#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AvatarTransformBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/TransformWriteBack.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/InPlaceAllocator.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

using namespace orvane;

namespace
{
// Running ordinals within the three value lists: positions, rotations (rotation and Euler
// bindings share them), scales.
struct ChannelOrdinals
{
    // Index 0 is positions, 1 rotations, 2 scales; the root ordinal pointers further down are laid
    // out in the same order.
    int32_t counts[3] = { 0, 0, 0 };
    static int32_t ListOf(uint32_t channel) { return channel == kBindingPosition ? 0 : channel == kBindingScale ? 2 : 1; }
    // Call it once per binding, in binding order. Channels position, Euler, rotation, scale,
    // position yield 0, 0, 1, 0, 1: the Euler binding and the rotation after it count in one list.
    int32_t Next(uint32_t channel) { return counts[ListOf(channel)]++; }
};

// A view into one binding array of the record. The flag matters because bindType is a channel in
// transform bindings, while in the other groups 0 there means nothing is bound.
struct BindingGroup
{
    BoundCurve* bindings;
    uint32_t count;
    bool transforms;
};

// The views copy the array pointers, so callers can change the records even though the constant
// itself is passed as const.
std::array<BindingGroup, 4> GroupsOf(const AnimatorBindingConstant& constant)
{
    return { BindingGroup{ constant.transformBindings, constant.transformBindingCount, true },
             BindingGroup{ constant.floatBindings, constant.floatBindingCount, false },
             BindingGroup{ constant.discreteBindings, constant.discreteBindingCount, false },
             BindingGroup{ constant.objectBindings, constant.objectBindingCount, false } };
}

// Runs while a watched object is being destroyed. The user data is the constant that WatchTargets
// registered, so the constant must stay alive until its events are removed.
void ForgetDestroyedTarget(void* userData, Object* object, int eventKind)
{
    if (eventKind != kWillDestroyEvent)
        return;
    // An object is registered once however many bindings target it, so one call has to search the
    // four groups to the end instead of stopping at the first hit.
    for (const BindingGroup& group : GroupsOf(*static_cast<AnimatorBindingConstant*>(userData)))
        for (uint32_t i = 0; i < group.count; ++i)
            if (group.bindings[i].targetObject == object)
            {
                // A transform binding keeps its channel: its ordinal still advances.
                const int32_t channel = group.transforms ? group.bindings[i].bindType : 0;
                // Clearing the record gives it a null target, which the write functions test
                // before they use it.
                group.bindings[i] = BoundCurve();
                // With bindType 0 the binding would count as a rotation. Given two position
                // bindings and the first one lost, the second would then take ordinal 0 instead of
                // 1, and later rotations would move up by one.
                group.bindings[i].bindType = channel;
            }
}

// The visitor receives a mutable reference, in the order transforms, floats, discretes, objects.
template<class Visit>
void ForEachBinding(const AnimatorBindingConstant& constant, Visit visit)
{
    for (const BindingGroup& group : GroupsOf(constant))
        for (uint32_t i = 0; i < group.count; ++i)
            visit(group.bindings[i]);
}

void WatchTargets(AnimatorBindingConstant& constant)
{
    // Several bindings often share a target; the HasEvent test keeps a single registration per
    // object for this constant.
    ForEachBinding(constant, [&](BoundCurve& bound) {
        if (bound.targetObject != nullptr && !Object::HasEvent(bound.targetObject, &ForgetDestroyedTarget, &constant))
            Object::AddEvent(bound.targetObject, &ForgetDestroyedTarget, &constant);
    });
}

// The header and its four binding arrays (and the exposed scale bytes) in one block.
AnimatorBindingConstant* AllocateConstant(uint32_t transforms, uint32_t floats, uint32_t discretes, uint32_t objects, uint32_t exposed,
                                          RuntimeBaseAllocator& allocator)
{
    // Widening the first operand makes the whole sum run in size_t, so the four counts are not
    // added in 32 bits.
    const size_t bindings = size_t(transforms) + floats + discretes + objects;
    // The extra alignof(BoundCurve) covers the padding that may be needed between the header and
    // the first record. The scale bytes have alignment 1 and need none.
    const size_t size = sizeof(AnimatorBindingConstant) + alignof(BoundCurve) + sizeof(BoundCurve) * bindings + exposed;
    void* block = allocator.Allocate(size, alignof(AnimatorBindingConstant));
    if (block == nullptr)
        return nullptr;
    memory::InPlaceAllocator carve(block, size);
    // The header is carved first so that it sits at the start of the block: destruction hands this
    // pointer back to the allocator to release header, records and scale bytes together.
    AnimatorBindingConstant* constant = new (carve.Allocate(sizeof(AnimatorBindingConstant), alignof(AnimatorBindingConstant))) AnimatorBindingConstant();
    BoundCurve* records = static_cast<BoundCurve*>(carve.Allocate(sizeof(BoundCurve) * bindings, alignof(BoundCurve)));
    // Starts the records' lifetimes in raw memory. A property binding that finds no transform
    // keeps the state it gets here.
    std::uninitialized_default_construct(records, records + bindings);
    constant->transformBindingCount = transforms;
    constant->transformBindings = records;
    constant->floatBindingCount = floats;
    // The groups lie back to back. With 3 transforms, 2 floats and 1 discrete, floats begin at
    // record 3, discretes at 5 and objects at 6.
    constant->floatBindings = records + transforms;
    constant->discreteBindingCount = discretes;
    constant->discreteBindings = constant->floatBindings + floats;
    constant->objectBindingCount = objects;
    constant->objectBindings = constant->discreteBindings + discretes;
    constant->exposedCount = exposed;
    // The bytes are not initialized here; the optimized create function writes one for each
    // exposed transform.
    constant->exposedScale = exposed != 0 ? static_cast<uint8_t*>(carve.Allocate(exposed, 1)) : nullptr;
    return constant;
}

// The set's float, discrete and object bindings bound to the transform entry found for each
// (findEntry: the binding's entry index or -1).
template<class FindEntry>
void BindProperties(AnimatorBindingConstant& constant, const AnimationSetBindings& set, const dynamic_array<TransformPathEntry>& entries,
                    FindEntry findEntry)
{
    GenericAnimationBindingCache& cache = GenericAnimationBindingCache::Get();
    // The set's arrays are indexed with the record's counts. That holds because both create
    // functions allocate these three groups with the set's own counts.
    const struct
    {
        const GenericBinding* bindings;
        BoundCurve* bound;
        uint32_t count;
        bool objectReference;
    } groups[] = { { set.m_FloatBindings, constant.floatBindings, constant.floatBindingCount, false },
                   { set.m_IntBindings, constant.discreteBindings, constant.discreteBindingCount, false },
                   { set.m_ObjectReferenceBindings, constant.objectBindings, constant.objectBindingCount, true } };
    for (const auto& group : groups)
        for (uint32_t i = 0; i < group.count; ++i)
        {
            const int32_t entry = findEntry(group.bindings[i]);
            // No transform for this binding: the record is left as allocated, and its place in the
            // group stays so that later indices still match the value lists.
            if (entry < 0)
                continue;
            Transform& transform = *entries[size_t(entry)].transform;
            if (group.objectReference)
                cache.BindPPtrCurve(group.bindings[i], transform, group.bound[i]);
            else
                cache.BindGeneric(group.bindings[i], transform, group.bound[i]);
        }
}

// Ordinal of each of the first count transform bindings that targets the root.
template<class IsRoot>
void SetRootOrdinals(AnimatorBindingConstant& constant, const AnimationSetBindings& set, uint32_t count, IsRoot isRoot)
{
    // Reads the channels from the set and not from the record, because an optimized record holds
    // no transform bindings.
    ChannelOrdinals ordinals;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t channel = set.m_TransformBindings[i].m_Attribute;
        // Counted before the root test, since bindings of other transforms take up ordinals too.
        // If the root's position binding is the third position binding, its ordinal is 2.
        const int32_t ordinal = ordinals.Next(channel);
        if (!isRoot(i))
            continue;
        // When several bindings of one list target the root, such as a rotation and an Euler
        // binding, the last one wins.
        int32_t* root[3] = { &constant.rootPositionOrdinal, &constant.rootRotationOrdinal, &constant.rootScaleOrdinal };
        *root[ChannelOrdinals::ListOf(channel)] = ordinal;
    }
}

// The value constant of the retained entries, its value array, and the node indices: nodeOf(i)
// gives binding i's skeleton node or -1.
template<class NodeOf>
bool CreateValueArrays(AnimatorBindingConstant& constant, const AnimationSetBindings& set, uint32_t retained, const Skeleton* skeleton, NodeOf nodeOf,
                       RuntimeBaseAllocator& allocator)
{
    // Each allocation is stored in the constant as soon as it is made, so after a false return
    // FinishConstant can release what was already built.
    BindingValueArrays& arrays = constant.valueArrays;
    arrays.setBindings = &set;
    const ValueArrayConstant& full = *set.m_AnimationSet->m_Constant;
    const uint32_t dropped = set.m_TransformBindingCount - retained;
    // Dropped transform bindings are cut from the end of the value constant: 10 entries with 6
    // transform bindings, 4 of them retained, leave 8. The min keeps the unsigned subtraction from
    // wrapping below zero.
    arrays.constant = CloneValueArrayConstant(full, full.m_Count - std::min(dropped, full.m_Count), allocator);
    if (arrays.constant == nullptr)
        return false;
    arrays.defaults = CreateValueArray(*arrays.constant, allocator);
    if (arrays.defaults == nullptr)
        return false;
    // Without skeleton nodes this is still a success; nodeIndices stays null and nodeCount 0, so
    // loops over the nodes do nothing.
    if (skeleton == nullptr || skeleton->m_Count == 0)
        return true;
    arrays.nodeIndices = static_cast<TQSIndex*>(allocator.Allocate(sizeof(TQSIndex) * skeleton->m_Count, alignof(TQSIndex)));
    if (arrays.nodeIndices == nullptr)
        return false;
    arrays.nodeCount = skeleton->m_Count;
    // A node that no binding reaches keeps this initial state; the pose fill of the optimized
    // create function compares the indices with ~0u to skip it.
    std::uninitialized_fill(arrays.nodeIndices, arrays.nodeIndices + skeleton->m_Count, TQSIndex());
    ChannelOrdinals ordinals;
    for (uint32_t i = 0; i < retained; ++i)
    {
        const uint32_t channel = set.m_TransformBindings[i].m_Attribute;
        // Taken before the node test, so a binding without a node still uses up its ordinal and
        // the ones after it keep pointing at their own values.
        const uint32_t ordinal = uint32_t(ordinals.Next(channel));
        const int32_t node = nodeOf(i);
        if (node < 0)
            continue;
        // Rotation and Euler bindings both land in m_QIndex. If two bindings of one list name the
        // same node, the later ordinal replaces the earlier.
        TQSIndex& index = arrays.nodeIndices[size_t(node)];
        (channel == kBindingPosition ? index.m_TIndex : channel == kBindingScale ? index.m_SIndex : index.m_QIndex) = ordinal;
    }
    return true;
}

float4 ToFloat4(const Vector3f& v) { return float4{ v.x, v.y, v.z, 0 }; }
float4 ToFloat4(const Quaternionf& q) { return float4{ q.x, q.y, q.z, q.w }; }

// The float, discrete and object defaults: each bound property's current value.
void FillPropertyDefaults(const AnimatorBindingConstant& constant)
{
    ValueArray& values = *constant.valueArrays.defaults;
    // Both counts bound the loop. A property with bindType 0 is not read, and its slot keeps what
    // CreateValueArray put there.
    for (uint32_t i = 0; i < constant.floatBindingCount && i < values.m_FloatCount; ++i)
        if (constant.floatBindings[i].bindType != 0)
            values.m_FloatValues[i] = GetBoundCurveFloatValue(constant.floatBindings[i]);
    // Discrete properties are read as floats and cut toward zero, so 2.7 becomes 2.
    for (uint32_t i = 0; i < constant.discreteBindingCount && i < values.m_IntCount; ++i)
        if (constant.discreteBindings[i].bindType != 0)
            values.m_IntValues[i] = int32_t(GetBoundCurveFloatValue(constant.discreteBindings[i]));
    // Object values share the integer list and follow the discrete ones: with 3 discrete bindings,
    // object binding 1 uses integer value 4. WriteObjectBindings applies the same offset.
    for (uint32_t i = 0; i < constant.objectBindingCount && constant.discreteBindingCount + i < values.m_IntCount; ++i)
        if (constant.objectBindings[i].bindType != 0)
            values.m_IntValues[constant.discreteBindingCount + i] = GetBoundCurveIntValue(constant.objectBindings[i]);
}

// An ordinal past the end of its list is ignored, as is an unknown channel. Euler bindings store
// into the quaternion list, so their value must already be a quaternion.
void StoreChannel(ValueArray& values, uint32_t channel, uint32_t ordinal, const float4& value)
{
    if (channel == kBindingPosition && ordinal < values.m_PositionCount)
        values.m_PositionValues[ordinal] = value;
    else if (channel == kBindingScale && ordinal < values.m_ScaleCount)
        values.m_ScaleValues[ordinal] = value;
    else if ((channel == kBindingRotation || channel == kBindingEuler) && ordinal < values.m_QuaternionCount)
        values.m_QuaternionValues[ordinal] = value;
}

int32_t FindEntryByHash(const dynamic_array<TransformPathEntry>& entries, uint32_t hash)
{
    // A linear search in which the first entry wins if a hash occurs twice. An entry's position in
    // the list is what gets returned, not its skeleton node.
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].pathHash == hash)
            return int32_t(e);
    return -1;
}

// Per avatar skeleton node: whether a human bone maps to it.
dynamic_array<uint8_t> HumanBoneNodes(const AvatarConstant* avatar)
{
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    // Sized to the avatar skeleton, and empty without one, so a caller must check a node against
    // the size before indexing.
    dynamic_array<uint8_t> flags(skeleton != nullptr ? skeleton->m_Count : 0, uint8_t(0), kMemTempAlloc);
    if (skeleton == nullptr || !AvatarIsHuman(*avatar))
        return flags;
    const Human& human = *avatar->m_HumanConstant.Get();
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // Two steps lead from bone to node: if the bone's human node is 5 and the index array
        // holds 12 at 5, flag 12 is set. A negative or out-of-range index at either step leaves
        // the bone unflagged.
        const int32_t humanNode = human.m_BoneNode[bone];
        if (humanNode < 0 || uint32_t(humanNode) >= avatar->m_HumanToAvatarIndexCount)
            continue;
        const int32_t node = avatar->m_HumanToAvatarIndexArray[size_t(humanNode)];
        if (node >= 0 && uint32_t(node) < flags.size())
            flags[size_t(node)] = 1;
    }
    return flags;
}

// On failure this has already destroyed the constant, so the caller must return null without
// touching it again.
bool FinishConstant(AnimatorBindingConstant& constant, bool created, RuntimeBaseAllocator& allocator)
{
    if (!created)
    {
        DestroyAnimatorBindingConstant(&constant, allocator);
        return false;
    }
    WatchTargets(constant);
    FillPropertyDefaults(constant);
    return true;
}
} // namespace

uint32_t FindLastNonDefaultTransformBinding(const AnimationSetBindings& set, const dynamic_array<TransformPathEntry>& entries, const int32_t* matches,
                                            const AvatarConstant* avatar, bool optimized)
{
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarDefaultPose.Get() : nullptr;
    // Varying bindings are not examined, which makes their count the lowest possible result.
    uint32_t result = set.m_VaryingTransformCount;
    // Position in the packed constant values. With component counts of 3 and 4 for the first two
    // constant bindings, the third one's values start at 7.
    uint32_t offset = 0;
    for (uint32_t i = set.m_VaryingTransformCount; i < set.m_TransformBindingCount; ++i)
    {
        const uint32_t channel = set.m_TransformBindings[i].m_Attribute;
        const uint32_t components = uint32_t(GetTransformBindingComponentCount(channel));
        float current[4] = { 0, 0, 0, 0 };
        // A binding that resolves to nothing stays false here: it cannot extend the result, but
        // its components are still stepped over below.
        bool found = false;
        // The matches are read only in hierarchy mode, which is why the optimized caller can pass
        // null.
        if (!optimized && matches[i] >= 0)
        {
            Transform& transform = *entries[size_t(matches[i])].transform;
            found = true;
            Vector3f v;
            if (channel == kBindingPosition)
                v = transform.GetLocalPosition();
            else if (channel == kBindingScale)
                v = transform.GetLocalScale();
            else if (channel == kBindingEuler)
                v = QuaternionToEuler(transform.GetLocalRotation(), kOrderZXY) * 57.2957764f;
            else
            {
                const Quaternionf q = transform.GetLocalRotation();
                current[0] = q.x, current[1] = q.y, current[2] = q.z, current[3] = q.w;
            }
            // The quaternion branch has filled its four components already and left v unset, so v
            // must not be copied over them.
            if (channel != kBindingRotation)
                current[0] = v.x, current[1] = v.y, current[2] = v.z;
        }
        else if (optimized && skeleton != nullptr && pose != nullptr)
        {
            const int32_t node = FindSkeletonNodeById(*skeleton, set.m_TransformBindings[i].m_Path);
            if (node >= 0 && uint32_t(node) < pose->m_Count)
            {
                found = true;
                const xform& x = pose->m_X[size_t(node)];
                float4 v = channel == kBindingPosition ? float4{ x.t.x, x.t.y, x.t.z, 0 } : channel == kBindingScale ? float4{ x.s.x, x.s.y, x.s.z, 0 } : x.q;
                // The selection above yields the quaternion for an Euler binding as well; it is
                // replaced by angles here so that the three stored components can be compared.
                if (channel == kBindingEuler)
                {
                    const Vector4f e = QuaternionToEuler4(Vector4f(x.q.x, x.q.y, x.q.z, x.q.w), kOrderXYZ);
                    v = float4{ e.x, e.y, e.z, 0 };
                }
                current[0] = v.x, current[1] = v.y, current[2] = v.z, current[3] = v.w;
            }
        }
        // The last differing binding decides, and default ones before it are kept too: with 2
        // varying of 6 bindings and only index 3 off its default, the result is 4. Rotations are
        // compared by component, so a quaternion and its negation count as different, which only
        // keeps more bindings.
        if (found && offset + components <= set.m_ConstantValueCount)
            for (uint32_t k = 0; k < components; ++k)
                if (std::fabs(current[k] - set.m_ConstantValues[offset + k]) > 0.00001f)
                    result = i + 1;
        offset += components;
    }
    return result;
}

AnimatorBindingConstant* CreateAnimatorBindingConstant(const AnimationSetBindings& set, Transform& root, const AvatarConstant* avatar, bool trim,
                                                       RuntimeBaseAllocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPathHashes(root, CRC32::Begin(), entries, avatar, true);
    const uint32_t count = set.m_TransformBindingCount;
    // The humanoid pose drives a human bone's transform (the root excepted): no binding writes it.
    const dynamic_array<uint8_t> humanBoneNodes = HumanBoneNodes(avatar);
    dynamic_array<int32_t> matches(count, -1, kMemTempAlloc);
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t m = FindEntryByHash(entries, set.m_TransformBindings[i].m_Path);
        const int32_t node = m >= 0 ? entries[size_t(m)].index : -1;
        const bool humanBone = node >= 0 && uint32_t(node) < humanBoneNodes.size() && humanBoneNodes[size_t(node)] != 0;
        // The -1 reaches far: the binding gets no target, no root ordinal and no node index, and
        // it does not hold back trimming. It still counts in its channel's ordinals.
        matches[i] = humanBone && entries[size_t(m)].transform != &root ? -1 : m;
    }
    // Must be known before allocation, because it sets the number of transform records.
    const uint32_t retained = trim ? FindLastNonDefaultTransformBinding(set, entries, matches.data(), avatar, false) : count;

    AnimatorBindingConstant* constant =
        AllocateConstant(retained, set.m_FloatBindingCount, set.m_IntBindingCount, set.m_ObjectReferenceBindingCount, 0, allocator);
    if (constant == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < retained; ++i)
    {
        // The channel is set even when there is no target, since later walks derive the ordinals
        // from bindType.
        constant->transformBindings[i].bindType = int32_t(set.m_TransformBindings[i].m_Attribute);
        constant->transformBindings[i].targetObject = matches[i] >= 0 ? entries[size_t(matches[i])].transform : nullptr;
    }
    // Has to follow the loop above, because the root test reads the targets it has just set.
    SetRootOrdinals(*constant, set, retained, [&](uint32_t i) { return constant->transformBindings[i].targetObject == &root; });
    // This searches the entries directly and not through the matches, so a property on a human
    // bone's object is still bound.
    BindProperties(*constant, set, entries, [&](const GenericBinding& binding) { return FindEntryByHash(entries, binding.path); });
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const bool created = CreateValueArrays(*constant, set, retained, skeleton,
                                           [&](uint32_t i) { return matches[i] >= 0 ? entries[size_t(matches[i])].index : -1; }, allocator);
    if (!FinishConstant(*constant, created, allocator))
        return nullptr;
    // True only if no constant binding was kept: of 5 bindings with 2 varying, retaining 2 sets it
    // and retaining 3 does not.
    constant->trailingConstantsTrimmed = trim && retained == set.m_VaryingTransformCount;

    // The scene's current transform values, at each binding's ordinal.
    ChannelOrdinals ordinals;
    // Needs the value arrays to exist. A binding without a target is skipped after its ordinal is
    // taken, and its slot keeps the value from CreateValueArray.
    for (uint32_t i = 0; i < retained; ++i)
    {
        const uint32_t channel = uint32_t(constant->transformBindings[i].bindType);
        const uint32_t ordinal = uint32_t(ordinals.Next(channel));
        Transform* transform = static_cast<Transform*>(constant->transformBindings[i].targetObject);
        if (transform == nullptr)
            continue;
        // An Euler binding falls into the last case and stores the quaternion, unlike the trim
        // comparison, which works on angles.
        const float4 value = channel == kBindingPosition ? ToFloat4(transform->GetLocalPosition())
                             : channel == kBindingScale   ? ToFloat4(transform->GetLocalScale())
                                                          : ToFloat4(transform->GetLocalRotation());
        StoreChannel(*constant->valueArrays.defaults, channel, ordinal, value);
    }
    return constant;
}

AnimatorBindingConstant* CreateOptimizedAnimatorBindingConstant(const AnimationSetBindings& set, Transform& root, const AvatarConstant* avatar,
                                                                const AvatarTransformBindings& exposed, bool trim, RuntimeBaseAllocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPathHashes(root, CRC32::Begin(), entries, avatar, false);
    const uint32_t count = set.m_TransformBindingCount;
    const uint32_t retained = trim ? FindLastNonDefaultTransformBinding(set, entries, nullptr, avatar, true) : count;
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    auto nodeOfPath = [&](uint32_t path) { return skeleton != nullptr ? FindSkeletonNodeById(*skeleton, path) : -1; };

    // No transform records are allocated in this mode, so WriteTransformBindings and
    // StoreTransformBindings find nothing to write; the channels go through the node indices and
    // the root ordinals.
    AnimatorBindingConstant* constant = AllocateConstant(0, set.m_FloatBindingCount, set.m_IntBindingCount, set.m_ObjectReferenceBindingCount,
                                                         exposed.exposedCount, allocator);
    if (constant == nullptr)
        return nullptr;

    // Scale bytes per node: a scale binding's node, then what lies below one, human bones aside.
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->m_Count : 0;
    dynamic_array<uint8_t> scaled(nodeCount, uint8_t(0), kMemTempAlloc);
    // Walks the full count and not the retained one, so a scale binding that was trimmed still
    // marks its node.
    for (uint32_t i = 0; i < count; ++i)
        if (set.m_TransformBindings[i].m_Attribute == kBindingScale)
            for (uint32_t n = 0; n < nodeCount; ++n)
                if (skeleton->m_ID[n] == set.m_TransformBindings[i].m_Path)
                    scaled[n] = 1;
    const dynamic_array<uint8_t> humanBoneNodes = HumanBoneNodes(avatar);
    // One ascending pass is enough because only a parent with a smaller index is followed. If node
    // 2 is marked, 5 lies below 2 and 7 below 5, then 5 and later 7 are marked. A human bone is
    // cleared and so passes nothing on, while a child with its own scale binding keeps its mark.
    for (uint32_t n = 1; n < nodeCount; ++n)
    {
        const int32_t parent = skeleton->m_Node[n].m_ParentId;
        if (humanBoneNodes[n] != 0)
            scaled[n] = 0;
        else if (parent >= 0 && uint32_t(parent) < n && scaled[size_t(parent)] != 0)
            scaled[n] = 1;
    }
    for (uint32_t e = 0; e < exposed.exposedCount; ++e)
    {
        const int32_t nameIndex = exposed.exposed[e].nameIndex;
        // An exposed transform whose index lies outside the skeleton gets 0, so no byte stays
        // unset.
        constant->exposedScale[e] = nameIndex >= 0 && uint32_t(nameIndex) < nodeCount ? scaled[size_t(nameIndex)] : 0;
    }

    // With 2 varying of 6 bindings and 4 retained, the walk covers 6. A root ordinal can then lie
    // past the shortened value list, and the count tests in WriteRootTransform skip it.
    const uint32_t rootWalk = trim && retained == set.m_VaryingTransformCount ? retained : count;
    SetRootOrdinals(*constant, set, rootWalk, [&](uint32_t i) {
        const int32_t m = FindEntryByHash(entries, set.m_TransformBindings[i].m_Path);
        return m >= 0 && entries[size_t(m)].transform == &root;
    });
    // Goes from path to skeleton node and then to the entry carrying that node's index. A path
    // that is not in the skeleton, or a node without an entry, leaves the property unbound.
    BindProperties(*constant, set, entries, [&](const GenericBinding& binding) {
        const int32_t node = nodeOfPath(binding.path);
        for (size_t e = 0; node >= 0 && e < entries.size(); ++e)
            if (entries[e].index == node)
                return int32_t(e);
        return -1;
    });
    const bool created =
        CreateValueArrays(*constant, set, retained, skeleton, [&](uint32_t i) { return nodeOfPath(set.m_TransformBindings[i].m_Path); }, allocator);
    if (!FinishConstant(*constant, created, allocator))
        return nullptr;
    constant->trailingConstantsTrimmed = trim && retained == set.m_VaryingTransformCount;

    // The avatar's default pose at each node's value indices.
    const SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarDefaultPose.Get() : nullptr;
    const BindingValueArrays& arrays = constant->valueArrays;
    // Bounded by both the index array and the pose; without a pose the transform defaults stay as
    // CreateValueArray made them.
    for (uint32_t n = 0; pose != nullptr && n < arrays.nodeCount && n < pose->m_Count; ++n)
    {
        const TQSIndex& index = arrays.nodeIndices[n];
        const xform& x = pose->m_X[n];
        // ~0u marks a channel of this node that no retained binding feeds.
        if (index.m_TIndex != ~0u)
            StoreChannel(*arrays.defaults, kBindingPosition, index.m_TIndex, float4{ x.t.x, x.t.y, x.t.z, 0 });
        if (index.m_QIndex != ~0u)
            StoreChannel(*arrays.defaults, kBindingRotation, index.m_QIndex, x.q);
        if (index.m_SIndex != ~0u)
            StoreChannel(*arrays.defaults, kBindingScale, index.m_SIndex, float4{ x.s.x, x.s.y, x.s.z, 0 });
    }
    return constant;
}

void DestroyAnimatorBindingConstant(AnimatorBindingConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // Comes before any release: the event holds a pointer to this constant, and a target destroyed
    // later would otherwise have the callback write into freed memory.
    ForEachBinding(*constant, [&](BoundCurve& bound) {
        if (bound.targetObject != nullptr)
            Object::RemoveEvent(bound.targetObject, &ForgetDestroyedTarget, constant);
    });
    BindingValueArrays& arrays = constant->valueArrays;
    // These arrays were allocated apart from the record's block and are released one by one. The
    // binding set is only referenced, so it is left alone.
    allocator.Deallocate(arrays.nodeIndices);
    DestroyValueArray(arrays.defaults, allocator);
    DestroyValueArrayConstant(arrays.constant, allocator);
    allocator.Deallocate(constant);
}

namespace
{
// Writes bound record i with write(i) (true when the value changed); each run of changed records
// on one object ends with one AwakeFromLoad(16) of it. The object is found again by its instance
// ID, since an earlier notification may have destroyed it.
template<class Write>
void WriteProperties(const BoundCurve* bindings, uint32_t count, Write write)
{
    // Instance ID of the object whose run is open; 0 means that nothing is waiting to be told.
    int32_t pending = 0;
    auto notify = [&]() {
        if (Object* object = pending != 0 ? Object::IDToPointer(pending) : nullptr)
            AwakeAfterAnimation(*object);
    };
    // Changes on A, A, B, A give three notifications: A, B, A. A record that did not change is
    // passed over before the run check, so A, unchanged B, A gives one.
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundCurve& bound = bindings[i];
        // The target is tested afresh for each record, because a notification may have destroyed
        // it and the destroy event then cleared the record.
        if (bound.bindType == 0 || bound.targetObject == nullptr || !write(i))
            continue;
        // Read before notify, which may destroy this very target and null the pointer.
        const int32_t id = bound.targetObject->GetInstanceID();
        if (pending != 0 && pending != id)
            notify();
        pending = id;
    }
    // Closes the last run, which has no following object to trigger it; does nothing if no value
    // changed.
    notify();
}
} // namespace

void WriteFloatBindings(const AnimatorBindingConstant& constant, const ValueArray& values)
{
    // The smaller count rules, so values made for fewer bindings leave the remaining properties
    // untouched.
    const uint32_t count = std::min(constant.floatBindingCount, values.m_FloatCount);
    WriteProperties(constant.floatBindings, count, [&](uint32_t i) { return SetBoundCurveFloatValue(constant.floatBindings[i], values.m_FloatValues[i]); });
}

void WriteDiscreteBindings(const AnimatorBindingConstant& constant, const ValueArray& values)
{
    const uint32_t count = std::min(constant.discreteBindingCount, values.m_IntCount);
    WriteProperties(constant.discreteBindings, count,
                    [&](uint32_t i) { return SetBoundCurveFloatValue(constant.discreteBindings[i], float(values.m_IntValues[i])); });
}

void WriteObjectBindings(const AnimatorBindingConstant& constant, const ValueArray& values)
{
    const uint32_t first = constant.discreteBindingCount;
    // The comparison comes first because the subtraction is unsigned: with 2 integer values and 3
    // discrete bindings it would wrap to a huge count instead of giving 0.
    const uint32_t count = values.m_IntCount > first ? std::min(constant.objectBindingCount, values.m_IntCount - first) : 0;
    WriteProperties(constant.objectBindings, count,
                    [&](uint32_t i) { return SetBoundCurveIntValue(constant.objectBindings[i], values.m_IntValues[first + i]); });
}

namespace
{
    using LocalTransformWrite = uint32_t (*)(TransformAccess, const Vector3f*, const Quaternionf*, const Vector3f*, uint64_t);

    // The shared walk behind the writing and the storing variant; the function pointer is the only
    // difference between them.
    void WriteTransformBindingsWith(const AnimatorBindingConstant& constant, const ValueArray& values, const Transform* skip, uint64_t extraBits,
                                    LocalTransformWrite write)
    {
        ChannelOrdinals ordinals;
        for (uint32_t i = 0; i < constant.transformBindingCount; ++i)
        {
            const BoundCurve& binding = constant.transformBindings[i];
            const uint32_t channel = uint32_t(binding.bindType);
            // Advanced before the null and skip tests. Leaving out the skipped transform's ordinal
            // would hand its value to the next binding of that list.
            const uint32_t ordinal = uint32_t(ordinals.Next(channel));
            Transform* transform = static_cast<Transform*>(binding.targetObject);
            if (transform == nullptr || transform == skip)
                continue;
            const TransformAccess access = transform->GetTransformAccess();
            if (channel == kBindingPosition && ordinal < values.m_PositionCount)
            {
                const float4& v = values.m_PositionValues[ordinal];
                const Vector3f position(v.x, v.y, v.z);
                write(access, &position, nullptr, nullptr, extraBits);
            }
            else if (channel == kBindingScale && ordinal < values.m_ScaleCount)
            {
                const float4& v = values.m_ScaleValues[ordinal];
                const Vector3f scale(v.x, v.y, v.z);
                write(access, nullptr, nullptr, &scale, extraBits);
            }
            else if ((channel == kBindingRotation || channel == kBindingEuler) && ordinal < values.m_QuaternionCount)
            {
                // Euler bindings are written from the quaternion list as well, so no angle
                // conversion takes place here.
                const float4& q = values.m_QuaternionValues[ordinal];
                const Quaternionf rotation(q.x, q.y, q.z, q.w);
                write(access, nullptr, &rotation, nullptr, extraBits);
            }
        }
    }
}

void WriteTransformBindings(const AnimatorBindingConstant& constant, const ValueArray& values, const Transform* skip, uint64_t extraBits)
{
    WriteTransformBindingsWith(constant, values, skip, extraBits, WriteLocalTransform);
}

void StoreTransformBindings(const AnimatorBindingConstant& constant, const ValueArray& values, const Transform* skip, uint64_t extraBits)
{
    WriteTransformBindingsWith(constant, values, skip, extraBits, StoreLocalTransform);
}

bool WriteRootTransform(const AnimatorBindingConstant& constant, const ValueArray& values, TransformAccess root, bool skipPositionAndRotation,
                        uint64_t extraBits)
{
    // Collects the results of up to three separate writes; an earlier change does not stop the
    // later ones.
    uint32_t changed = 0;
    // Uses the ordinals and the given access instead of the transform records, so it also serves
    // an optimized constant. An ordinal of -1 means that no binding targets the root in that list.
    const int32_t t = constant.rootPositionOrdinal, q = constant.rootRotationOrdinal, s = constant.rootScaleOrdinal;
    if (!skipPositionAndRotation && t >= 0 && uint32_t(t) < values.m_PositionCount)
    {
        const float4& v = values.m_PositionValues[size_t(t)];
        const Vector3f position(v.x, v.y, v.z);
        changed |= WriteLocalTransform(root, &position, nullptr, nullptr, extraBits);
    }
    if (!skipPositionAndRotation && q >= 0 && uint32_t(q) < values.m_QuaternionCount)
    {
        const float4& v = values.m_QuaternionValues[size_t(q)];
        const Quaternionf rotation(v.x, v.y, v.z, v.w);
        changed |= WriteLocalTransform(root, nullptr, &rotation, nullptr, extraBits);
    }
    // Not subject to skipPositionAndRotation: the root's scale is written even when its position
    // and rotation are left out.
    if (s >= 0 && uint32_t(s) < values.m_ScaleCount)
    {
        const float4& v = values.m_ScaleValues[size_t(s)];
        const Vector3f scale(v.x, v.y, v.z);
        changed |= WriteLocalTransform(root, nullptr, nullptr, &scale, extraBits);
    }
    return changed != 0;
}
