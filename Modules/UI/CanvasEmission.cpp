// Camera and world-space canvases emitted into the cameras that draw them: every batch becomes
// one batch renderer of the camera's one-frame list, placed by the root canvas's transform,
// bounded by the canvas bounds, sorted by the sorting canvas's layer and order; nested canvases
// are emitted where their entries stand.
#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/CanvasLookup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // True for bounds that nothing has widened, which still hold their starting values of
    // +infinity for the minimum or -infinity for the maximum. All three axes of one corner must
    // match.
    bool IsUnbounded(const Vector3f& min, const Vector3f& max)
    {
        const float inf = std::numeric_limits<float>::infinity();
        return (min.x == inf && min.y == inf && min.z == inf) || (max.x == -inf && max.y == -inf && max.z == -inf);
    }
}

namespace UI
{
    // Adding 0x8000 moves the signed values into unsigned order: -1 becomes 0x7FFF, 0 becomes
    // 0x8000 and 1 becomes 0x8001. The layer sits above the order, so the order decides just
    // between equal layers. Layer 0 with order 0 gives 0xFFFFF00080008000.
    uint64_t CanvasSortingWord(int16_t layerValue, int16_t order)
    {
        const uint64_t layer = uint16_t(int32_t(layerValue) + 0x8000);
        const uint64_t position = uint16_t(int32_t(order) + 0x8000);
        return (uint64_t(0xFFFFF) << 44) | (layer << 16) | position;
    }

    // The counter is passed by reference through the nested canvases, so numbering runs across the
    // whole tree. Starting from 0, a batch, a nested canvas with one batch and another batch get
    // 1, 2 and 3.
    void Canvas::EmitWorldCanvas(Camera* camera, uint16_t& counter, bool force)
    {
        CompleteJobs();
        // A disabled camera, or one without an active game object, gets nothing unless forced. A
        // null camera skips this test and is handed on.
        if (camera != nullptr && !force && !(camera->GetEnabled() && camera->GetGameObjectPtr() != nullptr && camera->GetGameObjectPtr()->IsActive()))
            return;
        if (m_BatchData.batches.empty())
        {
            for (Canvas* nested : m_NestedCanvases)
                nested->EmitWorldCanvas(camera, counter, force);
            return;
        }
        const int32_t layer = GetGameObjectPtr() != nullptr ? int32_t(GetGameObjectPtr()->GetLayer()) : 0;
        Matrix4x4f rootToWorld = Matrix4x4f::identity;
        if (Transform* root = TransformOf(GetRootCanvas()))
            root->GetLocalToWorldMatrix(rootToWorld);
        size_t nextNested = 0;
        for (const UIBatch& batch : m_BatchData.batches)
        {
            if (batch.nestedCanvas)
            {
                // Paired by position as in the overlay path: the nth marker emits the nth nested
                // canvas.
                if (nextNested < m_NestedCanvases.size())
                    m_NestedCanvases[nextNested++]->EmitWorldCanvas(camera, counter, force);
                continue;
            }
            // Advanced before EmitBatch is known to create anything, so a batch that yields no
            // renderer leaves a gap in the numbers.
            ++counter;
            EmitBatch(batch, camera, counter, layer, rootToWorld);
        }
    }

    void Canvas::EmitBatch(const UIBatch& batch, Camera* camera, uint16_t order, int32_t layer, const Matrix4x4f& rootToWorld)
    {
        Vector3f min, max;
        GetBounds(min, max);
        // Without finite bounds the centre below would add +infinity to -infinity and become NaN.
        if (IsUnbounded(min, max))
            return;
        // Centre and half size: a range of 0..10 becomes centre 5 and extent 5.
        const AABB bounds((min + max) * 0.5f, (max - min) * 0.5f);
        CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
            *this, m_BatchData.geometryBuffers, m_AdditionalShaderChannelsFlag, rootToWorld, order, bounds, batch.materialID, layer, camera, BatchUsesClipRect(batch));
        if (renderer == nullptr)
            return;
        Canvas& sorting = GetSortingCanvas();
        TagManager* tags = GetTagManager();
        // Layer ID 0, or a missing tag manager, gives layer value 0.
        const int16_t layerValue = int16_t(sorting.m_SortingLayerID != 0 && tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(sorting.m_SortingLayerID)) : 0);
        renderer->SetSortingPair(CanvasSortingWord(layerValue, sorting.m_SortingOrder));
        for (int32_t s = batch.firstSubBatch; s < batch.firstSubBatch + batch.subBatchCount; ++s)
        {
            const UISubBatch& subBatch = m_BatchData.subBatches[size_t(s)];
            renderer->AddSubBatch(subBatch.GetDrawRange(), subBatch.sheet);
        }
    }

    // The list holds plain pointers, so a renderer has to be taken out before it is destroyed.
    void Canvas::AddIntermediateRenderer(CanvasBatchIntermediateRenderer& renderer)
    {
        m_IntermediateRenderers.push_back(&renderer);
    }

    // A renderer that is not in the list leaves it unchanged.
    void Canvas::RemoveIntermediateRenderer(CanvasBatchIntermediateRenderer& renderer)
    {
        m_IntermediateRenderers.erase(std::remove(m_IntermediateRenderers.begin(), m_IntermediateRenderers.end(), &renderer), m_IntermediateRenderers.end());
    }

    // The canvas goes first: its renderers keep nothing of its data.
    void Canvas::ReleaseIntermediateRenderers()
    {
        // Nothing called in this loop may add or remove list entries, since that would invalidate
        // the iteration; the list is emptied in one step afterwards.
        for (CanvasBatchIntermediateRenderer* renderer : m_IntermediateRenderers)
        {
            renderer->ReleaseReferences();
            renderer->ForgetCanvas();
        }
        m_IntermediateRenderers.clear();
    }
}
