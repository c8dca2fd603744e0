/*
 * Orders raycast hits so that the one to receive events comes first. RaycastComparison goes from
 * the broadest criterion to the narrowest and stops at the first difference; SortRaycastResults
 * applies it in a stable merge sort. The sort reuses one scratch array between calls.
 */
#include "Scripts/Engine/UI/RaycastOrder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/SortingLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
template<class T>
int32_t Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The runtime's float order: not-a-number before every number and equal to itself.
int32_t CompareFloats(float a, float b)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? -1 : 1);
    return Compare(a, b);
}

// A destroyed or null raycaster has no root.
EventRaycaster* RootOf(EventRaycaster* raycaster)
{
    return IsAlive(raycaster) ? raycaster->GetOutermostRaycaster() : nullptr;
}

// The sort's scratch, kept where the collector sees it and grown as needed.
Tarnix::ArrayOf<RaycastResult>* s_Scratch = nullptr;

Tarnix::ArrayOf<RaycastResult>* Scratch(int32_t count)
{
    // The array only grows, starting from at least 16 elements, so it may be longer than the count
    // asked for.
    if (s_Scratch == nullptr || s_Scratch->GetLength() < count)
    {
        auto* grown = Tarnix::ArrayOf<RaycastResult>::New(std::max(count, 16));
        if (grown == nullptr)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&s_Scratch, grown);
    }
    return s_Scratch;
}
} // namespace

int32_t RaycastComparison(const RaycastResult& a, const RaycastResult& b)
{
    // Camera depth and the two priorities belong to the raycaster, so they are compared only
    // between different ones. A dead raycaster counts as priority 0 and has no camera.
    if (!TE::Object::CompareEngineObjects(a.module, b.module))
    {
        TE::Camera* cameraA = IsAlive(a.module) ? a.module->GetRaycastCamera() : nullptr;
        TE::Camera* cameraB = IsAlive(b.module) ? b.module->GetRaycastCamera() : nullptr;
        if (IsAlive(cameraA) && IsAlive(cameraB) && cameraA->GetDepth() != cameraB->GetDepth())
            return cameraA->GetDepth() < cameraB->GetDepth() ? 1 : -1;
        const int32_t sortA = IsAlive(a.module) ? a.module->GetSortOrderPriority() : 0;
        const int32_t sortB = IsAlive(b.module) ? b.module->GetSortOrderPriority() : 0;
        // Swapped arguments put the higher value first: priorities 5 and 2 give Compare(2, 5) =
        // -1, so a leads.
        if (sortA != sortB)
            return Compare(sortB, sortA);
        const int32_t renderA = IsAlive(a.module) ? a.module->GetRenderOrderPriority() : 0;
        const int32_t renderB = IsAlive(b.module) ? b.module->GetRenderOrderPriority() : 0;
        if (renderA != renderB)
            return Compare(renderB, renderA);
    }
    // Layers are ranked by their layer value, since the ids only identify them.
    if (a.sortingLayer != b.sortingLayer)
        return Compare(TE::SortingLayer::GetLayerValueFromID(b.sortingLayer), TE::SortingLayer::GetLayerValueFromID(a.sortingLayer));
    if (a.sortingOrder != b.sortingOrder)
        return Compare(b.sortingOrder, a.sortingOrder);
    // Depths are compared only under the same outermost raycaster; otherwise distance decides,
    // nearer first.
    if (a.depth != b.depth && TE::Object::CompareEngineObjects(RootOf(a.module), RootOf(b.module)))
        return Compare(b.depth, a.depth);
    // Two not-a-number distances do not differ in the runtime's order: the index decides.
    if (const int32_t byDistance = CompareFloats(a.distance, b.distance); byDistance != 0)
        return byDistance;
    return CompareFloats(a.index, b.index);
}

void SortRaycastResults(RaycastResults* results)
{
    const int32_t count = results->Count();
    if (count < 2)
        return;
    RaycastResult* items = results->m_Items->Data();
    RaycastResult* scratch = Scratch(count)->Data();
    // Bottom-up merges of runs of width 1, 2, 4, ...; each merge reads two runs and writes one.
    for (int32_t width = 1; width < count; width *= 2)
    {
        for (int32_t low = 0; low < count; low += 2 * width)
        {
            // Clamping handles short last runs: with 5 items and width 2, the run at 4 has middle
            // and high 5 and is simply copied.
            const int32_t middle = std::min(low + width, count);
            const int32_t high = std::min(low + 2 * width, count);
            int32_t left = low;
            int32_t right = middle;
            for (int32_t out = low; out < high; ++out)
            {
                // Taking the left item on a tie keeps equal hits in their original order.
                const bool takeLeft = right >= high || (left < middle && RaycastComparison(items[left], items[right]) <= 0);
                scratch[out] = takeLeft ? items[left++] : items[right++];
            }
        }
        std::copy(scratch, scratch + count, items);
    }
    // The scratch outlives the call, so the used part is blanked to stop it from keeping the hits'
    // objects referenced.
    std::fill(scratch, scratch + count, RaycastResult{});
}
} // namespace CanvasUI
