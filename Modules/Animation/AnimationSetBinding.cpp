/*
 * Merges the bindings of several clips into one set of value slots and gives each usable clip maps
 * from those slots to its own curves. CreateAnimationSetBindings collects the distinct bindings in
 * a WorkingSet, sorts them, numbers the slots per kind, and then writes the lists, the maps and
 * the value constant. The steps share the WorkingEntry records: the collecting pass sets state and
 * values, the numbering pass sets type and index, and the later passes read them, so their order
 * is fixed. Results come from the caller's allocator, which the destroy functions must be given
 * again, while working lists use temporary memory.
 */
#include "Modules/Animation/AnimationSetBinding.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/Animation/AnimationSetBinding"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace orvane
{
namespace
{
// Slot maps hold curve indices as int16.
constexpr uint64_t kMaxClipCurves = 32767;
// The type of an entry without a slot, such as a muscle binding. It must differ from the slot
// types, so that the map switch falls to its default and the value constant leaves the entry out.
constexpr int32_t kNoSlot = 10;
// The sort puts the larger state first, so kVarying has to stay above kConstant.
constexpr int32_t kNotSeen = 0, kConstant = 2, kVarying = 3;
constexpr uint32_t kPosition = 1, kRotation = 2, kScale = 3, kEuler = 4;
// The runtime's root-motion and root curves among the humanoid binding slots.
constexpr int kMotionAndRootSlots = 14;

// Rotation and Euler curves both feed a quaternion slot, so hashing, comparing and ranking treat
// them as one kind.
bool IsRotationKind(uint32_t attribute)
{
    return attribute == kRotation || attribute == kEuler;
}

uint32_t BindingHash(const GenericBinding& binding)
{
    // Bindings that SameBinding calls equal must hash alike. Rotation and Euler therefore share
    // 0x20002, which is 2 * 65537, and the script is left out because two script IDs can name one
    // class. Clearing the low two bits starts each probe at a multiple of four; other collisions
    // are settled by SameBinding.
    return (binding.path ^ (IsRotationKind(binding.attribute) ? 0x20002u : binding.attribute * 65537u)) & ~3u;
}

ScriptingClassPtr ScriptClassOfScript(const PPtr<Object>& script)
{
    Object* object = Object::IDToPointer(script.GetInstanceID());
    // The type is checked before the cast, because a binding's script reference can point to an
    // object that is no MonoScript.
    if (object == nullptr || !object->GetType()->IsDerivedFrom(MonoScript::GetTypeStatic()))
        return nullptr;
    return static_cast<MonoScript*>(object)->GetClass();
}

bool SameScript(const PPtr<Object>& a, const PPtr<Object>& b)
{
    // Equal IDs match even when neither resolves to a script, as with two bindings that have no
    // script at all.
    if (a.GetInstanceID() == b.GetInstanceID())
        return true;
    ScriptingClassPtr klass = ScriptClassOfScript(a);
    // Without the null test, two different references that both lack a class would count as the
    // same script.
    return klass != nullptr && klass == ScriptClassOfScript(b);
}

bool SameBinding(const GenericBinding& a, const GenericBinding& b)
{
    // A rotation and an Euler binding of one path are one channel. Their customType is not
    // compared, since for Euler curves it holds the rotation order, which is kept per clip in
    // m_RotationOrders.
    const bool rotations = IsRotationKind(a.attribute) && IsRotationKind(b.attribute);
    return a.path == b.path && (a.attribute == b.attribute || rotations) && a.typeID == b.typeID && a.isPPtrCurve == b.isPPtrCurve &&
        (rotations || a.customType == b.customType) && SameScript(a.script, b.script);
}

uint32_t TransformAttributeRank(uint32_t attribute)
{
    return attribute == kPosition ? 0 : IsRotationKind(attribute) ? 1 : attribute == kScale ? 2 : 3;
}

// Lets rotation and Euler tie in the sort order, in agreement with SameBinding.
uint32_t SortAttribute(uint32_t attribute)
{
    return attribute == kEuler ? kRotation : attribute;
}

// Order of the bindings within one state: transforms come first, grouped by channel and then by
// path, so position of path 9 precedes rotation of path 1. Other bindings compare field by field,
// each field deciding only when the earlier ones are equal. It must remain a strict ordering,
// because std::stable_sort depends on it.
bool BindingBefore(const GenericBinding& a, const GenericBinding& b)
{
    const bool ta = IsTransformBinding(a), tb = IsTransformBinding(b);
    if (ta != tb)
        return ta;
    if (ta)
    {
        if (TransformAttributeRank(a.attribute) != TransformAttributeRank(b.attribute))
            return TransformAttributeRank(a.attribute) < TransformAttributeRank(b.attribute);
        // Rank 3 gathers all remaining attributes, so they are separated by value here before the
        // path decides.
        if (TransformAttributeRank(a.attribute) == 3 && a.attribute != b.attribute)
            return a.attribute < b.attribute;
        return a.path < b.path;
    }
    if (a.typeID != b.typeID)
        return a.typeID < b.typeID;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return SortAttribute(a.attribute) < SortAttribute(b.attribute);
}

// One distinct binding of the union.
struct WorkingEntry
{
    // Points into the clip's own binding list, which must not change while the set is being built.
    const GenericBinding* binding; // as the first clip that has it holds it
    int32_t type = kNoSlot;
    // Counts within the slot kind, so a position and a float can both have index 0.
    int32_t index = -1;
    int32_t state = kNotSeen;
    // Filled only for a transform binding first met as constant, and meaningful only while state
    // is kConstant. Four values are enough for the widest channel, a rotation.
    float values[4] = {};
};

// The union keyed by binding identity: open addressing over the entries' indices.
class WorkingSet
{
public:
    explicit WorkingSet(size_t bindingTotal)
    {
        // The capacity is a power of two, as the mask in Probe requires, and at least twice the
        // number of bindings, so there is always a free slot to end a probe. For 100 bindings it
        // doubles from 16 to 256.
        size_t capacity = 16;
        while (capacity < bindingTotal * 2)
            capacity *= 2;
        m_Table.resize_initialized(capacity, -1);
        // There can be no more distinct bindings than bindings in total, so this room lasts for
        // all inserts.
        m_Entries.reserve(bindingTotal, true);
    }

    WorkingEntry& FindOrInsert(const GenericBinding& binding)
    {
        size_t slot = Probe(binding);
        if (m_Table[slot] == -1)
        {
            // The index is taken before the push, when the size is still the position the new
            // entry will get.
            m_Table[slot] = int32_t(m_Entries.size());
            m_Entries.push_back(WorkingEntry{ &binding });
        }
        return m_Entries[m_Table[slot]];
    }
    // Every binding of a usable clip was inserted.
    WorkingEntry& Find(const GenericBinding& binding) { return m_Entries[m_Table[Probe(binding)]]; }
    dynamic_array<WorkingEntry>& Entries() { return m_Entries; }

private:
    // Linear probing: answers the slot of an equal binding or the first free one, where it would
    // be inserted. Entries are never removed, so a free slot proves that the binding is absent.
    size_t Probe(const GenericBinding& binding) const
    {
        const size_t mask = m_Table.size() - 1;
        size_t slot = BindingHash(binding) & mask;
        while (m_Table[slot] != -1 && !SameBinding(*m_Entries[m_Table[slot]].binding, binding))
            slot = (slot + 1) & mask;
        return slot;
    }

    dynamic_array<int32_t> m_Table{ kMemTempAlloc };
    dynamic_array<WorkingEntry> m_Entries{ kMemTempAlloc };
};

// A clip whose bindings take part.
struct UsableClip
{
    // The clip's element in the set's array, where the map pass writes its results.
    AnimationSetClip* entry;
    const ClipMuscleConstant* constant;
    const GenericBinding* bindings;
    uint32_t bindingCount;
    uint32_t sampledCurves;   // streamed and dense: the constant curves follow
    // Null when the clip has no curve data. Such a clip passes ClipCanBeMapped only without
    // bindings, so the pointer is then not read.
    const float* constantValues;
};

template<class T>
T* AllocateArray(RuntimeBaseAllocator& allocator, size_t count, size_t alignment)
{
    // An empty array is null and takes no allocation. Otherwise the memory is raw and the caller
    // has to fill or construct it.
    return count == 0 ? nullptr : static_cast<T*>(allocator.Allocate(count * sizeof(T), alignment));
}

template<class T>
T* CopyList(RuntimeBaseAllocator& allocator, const dynamic_array<T>& list)
{
    // Copies bytes into memory aligned to 4, so an element type must tolerate both. An empty list
    // gives null, matching its count of 0.
    T* copy = AllocateArray<T>(allocator, list.size(), 4);
    if (copy != nullptr)
        std::memcpy(static_cast<void*>(copy), list.data(), list.size() * sizeof(T));
    return copy;
}

int16_t* FilledMap(RuntimeBaseAllocator& allocator, uint32_t count, int16_t value)
{
    // The maps start at -1, meaning no curve, while rotation orders and object-reference flags
    // start at 0. With no slots the result is null.
    int16_t* map = AllocateArray<int16_t>(allocator, count, 2);
    if (map != nullptr)
        std::fill(map, map + count, value);
    return map;
}

// Whether the clip's bindings can be mapped onto its curves; warns, naming it, when not.
bool ClipCanBeMapped(AnimationClip& clip, const ClipMuscleConstant& constant)
{
    const AnimationClipBindingConstant& bindings = clip.GetBindingConstant();
    uint64_t needed = 0;
    // Sums curves rather than bindings: a position, a rotation and a float need 3 + 4 + 1 = 8.
    // Non-transform bindings pass 0, because their attribute could equal a transform channel's
    // number by chance and be counted as 3 or 4.
    for (const GenericBinding& binding : bindings.genericBindings)
        needed += GetTransformBindingComponentCount(IsTransformBinding(binding) ? binding.attribute : 0);
    const Clip* curves = constant.m_Clip.Get();
    const uint64_t held = curves != nullptr ? curves->GetCurveCount() : 0;
    // Tested first, so a clip that fails both checks gives one warning. With at most 32,767 curves
    // the last index is 32,766, which fits the int16 maps.
    if (needed > kMaxClipCurves)
    {
        TRELM_WARNING_OBJECT(clip.GetInstanceID(), "Animation clip '%s' has %llu curves, more than the %llu one clip can address: it is left out of the animation set",
                             clip.GetName(), (unsigned long long)needed, (unsigned long long)kMaxClipCurves);
        return false;
    }
    // The build reads constant values by curve position, so a clip with too few curves would send
    // it past the end. Curves beyond the needed ones are accepted.
    if (needed > held)
    {
        TRELM_WARNING_OBJECT(clip.GetInstanceID(), "Animation clip '%s' binds %llu curves but holds %llu: it is left out of the animation set", clip.GetName(),
                             (unsigned long long)needed, (unsigned long long)held);
        return false;
    }
    return true;
}

bool HasRootMotionCurves(const ClipMuscleConstant& constant)
{
    // An index of -1 marks a slot without a curve; one assigned slot among these is enough.
    for (int slot = 0; slot < kMotionAndRootSlots; ++slot)
        if (constant.m_IndexArray[slot] != -1)
            return true;
    return false;
}

// lastVarying is already an end position, while the index array holds positions, hence the + 1. An
// end of 7 with a largest index of 4 gives 7; an end of 0 with a largest index of 9 gives 10. If
// no index is assigned, lastVarying stands.
int32_t CurvesToEvaluate(int32_t lastVarying, const ClipMuscleConstant& constant)
{
    int32_t largest = -1;
    for (int32_t index : constant.m_IndexArray)
        largest = std::max(largest, index);
    return std::max(lastVarying, largest + 1);
}
} // namespace

bool IsTransformBinding(const GenericBinding& binding)
{
    // Transform's class ID is read once, at the first call, so the type must be registered by
    // then.
    static const int32_t s_TransformClassID = Transform::GetTypeStatic()->classID;
    return binding.typeID == s_TransformClassID;
}

// The attribute has this meaning only for transform bindings. Callers pass 0 for other bindings,
// which lands in the default and counts one curve.
int32_t GetTransformBindingComponentCount(uint32_t attribute)
{
    switch (attribute)
    {
        case kPosition:
        case kScale:
        case kEuler:
            return 3;
        case kRotation:
            return 4;
        default:
            return 1;
    }
}

AnimationSet* CreateAnimationSet(uint32_t count, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AnimationSet), 8);
    if (memory == nullptr)
        return nullptr;
    AnimationSet* set = new (memory) AnimationSet();
    set->m_ClipCount = count;
    set->m_Clips = AllocateArray<AnimationSetClip>(allocator, count, 8);
    // Placement new gives each entry its defaults, since the allocator returns raw memory. The
    // array is null for a count of 0, which is why the loops over it also test the pointer.
    for (uint32_t i = 0; i < count && set->m_Clips != nullptr; ++i)
        new (&set->m_Clips[i]) AnimationSetClip();
    return set;
}

