/*
 * Sorts animation curves into streamed, dense and constant groups and packs them into one clip
 * with its binding table. Each add call picks a form from the curve's keys and m_SampleRate, then
 * files a pointer to the curve and a binding in that form's group. Prepare counts components and
 * keys and finds where the muscle floats land; BuildClipMuscleConstant relies on those totals, so
 * the order is sample rate, adds, Prepare, build. Curves are held by pointer and must stay alive
 * and unchanged until the build is done. Bindings keep call order while values are laid out by
 * kind, so callers add positions, rotations, Eulers, scales, floats, then object references.
 */
#include "Modules/Animation/orvane/OrvaneClipBuilder.h"

#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ClipMuscleConstantOps.h"
#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/StreamedClipBuilder.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/Animation/OrvaneClipBuilder"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace orvane
{
namespace
{
constexpr uint32_t kPosition = 1, kRotation = 2, kScale = 3, kEuler = 4;
// Object-reference step curves keep their times and values on the stack up to this many keys.
constexpr uint32_t kStackKeys = 1996 / 4;

// A key's value or slope as up to four components.
struct Components
{
    // Entries from count on are zero padding; the helpers loop to count and do not read them.
    float v[4];
    int count;
};
Components Of(float value) { return Components{ { value, 0, 0, 0 }, 1 }; }
Components Of(const Vector3f& value) { return Components{ { value.x, value.y, value.z, 0 }, 3 }; }
Components Of(const Quaternionf& value) { return Components{ { value.x, value.y, value.z, value.w }, 4 }; }

// With sign -1, a is negated first: (0,0,0,1) against (0,0,0,-1) gives 4 with sign 1 and 0 with
// sign -1.
float SquaredDistance(const Components& a, const Components& b, float sign)
{
    float sum = 0;
    for (int i = 0; i < a.count; ++i)
    {
        const float d = a.v[i] * sign - b.v[i];
        sum += d * d;
    }
    return sum;
}

bool AllFinite(const Components& c)
{
    for (int i = 0; i < c.count; ++i)
        if (!std::isfinite(c.v[i]))
            return false;
    return true;
}

// Bytes per dense frame and per streamed key of a curve kind.
template<class T> struct FormCosts;
// The ratio kKey / kFrame is the break-even point in ChooseForm: 7 frames per key for a float, 5
// for a vector and 4.75 for a quaternion.
template<> struct FormCosts<float> { static constexpr float kFrame = 4, kKey = 28; };
template<> struct FormCosts<Vector3f> { static constexpr float kFrame = 12, kKey = 60; };
template<> struct FormCosts<Quaternionf> { static constexpr float kFrame = 16, kKey = 76; };

// A quaternion and its negation are the same rotation, so either sign matches. The 1e-12 bounds a
// squared distance, which is the same 1e-6 tolerance the float case uses.
template<class T>
bool SameAsFirst(const Components& first, const Components& value)
{
    if constexpr (std::is_same_v<T, float>)
        return std::fabs(value.v[0] - first.v[0]) <= 1e-6f;
    else if constexpr (std::is_same_v<T, Quaternionf>)
        return SquaredDistance(value, first, 1.0f) <= 1e-12f || SquaredDistance(value, first, -1.0f) <= 1e-12f;
    else
        return SquaredDistance(value, first, 1.0f) <= 1e-12f;
}

// An infinite or NaN slope fails the comparison, so a curve with such a slope is not constant even
// when all its values agree.
template<class T>
bool Flat(const Components& slope)
{
    if constexpr (std::is_same_v<T, float>)
        return std::fabs(slope.v[0]) <= 1e-6f;
    else
        return SquaredDistance(slope, Components{ { 0, 0, 0, 0 }, slope.count }, 1.0f) <= 1e-12f;
}

// Expects at least one key, which ChooseForm checks first. Every key is compared with the first
// one rather than its neighbour, so a slow drift made of tiny steps cannot pass as constant.
template<class T>
bool IsConstantCurve(const AnimationCurveTpl<T>& curve)
{
    const Components first = Of(curve.GetKey(0).value);
    for (int i = 0; i < first.count; ++i)
        if (std::isnan(first.v[i]))
            return false;
    for (const auto& key : curve.GetKeys())
        if (!SameAsFirst<T>(first, Of(key.value)) || !Flat<T>(Of(key.inSlope)) || !Flat<T>(Of(key.outSlope)))
            return false;
    return true;
}

// The order of the tests matters: empty curves and endless ranges are dropped, then constant
// curves are taken out, and only then does highQuality force streaming. A flat high-quality curve
// is therefore still stored as a constant.
template<class T>
ClipCurveForm ChooseForm(const AnimationCurveTpl<T>& curve, float sampleRate, bool highQuality)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return kClipCurveSkip;
    const std::pair<float, float> range = curve.GetRange();
    if (!std::isfinite(range.first) || !std::isfinite(range.second))
        return kClipCurveSkip;
    if (IsConstantCurve(curve))
        return kClipCurveConstant;
    const auto& first = curve.GetKey(0);
    // Streams when dense frames would cost more bytes than keys. A float curve of 2 keys over 1 s
    // at 60 frames per second needs 60 * 4 = 240 bytes dense against 2 * 28 = 56 streamed, so it
    // is streamed; with 10 keys the streamed cost is 280 and it stays a candidate for dense. Only
    // the first key's slopes are tested here, the others in the loop below.
    if (highQuality || !AllFinite(Of(first.inSlope)) || !AllFinite(Of(first.outSlope)) ||
        (range.second - range.first) * sampleRate * FormCosts<T>::kFrame > float(n) * FormCosts<T>::kKey)
        return kClipCurveStreamed;
    // A single key gets here when its slopes are finite but not flat; there is no key spacing to
    // test.
    if (n <= 1)
        return kClipCurveDense;
    const float frame = 1.0f / sampleRate;
    for (int i = 1; i < n; ++i)
    {
        const auto& key = curve.GetKey(i);
        // Keys closer than a frame would fall between dense samples, so they force streaming, with
        // 0.0005 s of slack for rounding. At 60 frames per second (0.01667 s) a gap of 0.0160 s
        // streams the curve, while 0.0163 s is still accepted.
        if (!AllFinite(Of(key.inSlope)) || !AllFinite(Of(key.outSlope)) || std::fabs(key.time - curve.GetKey(i - 1).time) - frame < -0.0005f)
            return kClipCurveStreamed;
    }
    return kClipCurveDense;
}

bool IsTransformType(int32_t typeID)
{
    return typeID == Transform::GetTypeStatic()->classID;
}

// Counts keys per component, so a vector curve with 5 keys adds 15.
template<class List>
uint32_t KeysOf(const List& curves, uint32_t components)
{
    uint32_t total = 0;
    for (const auto* curve : curves)
        total += uint32_t(curve->GetKeyCount()) * components;
    return total;
}

// Offsets of each kind's first curve inside a group, in curve order.
struct GroupLayout
{
    uint32_t positions, rotations, eulers, scales, floats, objectReferences;
};
// Passing 0 for first gives indices local to one store; Prepare passes a running total to get
// indices across all groups. With 2 positions, 1 rotation, 3 floats and first 0, rotations start
// at 6, eulers, scales and floats at 10, and object references at 13. The kind order here must
// match the order in which bindings are added.
GroupLayout LayoutOf(const OrvaneClipCurveGroup& group, uint32_t first)
{
    GroupLayout layout;
    layout.positions = first;
    layout.rotations = layout.positions + 3 * uint32_t(group.m_Positions.size());
    layout.eulers = layout.rotations + 4 * uint32_t(group.m_Rotations.size());
    layout.scales = layout.eulers + 3 * uint32_t(group.m_Eulers.size());
    layout.floats = layout.scales + 3 * uint32_t(group.m_Scales.size());
    layout.objectReferences = layout.floats + uint32_t(group.m_Floats.size());
    return layout;
}

// The first key's components into the constant values from index.
template<class T>
void WriteConstant(float* values, uint32_t index, const AnimationCurveTpl<T>& curve)
{
    // Reading key 0 is valid because ChooseForm does not call an empty curve constant.
    const Components c = Of(curve.GetKey(0).value);
    std::copy(c.v, c.v + c.count, values + index);
}

// Each curve of a kind at its index in the group's form.
template<class List, class Write>
void ForEachCurve(const List& curves, uint32_t first, uint32_t components, Write write)
{
    for (size_t i = 0; i < curves.size(); ++i)
        write(first + uint32_t(i) * components, *curves[i]);
}

// Object references are left out because they are key lists, not curves, and go through
// AddObjectReferenceCurve.
template<class Write>
void ForEachValueCurve(const OrvaneClipCurveGroup& group, const GroupLayout& layout, Write write)
{
    ForEachCurve(group.m_Positions, layout.positions, 3, write);
    ForEachCurve(group.m_Rotations, layout.rotations, 4, write);
    ForEachCurve(group.m_Eulers, layout.eulers, 3, write);
    ForEachCurve(group.m_Scales, layout.scales, 3, write);
    ForEachCurve(group.m_Floats, layout.floats, 1, write);
}

// Key i of an object-reference curve holds m + i, m the mapping's length before the curve; each
// key's object joins the mapping. The index goes in as a float's bits: samples are read back as
// floats and truncated to the mapping entry, so the integer's own bits would read as entry 0.
void AddObjectReferenceCurve(StreamedClipBuilder& builder, uint32_t index, const dynamic_array<PPtrKeyframe>& keys,
                             dynamic_array<PPtr<Object>>& mapping)
{
    const uint32_t n = uint32_t(keys.size());
    std::array<float, kStackKeys> stackTimes;
    std::array<int32_t, kStackKeys> stackValues;
    dynamic_array<float> heapTimes(kMemTempAlloc);
    dynamic_array<int32_t> heapValues(kMemTempAlloc);
    float* times = stackTimes.data();
    int32_t* values = stackValues.data();
    // Exactly kStackKeys keys still fit the stack arrays; the heap arrays stay empty until one
    // more is needed.
    if (n > kStackKeys)
    {
        heapTimes.resize_uninitialized(n);
        heapValues.resize_uninitialized(n);
        times = heapTimes.data();
        values = heapValues.data();
    }
    // Taken before the loop grows the mapping, so that key i and the object pushed for it agree on
    // entry m + i.
    const int32_t m = int32_t(mapping.size());
    for (uint32_t i = 0; i < n; ++i)
    {
        times[i] = keys[i].time;
        // This index is the mapping entry and hides the parameter of the same name, which is the
        // curve's index and is used again after the loop. With 3 objects already mapped, key 2
        // stores the bits of 5.0f. A float holds whole numbers exactly only up to 16777216, which
        // limits how long the mapping can usefully grow.
        const float index = float(m + int32_t(i));
        std::memcpy(&values[i], &index, sizeof(index));
        // Repeated objects are not merged; each key gets its own entry, which keeps the m + i rule
        // true.
        mapping.push_back(keys[i].value);
    }
    AddStreamedStepCurve(builder, index, times, values, n);
}
} // namespace

