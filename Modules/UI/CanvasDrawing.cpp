// Overlay canvases drawn straight through the device: each batch with its material's passes,
// its sub-batches from the canvas's one pair of buffers, the clip-rect keyword matched to the
// batch and put back; nested canvases drawn where their batch entries stand.
#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasClipKeyword.h"
#include "Modules/UI/CanvasGeometryBuffers.h"
#include "Modules/UI/CanvasLookup.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasVertexLayout.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    ProfilerMarker s_RenderOverlayMarker(0, "Canvas.RenderOverlays");

    // The property's index is looked up on the first call and kept for the later ones.
    int32_t UseClipRectID()
    {
        static const int32_t id = [] {
            FastPropertyName name;
            name.Init("_UseClipRect");
            return name.index;
        }();
        return id;
    }
}

namespace UI
{
    // The keyword is switched for a whole batch, so one sub-batch whose sheet holds a non-zero
    // value is enough. A sub-batch without a sheet, or a sheet without the entry, counts as not
    // clipping.
    bool Canvas::BatchUsesClipRect(const UIBatch& batch) const
    {
        for (int32_t s = batch.firstSubBatch; s < batch.firstSubBatch + batch.subBatchCount; ++s)
        {
            const ShaderPropertySheet* sheet = m_BatchData.subBatches[size_t(s)].sheet;
            if (sheet == nullptr)
                continue;
            const int entry = sheet->FindEntry(UseClipRectID(), kShaderPropFloat);
            if (entry >= 0 && sheet->GetFloat(entry) != 0.0f)
                return true;
        }
        return false;
    }

    // Folds the display projection and the root canvas's transform into one matrix, set as the
    // projection while view and world stay identity. On a 640 pixel wide display, x = 320 in root
    // world space lands on the centre. Without a root transform the projection is used alone.
    void Canvas::SetupOverlayMatrices()
    {
        int width = 0, height = 0;
        GetCanvasDisplaySize(GetTargetDisplay(), width, height);
        Matrix4x4f projection;
        projection.SetOrtho(0, float(width), 0, float(height), -1000, 1000);
        Matrix4x4f rootToWorld = Matrix4x4f::identity;
        if (Transform* root = TransformOf(GetRootCanvas()))
            root->GetLocalToWorldMatrix(rootToWorld);
        MultiplyMatrices4x4(projection, rootToWorld, m_OverlayMatrix);
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(m_OverlayMatrix);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
    }

    // Every scene keeps the default scene mask here (its top bit set), so no canvas is held
    // back by its scene.
    void Canvas::RenderOverlay()
    {
        if (!IsGfxDeviceValid())
            return;
        GfxDevice& device = GetGfxDevice();
        ProfilerMarkerScope marker(s_RenderOverlayMarker);
        device.BeginProfileEvent("Canvas.RenderOverlays");
        // The batch list is read from here on, so the jobs that fill it have to be finished first.
        CompleteJobs();
        size_t nextNested = 0;
        // With no batches there are no marker entries to say where nested canvases stand, so they
        // are drawn in list order.
        if (m_BatchData.batches.empty())
        {
            for (Canvas* nested : m_NestedCanvases)
                nested->RenderOverlay();
        }
        for (const UIBatch& batch : m_BatchData.batches)
        {
            if (batch.nestedCanvas)
            {
                // Markers carry no canvas pointer: the first marker stands for the first nested
                // canvas, the second for the next. The list must therefore keep the order of the
                // markers; a marker beyond its end draws nothing.
                if (nextNested < m_NestedCanvases.size())
                    m_NestedCanvases[nextNested++]->RenderOverlay();
                continue;
            }
            // Set again for each batch, because a nested canvas drawn in between leaves its own
            // matrices on the device.
            SetupOverlayMatrices();
            if (m_BatchData.geometryBuffers != nullptr)
                DrawOverlayBatch(device, batch);
        }
        device.EndProfileEvent();
    }

    void Canvas::DrawOverlayBatch(GfxDevice& device, const UIBatch& batch)
    {
        // The batch holds an instance ID and not a pointer, so a material destroyed since the
        // build is found missing here and its batch is skipped.
        Material* material = static_cast<Material*>(Object::IDToPointer(batch.materialID));
        if (material == nullptr || !material->IsDerivedFrom(Material::GetTypeStatic()))
            return;
        // Stands before the pass loop so that the passes are set up with the keyword in its final
        // state; it is put back when the function returns, after the last draw.
        ClipKeywordScope keyword(*material, BatchUsesClipRect(batch));
        const CanvasGeometryBuffers& buffers = *m_BatchData.geometryBuffers;
        VertexStreamSource stream;
        stream.buffer = buffers.GetVertexBuffer();
        // Stride and declaration come from the same channel flags, and these must be the flags the
        // vertex buffer was written with, or the device would read the vertices at wrong offsets.
        stream.stride = GetCanvasVertexStride(m_AdditionalShaderChannelsFlag);
        VertexDeclaration* declaration = device.GetVertexDeclaration(GetCanvasVertexChannels(m_AdditionalShaderChannelsFlag));
        ShaderPassContext& context = GetDefaultPassContext();
        const int32_t passCount = material->GetPassCount();
        for (int32_t p = 0; p < passCount; ++p)
        {
            // A negative result means the pass could not be set, so its draws are left out and the
            // next pass is tried.
            if (material->SetPassWithShader(p, context, 0) < 0)
                continue;
            // Sub-batches are drawn within the pass, in build order. They share the buffers and
            // differ in their range and property sheet, so the sheet is set before each draw.
            for (int32_t s = batch.firstSubBatch; s < batch.firstSubBatch + batch.subBatchCount; ++s)
            {
                const UISubBatch& subBatch = m_BatchData.subBatches[size_t(s)];
                if (subBatch.sheet != nullptr)
                    device.SetShaderProperties(*subBatch.sheet);
                const DrawBuffersRange range = subBatch.GetDrawRange();
                device.DrawBuffers(buffers.GetIndexBuffer(), 2, &stream, 1, &range, 1, declaration);
            }
        }
    }
}
