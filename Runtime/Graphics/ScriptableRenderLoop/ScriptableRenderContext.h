#pragma once
// ScriptableRenderContext: what one call of a script render pipeline gets to record into and
// allocate from: page memory (up to 8,192 pages, 32 KiB blocks), a command list, the command
// buffers queued on it, its temporary render textures and culling results, all given back when
// it is destroyed after the call. Camera rendering builds one in place (the page table alone
// takes 64 KiB) when a pipeline is active and hands it to "DoRenderLoop_Internal". Main thread;
// jobs the pipeline starts may take pages.

#include "Runtime/Allocator/LinearBlockAllocator.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CullResults;
class Material;
class RenderingCommandBuffer;

// Marks a script pipeline call for its lifetime and gives back, when it closes, the mark it
// found: a call nested in another leaves the outer one marked.
class RenderPipelineCallScope
{
public:
    RenderPipelineCallScope();
    ~RenderPipelineCallScope();
    RenderPipelineCallScope(const RenderPipelineCallScope&) = delete;
    RenderPipelineCallScope& operator=(const RenderPipelineCallScope&) = delete;

private:
    bool m_WasRendering;
};

class ScriptableRenderContext
{
public:
    typedef void RenderCallback(ScriptableRenderContext& context, void* userData);

    // The first page, the lists, and the blit material when its shader exists ("Unable to use
    // Blit. Shader is not yet initialized!" when it does not; a later context tries again).
    ScriptableRenderContext();
    // Frees the culling results, releases the queued buffers, returns the temporaries to the
    // pool, frees the pages. Never throws.
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    // Calls "DoRenderLoop_Internal" of "RenderPipelineManager" with the pipeline instance, the
    // cameras' wrappers and this context, then releases the cameras' one-frame renderers. A call
    // from inside another is reported ("Recursive rendering is not supported in SRP ...") and
    // still runs; each nested call is reported.
    void InvokeRenderPipeline(const dynamic_array<Camera*>& cameras, RenderCallback* callback, void* userData);

    // size bytes (8-aligned) of the context's pages; null once they are exhausted.
    void* Allocate(uint32_t size) { return m_Cursor.Allocate(size); }
    // Queues buffer on the context (taking a reference).
    void AddCommandBuffer(RenderingCommandBuffer* buffer);
    // Culling output the context owns from now on (allocated with label 3).
    void AddCullResults(CullResults* results);
    TemporaryRTList& GetTemporaryRenderTextures() { return m_TemporaryRenderTextures; }
    size_t GetCommandListCapacity() const { return m_Commands.capacity(); }
    int32_t GetPageCount() const { return m_Pages.GetPageCount(); }

    // The blit-with-depth material ("Hidden/BlitCopyWithDepth"), made by the first context that
    // found the shader; lives to the end of the process. Null until then.
    static Material* GetBlitMaterial();
    // Forgets the material (shut-down: it goes with every other object).
    static void CleanupBlitMaterial();
    // Whether a pipeline call is running.
    static bool IsRendering();

private:
    struct Command
    {
        int32_t type;
        int32_t index;
    };
    static void ReleaseCullResults(CullResults* results);

    PageAllocator m_Pages;
    LinearBlockAllocator m_Cursor;
    dynamic_array<Command> m_Commands;
    TemporaryRTList m_TemporaryRenderTextures;
    RenderCallback* m_Callback = nullptr;
    void* m_CallbackData = nullptr;
    dynamic_array<RenderingCommandBuffer*> m_CommandBuffers;
    dynamic_array<CullResults*> m_CullResults;
};