ClipCurveForm ChooseCurveForm(const AnimationCurve& curve, float sampleRate, bool highQuality) { return ChooseForm(curve, sampleRate, highQuality); }
ClipCurveForm ChooseCurveForm(const AnimationCurveVec3& curve, float sampleRate, bool highQuality) { return ChooseForm(curve, sampleRate, highQuality); }
ClipCurveForm ChooseCurveForm(const AnimationCurveQuat& curve, float sampleRate, bool highQuality) { return ChooseForm(curve, sampleRate, highQuality); }

OrvaneClipBuilder::OrvaneClipBuilder()
{
    // -1 marks a muscle with no curve; Prepare overwrites just the entries it finds a float curve
    // for.
    std::fill(m_IndexArray, m_IndexArray + kHumanoidBindingCount, -1);
}

namespace
{
// The member pointer selects which list of the chosen group receives the curve, so one body serves
// all four transform kinds. A skipped curve adds neither pointer nor binding, which keeps one
// binding per stored curve.
template<class T, class List>
void AddTransformCurve(OrvaneClipBuilder& builder, List OrvaneClipCurveGroup::*list, const AnimationCurveTpl<T>& curve, const core::string& path,
                       uint32_t attribute, bool highQuality)
{
    const ClipCurveForm form = ChooseCurveForm(curve, builder.m_SampleRate, highQuality);
    if (form == kClipCurveSkip)
        return;
    // The form doubles as the group index, so kClipCurveSkip has to be turned away before this.
    OrvaneClipCurveGroup& group = builder.m_Groups[form];
    (group.*list).push_back(&curve);
    GenericBinding binding = GenericAnimationBindingCache::CreateTransformBinding(path.c_str(), attribute);
    // Euler angles mean nothing without their axis order, so the binding carries the curve's
    // rotation order.
    if (attribute == kEuler)
        binding.customType = uint8_t(curve.GetRotationOrder());
    group.m_Bindings.push_back(binding);
}
} // namespace

