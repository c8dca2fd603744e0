/*
 * Chooses up to two reflection probes for one renderer and works out how they blend.
 * SampleReflectionProbesForRenderer starts from the default slots, takes the anchor's probe or
 * measures the overlap of each candidate, sorts what it kept and copies the first two into slots.
 * The blend factor comes from the probes' own boxes, and box-projected slots are grown around the
 * renderer only at the end. Results go to the caller's output, and no call leaves state for the
 * next.
 */
#include "Runtime/Rendering/Probes/ReflectionProbeSelection.h"

#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>

namespace ReflectionProbeSelectionDetail
{
    // Registered with the name; selection runs inside its callers' markers.
    const ProfilerMarker s_Marker(0, "SamplePerObjectReflectionProbes");

    struct Candidate
    {
        // Position in the probes array passed by the caller, not the VisibleReflectionProbe::index
        // that the preselected probe is matched against.
        int64_t index;
        float weight;
        int32_t importance;
    };

    // Shared faces count as inside, so two identical boxes are each inside the other.
    bool Inside(const AABB& inner, const AABB& outer)
    {
        const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
        const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
        return innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMin.z >= outerMin.z && innerMax.x <= outerMax.x &&
               innerMax.y <= outerMax.y && innerMax.z <= outerMax.z;
    }

