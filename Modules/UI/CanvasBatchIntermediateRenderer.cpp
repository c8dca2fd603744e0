/*
 * Draws one canvas batch as a one-frame renderer and hands its data to a render node that can
 * outlive it. Create allocates the object from a pool and enters it in the canvas's list and then
 * a camera's or the scene's; AddSubBatch fills it before AddAsRenderNode copies everything into
 * the queue's pages. Renderer and node count their references separately: ReleaseReferences drops
 * the renderer's, CleanupNode the node's. DrawNode therefore works from the node's data and does
 * not touch the renderer or its canvas.
 */
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasClipKeyword.h"
#include "Modules/UI/CanvasGeometryBuffers.h"
#include "Modules/UI/CanvasVertexLayout.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <new>

namespace
{
    constexpr int kPoolChunkSize = 32 * 1024;
    MemoryPool* s_Pool = nullptr;
    ProfilerMarker s_RenderSubBatchMarker(0, "Canvas.RenderSubBatch");

    // Blocks are sized for exactly this class, so a derived class with more fields would not fit
    // them.
    void CreatePool(void*)
    {
        s_Pool = TRELM_NEW(MemoryPool, kMemRenderer)(kMemRenderer, false, "CanvasBatchIntermediateRenderer", int(sizeof(UI::CanvasBatchIntermediateRenderer)),
                                                     kPoolChunkSize);
    }

    void DestroyPool(void*)
    {
        TRELM_DELETE(s_Pool, kMemRenderer);
        // With the pointer cleared, operator new returns null and operator delete does nothing.
        s_Pool = nullptr;
    }

    // Before the renderer scene and after it, as the engine's own one-frame renderers' pools.
    RegisterRuntimeInitializeAndCleanup s_PoolNode(&CreatePool, &DestroyPool, -1);

    // What a node draws, in the queue's pages: every reference its own.
    struct NodeData
    {
        UI::CanvasGeometryBuffers* buffers;
        int32_t channelFlags;
        uint32_t count;
        // Declared with one entry but used with count entries; the space behind the struct comes
        // from NodeDataSize.
        UI::CanvasBatchIntermediateRenderer::SubBatch subBatches[1];
    };

    // Counts from the start of the array, so three sub-batches need that offset plus three
    // entries. A count of 0 still gets one entry, as the struct declares.
    size_t NodeDataSize(uint32_t count)
    {
        return offsetof(NodeData, subBatches) + sizeof(UI::CanvasBatchIntermediateRenderer::SubBatch) * (count == 0 ? 1 : count);
    }

    void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
    {
        const NodeData& data = *static_cast<const NodeData*>(queue.GetNode(nodeIndex).customData);
        GfxDevice& device = GetGfxDevice();
        VertexStreamSource stream;
        stream.buffer = data.buffers->GetVertexBuffer();
        // Stride and declaration come from the same channel flags, which were copied together with
        // the buffers, so both describe the vertices being read. They are set up once because the
        // sub-batches share one vertex buffer.
        stream.stride = UI::GetCanvasVertexStride(data.channelFlags);
        VertexDeclaration* declaration = device.GetVertexDeclaration(UI::GetCanvasVertexChannels(data.channelFlags));
        for (uint32_t s = 0; s < data.count; ++s)
        {
            ProfilerMarkerScope marker(s_RenderSubBatchMarker);
            device.BeginProfileEvent("Canvas.RenderSubBatch");
            if (data.subBatches[s].sheet != nullptr)
                device.SetShaderProperties(*data.subBatches[s].sheet);
            // The 2 is the index size in bytes and must match the generator, which computes
            // firstIndexByte as twice the index count.
            device.DrawBuffers(data.buffers->GetIndexBuffer(), 2, &stream, 1, &data.subBatches[s].range, 1, declaration);
            device.EndProfileEvent();
        }
    }

    void CleanupNode(RenderNodeQueue& queue, uint32_t nodeIndex)
    {
        NodeData* data = static_cast<NodeData*>(queue.GetNode(nodeIndex).customData);
        if (data == nullptr)
            return;
        for (uint32_t s = 0; s < data->count; ++s)
            queue.ReleaseNodeReference(data->subBatches[s].sheet);
        queue.ReleaseNodeReference(data->buffers);
        // Leaves the data empty, so another pass over this node would find no sheet to release
        // twice.
        data->count = 0;
        data->buffers = nullptr;
    }
}