void OrvaneClipBuilder::AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality)
{
    AddTransformCurve(*this, &OrvaneClipCurveGroup::m_Positions, curve, path, kPosition, highQuality);
}

void OrvaneClipBuilder::AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path, bool highQuality)
{
    AddTransformCurve(*this, &OrvaneClipCurveGroup::m_Rotations, curve, path, kRotation, highQuality);
}

void OrvaneClipBuilder::AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality)
{
    AddTransformCurve(*this, &OrvaneClipCurveGroup::m_Eulers, curve, path, kEuler, highQuality);
}

void OrvaneClipBuilder::AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality)
{
    AddTransformCurve(*this, &OrvaneClipCurveGroup::m_Scales, curve, path, kScale, highQuality);
}

void OrvaneClipBuilder::AddGenericCurve(const AnimationCurve& curve, const GenericBinding& binding, bool highQuality)
{
    const ClipCurveForm form = ChooseCurveForm(curve, m_SampleRate, highQuality);
    // Tested before the skip, so a rejected Transform binding is reported even when its curve has
    // no keys.
    if (IsTransformType(binding.typeID))
    {
        TRELM_WARNING("Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported.");
        return;
    }
    if (form == kClipCurveSkip)
        return;
    m_Groups[form].m_Floats.push_back(&curve);
    m_Groups[form].m_Bindings.push_back(binding);
}

