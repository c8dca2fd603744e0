// The canvas's frame: its update in order, the render order rebuilt from the hierarchy, the
// nested canvases' order, the renderers' depths and the canvas bounds.
#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasBatchJobs.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasLookup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Used when the canvas has no rect transform to measure.
    constexpr int32_t kDefaultBucketSize = 120;
    constexpr float kDefaultBucketFactor = 0.1f;

    // Whether the system's change bit is raised on the canvas's transform.
    bool HasPendingChange(Transform& transform, int32_t system)
    {
        // A negative index names no bit, and shifting by it would be undefined, so it counts as no
        // change.
        if (system < 0)
            return false;
        const TransformAccess access = transform.GetTransformAccess();
        return (access.hierarchy->m_Changed[access.index] & (uint64_t(1) << system)) != 0;
    }

    float BucketFactorOf(UI::Canvas& canvas)
    {
        // The factor is read from the root canvas, so nested canvases share their root's setting;
        // 0 stands for the default.
        const float size = canvas.GetRootCanvas().GetSortingBucketNormalizedSize();
        return size == 0 ? kDefaultBucketFactor : size;
    }

    // Nested canvases of one parent: by sorting layer and order off overlay, by order on
    // overlay, then placed ones in walk order before unplaced ones.
    bool NestedBefore(UI::Canvas* a, UI::Canvas* b)
    {
        // On overlay the sorting layer is skipped, so two canvases on different layers are still
        // compared by order alone.
        if (a->GetRenderMode() != UI::kScreenSpaceOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
            return a->GetSortingLayerValue() < b->GetSortingLayerValue();
        const int16_t orderA = a->GetResolvedSortingOrder();
        const int16_t orderB = b->GetResolvedSortingOrder();
        if (orderA != orderB)
            return orderA < orderB;
        const float placeA = a->GetOrderInParent(), placeB = b->GetOrderInParent();
        // Testing a first makes two unplaced canvases compare as equal, which std::sort needs from
        // a strict ordering. The exact float comparison holds because -1 is stored as a literal
        // and places count up from 0.
        if (placeA == -1)
            return false;
        return placeB == -1 || placeA < placeB;
    }
}

namespace UI
{
    int32_t CanvasBucketSize(float extent, float factor)
    {
        // The sign is dropped and the fraction cut off: an extent of -120.9 with factor 0.1 gives
        // 12. The cap is the largest float below 2^31, so the cast cannot overflow, and NaN fails
        // the comparison and takes the cap too.
        const float size = std::fabs(extent) * factor;
        // NaN and anything past the int range end at the cap.
        return size < 2147483520.0f ? int32_t(size) : 2147483520;
    }

    // Updates this canvas, then its nested ones. A false result means that the rect transform
    // update failed or that this canvas was destroyed on the way; after the latter the caller must
    // not touch it.
    bool Canvas::UpdateCanvas(bool updateRectTransform)
    {
        // The ID is copied while the object surely exists. The check then compares pointers only
        // and reads no member, so it still works once this canvas is gone.
        const int32_t self = GetInstanceID();
        const auto alive = [&] { return Object::IDToPointer(self) == this; };
        // Batch jobs from the previous update may still be reading the slots that the steps below
        // change.
        SyncFence(m_BatchData.batchJobFence);
        if (updateRectTransform && !UpdateCanvasRectTransform(true))
            return false;
        UpdateChangedCanvasMatrices();
        UpdateCanvasAlpha();
        // Handling moved renderers can send messages whose receivers destroy this very canvas, so
        // it is looked up again before any member is used.
        CanvasRenderer::ProcessTransformChanges();
        if (!alive())
            return false;
        RebuildRenderOrder();
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->FlushPendingRenderers(*this, m_BatchData.batchJobFence);
        // This comes after the order rebuild, which raises the batches flag itself, so a new order
        // is batched within the same update.
        if ((m_SlotList.GetDirtyFlags() & kCanvasRebuildBatches) != 0)
            ScheduleBatchBuild();

        // A child's update can destroy canvases and so change m_NestedCanvases under a running
        // loop. Walking copied IDs avoids that, and a canvas that has gone is skipped because its
        // ID no longer resolves.
        std::vector<int32_t> nested;
        for (Canvas* child : m_NestedCanvases)
            nested.push_back(child->GetInstanceID());
        for (int32_t id : nested)
        {
            // The child's result is ignored: a nested canvas that fails does not keep its siblings
            // from updating. Only the loss of this canvas ends the loop.
            if (Canvas* child = static_cast<Canvas*>(Object::IDToPointer(id)))
                child->UpdateCanvas(updateRectTransform);
            if (!alive())
                return false;
        }
        return true;
    }