namespace UI
{
    // Takes a reference on the buffers but holds the canvas as a plain pointer, so a canvas that
    // goes first has to call ForgetCanvas.
    CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer(Canvas& canvas, CanvasGeometryBuffers* buffers, int32_t channelFlags, uint16_t emissionOrder,
                                                                     bool clips)
        : m_Canvas(&canvas), m_Buffers(buffers), m_ChannelFlags(channelFlags), m_EmissionOrder(emissionOrder), m_Clips(clips), m_SubBatches(kMemRenderer)
    {
        if (m_Buffers != nullptr)
            m_Buffers->AddRef();
    }

    CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
    {
        ReleaseReferences();
        // Null after ForgetCanvas, when there is no list left to leave.
        if (m_Canvas != nullptr)
            m_Canvas->RemoveIntermediateRenderer(*this);
    }

    CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(Canvas& canvas, CanvasGeometryBuffers* buffers, int32_t channelFlags,
                                                                             const Matrix4x4f& matrix, uint16_t emissionOrder, const AABB& bounds,
                                                                             int32_t materialID, int32_t layer, Camera* camera, bool clips)
    {
        CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer(canvas, buffers, channelFlags, emissionOrder, clips);
        // Null is possible here because operator new is declared noexcept: when it returns null,
        // the language skips the constructor and the expression yields null.
        if (renderer == nullptr)
            return nullptr;
        renderer->Initialize(matrix, bounds, materialID, layer, 0, 0);
        canvas.AddIntermediateRenderer(*renderer);
        IntermediateRenderers& list = camera != nullptr ? IntermediateRendererManager::Get().GetCameraRenderers(camera->GetInstanceID())
                                                        : GetRendererScene().GetIntermediateRenderers();
        if (!list.Add(*renderer))
        {
            // The destructor also takes the renderer out of the canvas's list, which undoes the
            // AddIntermediateRenderer above.
            delete renderer;
            return nullptr;
        }
        return renderer;
    }

    void* CanvasBatchIntermediateRenderer::operator new(size_t size) noexcept
    {
        return s_Pool != nullptr ? s_Pool->Allocate(size) : nullptr;
    }

    void CanvasBatchIntermediateRenderer::operator delete(void* block)
    {
        if (s_Pool != nullptr)
            s_Pool->Deallocate(block);
    }

    void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet)
    {
        if (sheet != nullptr)
            sheet->AddRef();
        m_SubBatches.push_back(SubBatch{ range, sheet });
    }

    // Runs when the canvas goes and again from the destructor. The list is emptied so the second
    // run releases no sheet twice, and AddAsRenderNode makes no node from then on.
    void CanvasBatchIntermediateRenderer::ReleaseReferences()
    {
        for (SubBatch& subBatch : m_SubBatches)
            SharedObject::Release(subBatch.sheet);
        m_SubBatches.clear_dealloc();
        SharedObject::Release(m_Buffers);
    }

    // Builds the node in three steps: page memory, the base class's node, then the data with its
    // references. Each failure returns before the first AddRef, so there is nothing to undo.
    int32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source)
    {
        Material* material = PPtr<Material>(m_MaterialID).Get();
        if (m_SubBatches.empty() || m_Buffers == nullptr || material == nullptr)
            return -1;
        // The pages first: a refused page leaves no node and no reference behind.
        const uint32_t count = uint32_t(m_SubBatches.size());
        NodeData* data = static_cast<NodeData*>(source.pages->Allocate(uint32_t(NodeDataSize(count))));
        if (data == nullptr)
            return -1;
        int32_t index;
        {
            // The inner block limits the keyword scope to the base call, the step that makes the
            // node with this material.
            ClipKeywordScope keyword(*material, m_Clips);
            index = IntermediateRenderer::AddAsRenderNode(queue, source);
        }
        if (index < 0)
            return index;
        data->buffers = m_Buffers;
        m_Buffers->AddRef();
        data->channelFlags = m_ChannelFlags;
        data->count = count;
        for (uint32_t s = 0; s < count; ++s)
        {
            // The struct copy duplicates the sheet pointer without counting it, so the node's own
            // reference has to be added next.
            data->subBatches[s] = m_SubBatches[s];
            if (data->subBatches[s].sheet != nullptr)
                data->subBatches[s].sheet->AddRef();
        }
        RenderNode& node = queue.GetNode(uint32_t(index));
        // Attached once the data is complete, since draw and cleanup both read count and buffers
        // from it.
        node.customData = data;
        node.canvasBatchOrder = m_EmissionOrder;
        node.draw = &DrawNode;
        node.cleanup = &CleanupNode;
        return index;
    }
}