// No form is chosen: object references cannot be blended between keys, so they go to the streamed
// group as step curves. Unlike AddGenericCurve, a Transform binding is dropped without a warning.
void OrvaneClipBuilder::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding)
{
    if (keys.empty() || IsTransformType(binding.typeID))
        return;
    m_Groups[kClipCurveStreamed].m_ObjectReferences.push_back(&keys);
    m_Groups[kClipCurveStreamed].m_Bindings.push_back(binding);
}

// The first pass sizes each group; the second needs those sizes to turn positions within a group
// into indices over the whole clip. Returns false when there is nothing to build, neither curves
// nor events.
bool OrvaneClipBuilder::Prepare()
{
    m_TotalBindingCount = m_TotalCurveCount = 0;
    for (OrvaneClipCurveGroup& group : m_Groups)
    {
        // Counts scalar curves, not added curves: one rotation counts as 4, while a float or an
        // object reference counts as 1.
        group.m_CurveCount = uint32_t(3 * group.m_Positions.size() + 4 * group.m_Rotations.size() + 3 * group.m_Eulers.size() +
                                      3 * group.m_Scales.size() + group.m_Floats.size() + group.m_ObjectReferences.size());
        group.m_KeyTotal = KeysOf(group.m_Positions, 3) + KeysOf(group.m_Rotations, 4) + KeysOf(group.m_Eulers, 3) + KeysOf(group.m_Scales, 3) +
            KeysOf(group.m_Floats, 1);
        for (const dynamic_array<PPtrKeyframe>* keys : group.m_ObjectReferences)
            group.m_KeyTotal += uint32_t(keys->size());
    }
    // Groups follow one another in array order, the order in which the build joins their bindings.
    // If the first group has 7 scalar curves and the second has one position, the second group's
    // floats start at 7 + 3 = 10.
    uint32_t first = 0;
    for (OrvaneClipCurveGroup& group : m_Groups)
    {
        const GroupLayout layout = LayoutOf(group, first);
        // The float curves' bindings follow the transform curves', one binding per curve.
        const size_t transforms = group.m_Positions.size() + group.m_Rotations.size() + group.m_Eulers.size() + group.m_Scales.size();
        for (size_t i = 0; i < group.m_Floats.size(); ++i)
        {
            // Holds only if every transform curve of this group was added before its first float
            // curve; otherwise a float would be paired with another curve's binding.
            const GenericBinding& binding = group.m_Bindings[transforms + i];
            // The range check keeps the attribute inside m_IndexArray.
            if (IsMuscleBinding(binding) && binding.attribute < uint32_t(kHumanoidBindingCount))
                m_IndexArray[binding.attribute] = int32_t(layout.floats + i);
        }
        first += group.m_CurveCount;
        m_TotalBindingCount += uint32_t(group.m_Bindings.size());
        m_TotalCurveCount += group.m_CurveCount;
    }
    return m_TotalCurveCount != 0 || m_HasEvents != 0;
}