void DestroyAnimationSet(AnimationSet* set, RuntimeBaseAllocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->m_ClipCount && set->m_Clips != nullptr; ++i)
    {
        AnimationSetClip& clip = set->m_Clips[i];
        // The maps go before the array that holds their pointers. m_Clip and
        // m_ObjectReferenceMapping are not freed here, because they point to the clip and into its
        // data.
        for (int16_t* map : { clip.m_ObjectReferenceFlags, clip.m_IntMap, clip.m_QuaternionMap, clip.m_EulerMap, clip.m_ScaleMap, clip.m_FloatMap,
                              clip.m_RotationOrders, clip.m_PositionMap })
            allocator.Deallocate(map);
    }
    allocator.Deallocate(set->m_Clips);
    DestroyValueArrayConstant(set->m_Constant, allocator);
    allocator.Deallocate(set);
}

AnimationSetBindings* CreateAnimationSetBindings(AnimationClip* const* clips, uint32_t count, RuntimeBaseAllocator& allocator)
{
    AnimationSet* set = CreateAnimationSet(count, allocator);
    set->m_IntegerFour = 4;

    // 1-2. The usable clips and their bindings.
    dynamic_array<UsableClip> usable(kMemTempAlloc);
    usable.reserve(count, true);
    size_t bindingTotal = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        AnimationSetClip& entry = set->m_Clips[i];
        // Set before the clip is judged, so entry i always belongs to clips[i], even when that
        // clip is left out.
        entry.m_Clip = clips[i];
        if (clips[i] == nullptr)
            continue;
        const ClipMuscleConstant* constant = clips[i]->GetRuntimeAsset();
        if (constant == nullptr || !ClipCanBeMapped(*clips[i], *constant))
            continue;
        const AnimationClipBindingConstant& bindings = clips[i]->GetBindingConstant();
        const Clip* curves = constant->m_Clip.Get();
        // Curves are numbered streamed, dense, constant. A curve c at or beyond this count is
        // therefore constant value c - sampled.
        const uint32_t sampled = curves != nullptr ? curves->m_StreamedClip.curveCount + curves->m_DenseClip.m_CurveCount : 0;
        usable.push_back(UsableClip{ &entry, constant, bindings.genericBindings.data(), uint32_t(bindings.genericBindings.size()), sampled,
                                     curves != nullptr ? curves->m_ConstantClip.data.Get() : nullptr });
        set->m_HasRootMotion |= HasRootMotionCurves(*constant);
        // Borrowed from the clip, not copied: the clip and its mapping list must outlive the set.
        entry.m_ObjectReferenceMapping = bindings.pptrCurveMapping.data();
        entry.m_ObjectReferenceMappingCount = uint32_t(bindings.pptrCurveMapping.size());
        bindingTotal += bindings.genericBindings.size();
    }

    // 3. The union, with each transform binding's constancy over the clips.
    WorkingSet working(bindingTotal);
    for (const UsableClip& clip : usable)
    {
        // The clip's running curve number. Curves follow binding order without gaps, so it must
        // advance by each binding's component count, whatever becomes of the binding.
        uint32_t c = 0;
        for (uint32_t b = 0; b < clip.bindingCount; ++b)
        {
            const GenericBinding& binding = clip.bindings[b];
            const bool transform = IsTransformBinding(binding);
            const int32_t components = GetTransformBindingComponentCount(transform ? binding.attribute : 0);
            WorkingEntry& entry = working.FindOrInsert(binding);
            // Only transforms can be constant; a property is varying even when its curve is
            // constant. Once an entry is kVarying, no later clip changes it back, because the
            // branches below handle just the other two states.
            if (c < clip.sampledCurves || !transform)
                entry.state = kVarying;
            else if (entry.state == kNotSeen)
            {
                entry.state = kConstant;
                // With 3 sampled curves, a position at curve 6 copies constant values 3 to 5.
                std::copy(clip.constantValues + (c - clip.sampledCurves), clip.constantValues + (c - clip.sampledCurves) + components, entry.values);
            }
            else if (entry.state == kConstant)
            {
                // Compared with the first clip's values, so small differences cannot add up from
                // clip to clip: 2.0000005 against 2 stays constant, 3.001 against 3 does not. A
                // clip that lacks the binding has no influence.
                for (int32_t k = 0; k < components; ++k)
                    if (std::fabs(clip.constantValues[c - clip.sampledCurves + k] - entry.values[k]) > 1e-6f)
                        entry.state = kVarying;
            }
            c += components;
        }
    }

    // 4. Varying first, then by binding order.
    dynamic_array<WorkingEntry*> sorted(kMemTempAlloc);
    // The pointers lead into the working set's entries, so nothing may be inserted from here on.
    sorted.reserve(working.Entries().size(), true);
    for (WorkingEntry& entry : working.Entries())
        sorted.push_back(&entry);
    // Putting varying entries first makes the varying transforms a prefix of the transform list,
    // so a single count can describe them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const WorkingEntry* a, const WorkingEntry* b) {
        if (a->state != b->state)
            return a->state > b->state;
        return BindingBefore(*a->binding, *b->binding);
    });

    // 5. Slots per kind; object references after the integers.
    uint32_t positions = 0, rotations = 0, scales = 0, floats = 0, ints = 0, objectReferences = 0;
    for (WorkingEntry* entry : sorted)
    {
        const GenericBinding& binding = *entry->binding;
        if (IsTransformBinding(binding))
        {
            // Each kind counts from 0 in sorted order, so varying channels get the lower slots of
            // their kind. A transform attribute outside the four keeps kNoSlot.
            if (binding.attribute == kPosition)
                entry->type = kPositionType, entry->index = int32_t(positions++);
            else if (IsRotationKind(binding.attribute))
                entry->type = kQuaternionType, entry->index = int32_t(rotations++);
            else if (binding.attribute == kScale)
                entry->type = kScaleType, entry->index = int32_t(scales++);
        }
        else if (binding.isPPtrCurve)
            continue;
        else if (binding.isDiscreteCurve)
            entry->type = kIntType, entry->index = int32_t(ints++);
        else if (!IsMuscleBinding(binding))
            entry->type = kFloatType, entry->index = int32_t(floats++);
    }
    // A second pass, because the number of integers is final only after the first. With 2 integer
    // slots, the object references get slots 2, 3 and so on.
    for (WorkingEntry* entry : sorted)
        if (!IsTransformBinding(*entry->binding) && entry->binding->isPPtrCurve)
            entry->type = kIntType, entry->index = int32_t(ints + objectReferences++);

    // 6. The lists, in slot order.
    dynamic_array<GenericBinding> floatList(kMemTempAlloc), intList(kMemTempAlloc), objectReferenceList(kMemTempAlloc);
    dynamic_array<TransformBinding> transformList(kMemTempAlloc);
    dynamic_array<float> constantValues(kMemTempAlloc);
    uint32_t varyingTransforms = 0;
    // The lists are filled in the same order that numbered the slots, so element i of the float
    // list describes float slot i. Muscle bindings enter no list.
    for (const WorkingEntry* entry : sorted)
    {
        const GenericBinding& binding = *entry->binding;
        if (IsTransformBinding(binding))
        {
            transformList.push_back(TransformBinding{ binding.path, binding.attribute });
            // The varying transforms come first, so the size after the last of them is their
            // count. The values of the others are packed without gaps, and a reader must step by
            // component count.
            if (entry->state == kVarying)
                varyingTransforms = uint32_t(transformList.size());
            else
                constantValues.insert(constantValues.end(), entry->values, entry->values + GetTransformBindingComponentCount(binding.attribute));
        }
        else if (binding.isPPtrCurve)
            objectReferenceList.push_back(binding);
        else if (binding.isDiscreteCurve)
            intList.push_back(binding);
        else if (!IsMuscleBinding(binding))
            floatList.push_back(binding);
    }

    // 7. Each usable clip's maps.
    const uint32_t intSlots = ints + objectReferences;
    // Clips that were left out are not in this list and keep their null maps.
    for (const UsableClip& clip : usable)
    {
        AnimationSetClip& entry = *clip.entry;
        entry.m_PositionMap = FilledMap(allocator, positions, -1);
        entry.m_QuaternionMap = FilledMap(allocator, rotations, -1);
        entry.m_EulerMap = FilledMap(allocator, rotations, -1);
        entry.m_RotationOrders = FilledMap(allocator, rotations, 0);
        entry.m_ScaleMap = FilledMap(allocator, scales, -1);
        entry.m_FloatMap = FilledMap(allocator, floats, -1);
        entry.m_IntMap = FilledMap(allocator, intSlots, -1);
        entry.m_ObjectReferenceFlags = FilledMap(allocator, intSlots, 0);
        int32_t c = 0, lastVarying = 0;
        for (uint32_t b = 0; b < clip.bindingCount; ++b)
        {
            const GenericBinding& binding = clip.bindings[b];
            // The slot may stem from another clip's equal binding, so its kind and index come from
            // the shared entry while the curve number comes from this clip.
            const WorkingEntry& slot = working.Find(binding);
            const int16_t curve = int16_t(c);
            switch (slot.type)
            {
                case kPositionType: entry.m_PositionMap[slot.index] = curve; break;
                case kScaleType: entry.m_ScaleMap[slot.index] = curve; break;
                case kFloatType: entry.m_FloatMap[slot.index] = curve; break;
                case kQuaternionType:
                    // Tests this clip's own attribute: one clip may feed the slot with Euler
                    // curves and another with a rotation. The map not written keeps -1.
                    if (binding.attribute == kEuler)
                    {
                        entry.m_EulerMap[slot.index] = curve;
                        // A stored order outside the six is read as the curves' default.
                        entry.m_RotationOrders[slot.index] = binding.customType <= kOrderZYX ? binding.customType : int16_t(kOrderZXY);
                    }
                    else
                        entry.m_QuaternionMap[slot.index] = curve;
                    break;
                case kIntType:
                    entry.m_IntMap[slot.index] = curve;
                    if (binding.isPPtrCurve)
                        entry.m_ObjectReferenceFlags[slot.index] = 1;
                    break;
                default: break;
            }
            c += GetTransformBindingComponentCount(IsTransformBinding(binding) ? binding.attribute : 0);
            // Constant channels after the last varying one need no evaluation, since their values
            // are already listed. With positions ending at curve 9 and a constant rotation after
            // them, the count stays 9, not 13.
            if (slot.state == kVarying)
                lastVarying = c;
        }
        entry.m_CurveCount = CurvesToEvaluate(lastVarying, *clip.constant);
    }

    // 8. The constant: floats, integers, object references, transforms.
    set->m_Constant = CreateValueArrayConstant(kFloatType, floats + intSlots + positions + rotations + scales, allocator);
    ValueConstant* values = set->m_Constant->m_ValueArray.Get();
    uint32_t at = 0;
    // The ID of a property is its attribute; that of a transform is its path, so the channels of
    // one path share an ID and differ by type.
    for (uint32_t i = 0; i < floatList.size(); ++i)
        values[at++] = ValueConstant{ floatList[i].attribute, kFloatType, i };
    for (uint32_t i = 0; i < intList.size(); ++i)
        values[at++] = ValueConstant{ intList[i].attribute, kIntType, i };
    // Offset by the integer count, as in the slot numbering above.
    for (uint32_t i = 0; i < objectReferenceList.size(); ++i)
        values[at++] = ValueConstant{ objectReferenceList[i].attribute, kIntType, ints + i };
    for (const WorkingEntry* entry : sorted)
        if (IsTransformBinding(*entry->binding) && entry->type != kNoSlot)
            values[at++] = ValueConstant{ entry->binding->path, uint32_t(entry->type), uint32_t(entry->index) };

    // 9. The gravity weight's float slot.
    const char* gravity = "GravityWeight";
    // The name is hashed with CRC32 to be compared with the IDs, which for a float are its
    // binding's attribute.
    const int32_t found = FindValueIndex(set->m_Constant, CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), gravity, std::strlen(gravity))));
    // The type is tested as well, because an integer or transform slot could carry the same ID.
    set->m_GravityWeightIndex = found >= 0 && values[found].m_Type == kFloatType ? int32_t(values[found].m_Index) : -1;

    // 10. The record with its lists.
    AnimationSetBindings* result = new (allocator.Allocate(sizeof(AnimationSetBindings), 8)) AnimationSetBindings();
    result->m_FloatBindingCount = uint32_t(floatList.size());
    result->m_FloatBindings = CopyList(allocator, floatList);
    result->m_IntBindingCount = uint32_t(intList.size());
    result->m_IntBindings = CopyList(allocator, intList);
    result->m_ObjectReferenceBindingCount = uint32_t(objectReferenceList.size());
    result->m_ObjectReferenceBindings = CopyList(allocator, objectReferenceList);
    result->m_VaryingTransformCount = varyingTransforms;
    result->m_TransformBindingCount = uint32_t(transformList.size());
    result->m_TransformBindings = CopyList(allocator, transformList);
    result->m_ConstantValueCount = uint32_t(constantValues.size());
    result->m_ConstantValues = CopyList(allocator, constantValues);
    // The record now owns the set, and DestroyAnimationSetBindings frees both.
    result->m_AnimationSet = set;
    return result;
}

AnimationSetBindings* CreateAnimationSetBindingsFromPPtrs(const int32_t* clipInstanceIDs, uint32_t count, RuntimeBaseAllocator& allocator)
{
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    clips.reserve(count, true);
    // An ID that does not resolve still adds an element, so that entry i of the set belongs to ID
    // i.
    for (uint32_t i = 0; i < count; ++i)
        clips.push_back(PPtr<AnimationClip>(clipInstanceIDs[i]).Get());
    return CreateAnimationSetBindings(clips.data(), count, allocator);
}

void DestroyAnimationSetBindings(AnimationSetBindings* bindings, RuntimeBaseAllocator& allocator)
{
    if (bindings == nullptr)
        return;
    allocator.Deallocate(bindings->m_FloatBindings);
    allocator.Deallocate(bindings->m_ObjectReferenceBindings);
    allocator.Deallocate(bindings->m_IntBindings);
    allocator.Deallocate(bindings->m_TransformBindings);
    allocator.Deallocate(bindings->m_ConstantValues);
    // The set goes before the record, which holds the pointer to it.
    DestroyAnimationSet(bindings->m_AnimationSet, allocator);
    allocator.Deallocate(bindings);
}
} // namespace orvane
