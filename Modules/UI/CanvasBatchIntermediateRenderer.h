#pragma once
// One batch of a camera or world-space canvas, drawn by a camera for one frame: a renderer of
// the engine's one-frame kind that holds a reference on the canvas's geometry buffers and on
// each sub-batch's sheet, and whose render node draws the sub-batches one indexed draw each
// from those buffers (the node holds references of its own, so a canvas rebuilt or destroyed
// meanwhile changes nothing it draws). Its canvas lists it and releases it first when the
// canvas goes. Blocks come from the pool "CanvasBatchIntermediateRenderer". Main thread,
// except the node's draw, which reads only the node.

#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class ShaderPropertySheet;

namespace UI
{
    class Canvas;
    class CanvasGeometryBuffers;

    class CanvasBatchIntermediateRenderer : public IntermediateRenderer
    {
    public:
        struct SubBatch
        {
            DrawBuffersRange range;
            ShaderPropertySheet* sheet;
        };

        // Into the camera's one-frame list (the scene-wide one without a camera) and the canvas's
        // list. Null when the pool is gone or full, or the list refused it (it is locked).
        static CanvasBatchIntermediateRenderer* Create(Canvas& canvas, CanvasGeometryBuffers* buffers, int32_t channelFlags, const Matrix4x4f& matrix,
                                                       uint16_t emissionOrder, const AABB& bounds, int32_t materialID, int32_t layer, Camera* camera,
                                                       bool clips);

        // Releases what it holds and leaves its canvas's list.
        ~CanvasBatchIntermediateRenderer() override;

        static void* operator new(size_t size) noexcept;
        static void operator delete(void* block);

        // The sheet gains a reference.
        void AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet);
        // Nothing without sub-batches or a live material; the clip keyword matched to the batch
        // while the node is made.
        int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source) override;
        // Drops the sheets and the buffers (its canvas is going).
        void ReleaseReferences();
        void ForgetCanvas() { m_Canvas = nullptr; }

        const dynamic_array<SubBatch>& GetSubBatches() const { return m_SubBatches; }
        uint16_t GetEmissionOrder() const { return m_EmissionOrder; }
        bool GetClips() const { return m_Clips; }

    private:
        CanvasBatchIntermediateRenderer(Canvas& canvas, CanvasGeometryBuffers* buffers, int32_t channelFlags, uint16_t emissionOrder, bool clips);

        Canvas* m_Canvas;
        CanvasGeometryBuffers* m_Buffers;
        int32_t m_ChannelFlags;
        uint16_t m_EmissionOrder;
        bool m_Clips;
        dynamic_array<SubBatch> m_SubBatches;
    };
}