    // Every transform the TRS system saw move is taken at once; the canvases on them get their
    // matrices again.
    void Canvas::UpdateChangedCanvasMatrices()
    {
        Transform* own = TransformOf(*this);
        // The canvas's own bit is the gate: while it is down, nothing is gathered and changes on
        // other canvases stay pending.
        if (own == nullptr || !HasPendingChange(*own, GetCanvasTRSSystem()))
            return;
        // Gathering takes the changes of every canvas, not just this one, so each has to be
        // handled here; a skipped one would not be reported again for that move.
        TransformChangeDispatch::AccessArray pairs;
        GetTransformChangeDispatch().GatherChanged(GetCanvasTRSSystem(), pairs);
        for (const TransformAccess& pair : pairs)
            if (const Transform* transform = pair.hierarchy->m_Owner[pair.index])
                if (Canvas* canvas = CanvasOn(*transform))
                {
                    canvas->UpdateCanvasMatrix();
                    canvas->SetDirty();
                }
    }

    void Canvas::UpdateCanvasAlpha()
    {
        // A root canvas passes a null end and starts from 1, while a nested one ends at its parent
        // canvas and starts from the parent's stored alpha. That value must already be current,
        // which holds because UpdateCanvas computes its own alpha before visiting nested canvases.
        Transform* own = TransformOf(*this);
        if (m_ParentCanvas == nullptr)
            m_CanvasAlpha = CanvasGroup::GetGroupAlpha(own, nullptr, 1.0f);
        else
            m_CanvasAlpha = CanvasGroup::GetGroupAlpha(own, TransformOf(*m_ParentCanvas), m_ParentCanvas->m_CanvasAlpha);
    }

    int32_t Canvas::GetBucketSizeInPixels()
    {
        Transform* transform = TransformOf(*this);
        if (transform == nullptr || !transform->IsDerivedFrom(RectTransform::GetTypeStatic()))
            return kDefaultBucketSize;
        const Rectf rect = static_cast<RectTransform*>(transform)->GetRect();
        const float larger = std::max(std::fabs(rect.width), std::fabs(rect.height));
        // A rect of 800 by -600 with factor 0.5 gives 400. With factor 0.0001 the product 0.08 is
        // cut to 0, and the lower limit makes it 1.
        return std::max(CanvasBucketSize(larger, BucketFactorOf(*this)), 1);
    }

    void Canvas::ScheduleBatchBuild()
    {
        UIBatchRebuildSettings settings;
        settings.cullEmptyRects = GetRenderMode() != kWorldSpace;
        settings.bucketFactor = BucketFactorOf(*this);
        settings.minimumCellSize = GetBucketSizeInPixels();
        settings.channelFlags = m_AdditionalShaderChannelsFlag;
        // A fully transparent canvas builds no batches but keeps its slots.
        const int slotCount = m_CanvasAlpha > 0 ? m_SlotList.GetSlotCount() : 0;
        // The jobs receive a pointer to the live slots, so whoever changes the slots later must
        // wait on batchJobFence first.
        ScheduleCanvasBatchBuild(m_BatchData, slotCount, m_SlotList.GetSlots(), m_SlotList.vertexTotal, m_SlotList.indexTotal, settings);
        m_SlotList.ClearDirty(kCanvasRebuildBatches);
        // GetBounds unites the bounds of nested canvases, so a new build here makes the cached
        // bounds of each ancestor stale as well.
        for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
            canvas->m_BoundsDirty = true;
    }