// Returns null when an allocation or the streamed clip's finish fails. By then bindingConstant has
// already been rewritten, so its old contents are gone either way.
ClipMuscleConstant* OrvaneClipBuilder::BuildClipMuscleConstant(AnimationClipBindingConstant& bindingConstant, RuntimeBaseAllocator& allocator)
{
    bindingConstant.genericBindings.clear_dealloc();
    // Has to start empty: AddObjectReferenceCurve numbers its entries from the mapping's current
    // length, so leftovers would shift every stored index.
    bindingConstant.pptrCurveMapping.clear_dealloc();
    bindingConstant.genericBindings.reserve(m_TotalBindingCount);
    for (const OrvaneClipCurveGroup& group : m_Groups)
        bindingConstant.genericBindings.insert(bindingConstant.genericBindings.end(), group.m_Bindings.begin(), group.m_Bindings.end());

    Clip* clip = CreateClip(allocator);
    if (clip == nullptr)
        return nullptr;
    const OrvaneClipCurveGroup& streamed = m_Groups[kClipCurveStreamed];
    const OrvaneClipCurveGroup& dense = m_Groups[kClipCurveDense];
    const OrvaneClipCurveGroup& constant = m_Groups[kClipCurveConstant];

    // Stays null when the group is empty; the constant lists are then empty too, so WriteConstant
    // is not called with it.
    float* constants = nullptr;
    if (constant.m_CurveCount != 0)
    {
        constants = static_cast<float*>(allocator.Allocate(sizeof(float) * constant.m_CurveCount, alignof(float)));
        if (constants == nullptr)
            return nullptr;
        clip->m_ConstantClip.data.Set(constants);
        clip->m_ConstantClip.dataSize = constant.m_CurveCount;
    }
    if (dense.m_CurveCount != 0 && !InitDenseClip(clip->m_DenseClip, dense.m_CurveCount, allocator, m_StartTime, m_StopTime, m_SampleRate))
        return nullptr;

    // Made even when no curve is streamed, since the clip's streamed part is still finished below.
    // No return lies between here and DestroyStreamedClipBuilder, so the builder is released on
    // success and on failure.
    StreamedClipBuilder* stream = CreateStreamedClipBuilder(streamed.m_CurveCount, streamed.m_KeyTotal);
    const GroupLayout streamedLayout = LayoutOf(streamed, 0);
    ForEachValueCurve(streamed, streamedLayout, [stream](uint32_t index, const auto& curve) { AddStreamedCurve(*stream, index, curve); });
    // One index per curve, directly after the floats. The curves share one mapping, each
    // continuing where the previous one ended.
    for (size_t i = 0; i < streamed.m_ObjectReferences.size(); ++i)
        AddObjectReferenceCurve(*stream, streamedLayout.objectReferences + uint32_t(i), *streamed.m_ObjectReferences[i], bindingConstant.pptrCurveMapping);

    // Dense and constant indices are local to their store.
    ForEachValueCurve(dense, LayoutOf(dense, 0), [clip](uint32_t index, const auto& curve) { SampleDenseCurve(clip->m_DenseClip, index, curve); });
    ForEachValueCurve(constant, LayoutOf(constant, 0), [constants](uint32_t index, const auto& curve) { WriteConstant(constants, index, curve); });

    // The result is kept so that the builder can be destroyed before a failure returns.
    const bool finished = FinishStreamedClip(*stream, clip->m_StreamedClip, allocator);
    DestroyStreamedClipBuilder(stream);
    if (!finished)
        return nullptr;
    ClipMuscleConstant* muscle = CreateClipMuscleConstant(*clip, allocator);
    // These indices count across all groups, as Prepare computed them, unlike the store-local
    // indices used for writing above.
    if (muscle != nullptr)
        std::copy(m_IndexArray, m_IndexArray + kHumanoidBindingCount, muscle->m_IndexArray);
    return muscle;
}
} // namespace orvane