    void Encapsulate(ReflectionProbeSlot& slot, const AABB& bounds)
    {
        // Works on corners and converts back: on one axis a slot at 0 with extent 1 and bounds
        // from 0 to 3 give -1 to 3, so center 1 and extent 2.
        Vector3f low = slot.center - slot.extents, high = slot.center + slot.extents;
        for (const Vector3f& point : { bounds.GetMin(), bounds.GetMax() })
        {
            low = Vector3f(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
            high = Vector3f(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
        }
        slot.center = (low + high) * 0.5f;
        slot.extents = (high - low) * 0.5f;
    }
}

float ComputeProbeOverlapWeight(const AABB& renderer, const AABB& probe)
{
    const Vector3f a0 = renderer.GetMin(), a1 = renderer.GetMax();
    const Vector3f b0 = probe.GetMin(), b1 = probe.GetMax();
    // NaN is inside nothing (std::min and std::max would pass one side through).
    for (const Vector3f* corner : { &a0, &a1, &b0, &b1 })
        if (std::isnan(corner->x) || std::isnan(corner->y) || std::isnan(corner->z))
            return -1.0f;
    const float x = std::min(a1.x, b1.x) - std::max(a0.x, b0.x);
    const float y = std::min(a1.y, b1.y) - std::max(a0.y, b0.y);
    const float z = std::min(a1.z, b1.z) - std::max(a0.z, b0.z);
    // Written as a negation so that a NaN difference also counts as apart.
    if (!(x >= 0.0f && y >= 0.0f && z >= 0.0f))
        return -1.0f;
    // The floor keeps a flat renderer in play: a 4 by 4 plane without height has volume 0, and the
    // caller keeps only weights above 0.
    return std::max(x * y * z, 1e-5f);
}

float ComputeProbeBlendFactor(int importance0, const AABB& box0, int importance1, const AABB& box1, const AABB& renderer, uint32_t usage, float weight0,
                              float weight1)
{
    using namespace ReflectionProbeSelectionDetail;
    const Vector3f e = renderer.GetExtent();
    // Same floor as the overlap weight, so a flat renderer neither divides by zero nor loses its
    // share: 1e-5 / 1e-5 is 1.
    const float volume = std::max(8.0f * e.x * e.y * e.z, 1e-5f);
    const float r = weight0 / volume;
    if (weight1 > 0.0f)
    {
        // The more important probe takes the share it covers: 6 of a volume of 8 gives 0.75 and
        // leaves 0.25 to slot 1.
        if (importance1 < importance0)
            return r;
        if (importance1 == importance0 && Inside(box0, box1))
            return r;
        // Equal importance and neither box holding the other: overlaps 6 and 2 share as 0.75 to
        // 0.25.
        if (importance1 == importance0 && !Inside(box1, box0))
            return weight0 / (weight0 + weight1);
        // Here the second probe takes its covered share first: overlap 2 of volume 8 leaves 0.75
        // for slot 0.
        return 1.0f - weight1 / volume;
    }
    // A lone probe fades into slot 1, which still holds the default.
    if (usage == 2)
        return std::clamp(r, 0.0f, 1.0f);
    return 1.0f;
}

ReflectionProbeSlot MakeReflectionProbeSlot(const VisibleReflectionProbe& probe)
{
    ReflectionProbeSlot slot;
    slot.center = probe.box.GetCenter();
    slot.extents = probe.box.GetExtent();
    slot.texture = probe.data.textureID;
    slot.hdrDecodeValues = probe.data.hdrDecodeValues;
    slot.position = probe.data.probeMatrix.GetPosition();
    slot.boxProjection = probe.data.boxProjection ? 1.0f : 0.0f;
    return slot;
}

void SampleReflectionProbesForRenderer(const ReflectionProbeSample& defaults, const VisibleReflectionProbe* probes, const ReflectionProbeRenderer& renderer,
                                       const int32_t* candidates, int32_t candidateCount, ReflectionProbeSample& out)
{
    using namespace ReflectionProbeSelectionDetail;
    out = defaults;
    if (candidates == nullptr || candidateCount <= 0)
        return;
    dynamic_array<Candidate> kept(kMemTempAlloc);
    kept.reserve(size_t(candidateCount));
    uint32_t usage = renderer.usage;
    if (renderer.preselectedProbe != -1)
    {
        // Stops at the first match. When the anchor's probe is not among the candidates, the
        // overlap pass below decides instead.
        for (int32_t c = 0; c < candidateCount && kept.empty(); ++c)
            if (probes[candidates[c]].index == renderer.preselectedProbe)
                kept.push_back(Candidate{ candidates[c], 1.0f, renderer.preselectedImportance });
        if (!kept.empty())
            usage = 3;
    }
    if (kept.empty())
    {
        for (int32_t c = 0; c < candidateCount; ++c)
        {
            const VisibleReflectionProbe& probe = probes[candidates[c]];
            const float weight = ComputeProbeOverlapWeight(renderer.bounds, probe.box);
            if (weight > 0.0f)
                kept.push_back(Candidate{ candidates[c], weight, probe.data.importance });
        }
    }
    if (kept.empty())
        return;
    if (kept.size() >= 2)
    {
        const Vector3f center = renderer.bounds.GetCenter();
        const auto before = [&](const Candidate& a, const Candidate& b) {
            if (a.importance != b.importance)
                return a.importance > b.importance;
            const float difference = a.weight - b.weight;
            // Weights closer than about 0.003 tie: 2.000 and 2.002 differ by 0.002, squared 4e-6,
            // so nearness decides.
            if (difference * difference > 1e-5f)
                return a.weight > b.weight;
            return SqrMagnitude(probes[a.index].box.GetCenter() - center) < SqrMagnitude(probes[b.index].box.GetCenter() - center);
        };
        // The weight tolerance makes the order intransitive, which a library sort may not be
        // given; an insertion sort stays in bounds with any order (a renderer meets few probes).
        for (size_t i = 1; i < kept.size(); ++i)
        {
            const Candidate moving = kept[i];
            size_t j = i;
            for (; j > 0 && before(moving, kept[j - 1]); --j)
                kept[j] = kept[j - 1];
            kept[j] = moving;
        }
    }
    for (size_t s = 0; s < 2 && s < kept.size(); ++s)
        out.slots[s] = MakeReflectionProbeSlot(probes[kept[s].index]);
    if (usage == 3)
        out.blend = 1.0f;
    else
    {
        const Candidate& first = kept[0];
        const bool two = kept.size() >= 2;
        const AABB none(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        // With one probe kept the second weight is 0, which selects the lone-probe cases.
        out.blend = ComputeProbeBlendFactor(first.importance, probes[first.index].box, two ? kept[1].importance : -1, two ? probes[kept[1].index].box : none,
                                            renderer.bounds, usage, first.weight, two ? kept[1].weight : 0.0f);
    }
    for (ReflectionProbeSlot& slot : out.slots)
        if (slot.boxProjection > 0.0f)
            Encapsulate(slot, renderer.bounds);
}