    void Canvas::RebuildRenderOrder()
    {
        // Sibling changes are gathered before the flag is tested, since they may be what raises
        // it. They cover all canvases, and a moved canvas marks its parent, whose order it
        // affects, which need not be this one.
        TransformChangeDispatch::AccessArray pairs;
        if (GetCanvasSiblingSystem() >= 0)
            GetTransformChangeDispatch().GatherChanged(GetCanvasSiblingSystem(), pairs);
        for (const TransformAccess& pair : pairs)
            if (const Transform* transform = pair.hierarchy->m_Owner[pair.index])
                if (Canvas* canvas = CanvasOn(*transform))
                    if (canvas->m_ParentCanvas != nullptr)
                        canvas->m_ParentCanvas->m_SlotList.SetDirty(kCanvasRebuildOrder);
        if ((m_SlotList.GetDirtyFlags() & kCanvasRebuildOrder) == 0)
            return;

        m_SlotList.Clear(m_BatchData.batchJobFence);
        // -1 means not yet placed. The walk relies on this reset to give each nested canvas at
        // most one place.
        for (Canvas* nested : m_NestedCanvases)
            nested->m_OrderInParent = -1;
        float orderCounter = 0;
        if (Transform* own = TransformOf(*this))
            WalkHierarchy(*own, orderCounter);
        // Sorting has to follow the walk, because the comparison reads the places the walk
        // assigned.
        std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &NestedBefore);
        // Numbering restarts at 0 from the sorting canvas rather than from here, as a changed slot
        // count shifts the depths of everything drawn later.
        int32_t depth = 0;
        GetSortingCanvas().NumberDepths(depth);
        m_SlotList.ClearDirty(kCanvasRebuildBatches | kCanvasRebuildOrder);
        m_SlotList.SetDirty(kCanvasRebuildBatches);
    }

    // Nothing here calls out: slots are assigned and placeholders appended, no message sent.
    void Canvas::WalkHierarchy(Transform& transform, float& orderCounter)
    {
        GameObject* gameObject = transform.GetGameObjectPtr();
        CanvasRenderer* renderer = gameObject != nullptr ? static_cast<CanvasRenderer*>(gameObject->FindComponentByTypeIndex(CanvasRenderer::GetTypeStatic())) : nullptr;
        bool assigned = false;
        if (renderer != nullptr && gameObject->IsActive())
        {
            Canvas* nearest = FindCanvasInAncestors(&transform);
            if (nearest != this)
            {
                // The renderer belongs to a canvas below this one: that canvas's top nested in
                // this one takes a place here, once, at its first renderer.
                Canvas* nested = nearest;
                // Climbs to the canvas directly below this one: if B is nested in A and A in this
                // canvas, a renderer of B leads to A. A chain that never meets this canvas ends at
                // its root and fails the parent test below.
                while (nested != nullptr && nested->m_ParentCanvas != nullptr && nested->m_ParentCanvas != this)
                    nested = nested->m_ParentCanvas;
                if (nested != nullptr && nested->m_ParentCanvas == this && nested->m_OrderInParent == -1 &&
                    std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), nested) != m_NestedCanvases.end())
                {
                    AppendNestedPlaceholder(*nested);
                    nested->m_OrderInParent = orderCounter;
                    orderCounter += 1;
                }
                // The walk stops here whether or not a place was added, so nothing beneath a
                // foreign renderer is visited. A nested canvas's second renderer finds the place
                // already taken and adds nothing.
                return;
            }
            renderer->AssignSlot(m_SlotList, this, false);
            assigned = true;
        }
        // Children are walked even if this object has no renderer or is inactive, so renderers
        // deeper down are still found.
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            WalkHierarchy(transform.GetChild(i), orderCounter);
        // The pop slot is added after the whole subtree: a mask with two children gets slots 0 and
        // 3, the children 1 and 2.
        if (assigned && renderer->GetHasPopInstruction() && gameObject->IsActive())
            renderer->AssignSlot(m_SlotList, this, true);
    }

    void Canvas::AppendNestedPlaceholder(Canvas& nested)
    {
        CanvasRenderSlot& slot = m_SlotList.AppendUnownedSlot();
        slot.nestedCanvasMarker = true;
        // Nested canvases update after their parent, so the matrix is refreshed here before the
        // multiplication below reads it.
        nested.UpdateCanvasMatrix();
        Matrix4x4f localToWorld = Matrix4x4f::identity;
        Rectf rect(0, 0, 0, 0);
        if (Transform* transform = TransformOf(nested))
        {
            transform->GetLocalToWorldMatrix(localToWorld);
            if (transform->IsDerivedFrom(RectTransform::GetTypeStatic()))
                rect = static_cast<RectTransform*>(transform)->GetRect();
        }
        // Without a rect transform the rectangle stays empty, but the slot still holds the
        // canvas's place in the order.
        MultiplyMatrices4x4(nested.m_SlotList.canvasMatrix, localToWorld, slot.transform);
        slot.localBoundsMin = Vector3f(rect.x, rect.y, 0);
        slot.localBoundsMax = Vector3f(rect.x + rect.width, rect.y + rect.height, 0);
        UpdateSlotCanvasRect(slot);
    }

    // The handles in order, each nested canvas visited where its placeholder lies.
    void Canvas::NumberDepths(int32_t& counter)
    {
        // Placeholders do not record their canvas: the first one met stands for the first canvas
        // in the sorted list, and so on.
        size_t nextNested = 0;
        int32_t position = -1;
        for (int32_t h = 0; h < m_SlotList.GetHandleCount(); ++h)
        {
            CanvasSlotHandle* handle = m_SlotList.GetHandle(h);
            // The position tracks the slot expected next. With slots placeholder, own renderer,
            // placeholder, the only handle has index 1 while the position is 0, so the first
            // nested canvas is numbered before it.
            ++position;
            if (handle == nullptr)
                continue;
            // Each slot before this handle's that no handle owns is a nested canvas's place.
            while (position < handle->slotIndex && nextNested < m_NestedCanvases.size())
            {
                m_NestedCanvases[nextNested++]->NumberDepths(counter);
                ++position;
            }
            handle->depth = counter++;
        }
        // What remains lies behind the last handle or was never placed. The counter is shared by
        // reference, so depths run on without gaps.
        while (nextNested < m_NestedCanvases.size())
            m_NestedCanvases[nextNested++]->NumberDepths(counter);
    }

    void Canvas::GetBatchBounds(Vector3f& min, Vector3f& max)
    {
        // The bounds belong to the batch job until its fence is done.
        SyncFence(m_BatchData.batchJobFence);
        min = m_BatchData.boundsMin;
        max = m_BatchData.boundsMax;
    }

    void Canvas::GetBounds(Vector3f& min, Vector3f& max)
    {
        if (m_BoundsDirty)
        {
            // Starts from this canvas's own batches and widens by each nested canvas, whose call
            // refreshes its own cache in turn.
            GetBatchBounds(m_BoundsMin, m_BoundsMax);
            for (Canvas* nested : m_NestedCanvases)
            {
                Vector3f nestedMin, nestedMax;
                nested->GetBounds(nestedMin, nestedMax);
                UniteBounds(m_BoundsMin, m_BoundsMax, nestedMin, nestedMax);
            }
            m_BoundsDirty = false;
        }
        min = m_BoundsMin;
        max = m_BoundsMax;
    }

    void Canvas::CompleteJobs()
    {
        SyncFence(m_BatchData.batchJobFence);
        CompleteCanvasGeometryJob(m_BatchData);
    }
}
