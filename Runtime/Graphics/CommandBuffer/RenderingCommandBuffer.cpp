/*
 * Manages the life of a recorded command buffer and answers questions about command types. Create
 * and Clone build the object through Allocate, in memory taken under its label; the last Release
 * destroys it, and the destructor runs Clear. A buffer owns one reference for each entry in its
 * property block and fence lists, and owns its callback handles. Textures, materials and render
 * textures are held as plain IDs, so emptying those lists releases nothing.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace RenderCommandNamesDetail
{
    // Indexed directly by command type, so the entries must keep the order of the enumeration. A
    // surplus entry fails to compile, but a forgotten one leaves a null at the end.
    const char* const kCommandNames[kRenderCommandCount] = {
        "DrawRenderer",
        "DrawMesh",
        "DrawProcedural",
        "DrawProceduralIndexed",
        "DrawProceduralIndirect",
        "DrawProceduralIndexedIndirect",
        "DrawMeshInstanced",
        "DrawMeshInstancedIndirect",
        "DrawOcclusionMesh",
        "SetCompute(Int/Float/Vector/Matrix)Param(s)",
        "SetComputeTextureParam",
        "SetComputeBufferParam",
        "DispatchCompute",
        "CopyCounterValue",
        "SetRenderTarget",
        "SetRTBuffers",
        "SetRandomWriteTarget (RenderTexture)",
        "SetRandomWriteTarget (ComputeBuffer)",
        "ClearRandomWriteTargets",
        "SetViewport",
        "EnableScissor",
        "DisableScissor",
        "CopyTexture",
        "ConvertTexture",
        "Blit",
        "ClearRenderTarget",
        "GetTemporaryRT",
        "ReleaseTemporaryRT",
        "SetSinglePassStereo",
        "SetGlobalFloat",
        "SetGlobalVector",
        "SetGlobalMatrix",
        "SetGlobalTexture",
        "SetGlobalBuffer",
        "SetGlobalFloatArray",
        "SetGlobalVectorArray",
        "SetGlobalMatrixArray",
        "SetShaderKeyword",
        "SetViewProjectionMatrices",
        "SetGlobalDepthBias",
        "SetShadowSamplingMode",
        "IssuePluginEvent",
        "BeginSample",
        "EndSample",
        "CreateGPUFence",
        "WaitOnGPUFence",
        "GenerateMips",
        "ResolveAntiAliasedSurface",
        "IssuePluginEventAndData",
        "IssuePluginCustomBlit",
        "IssuePluginTextureUpdate",
        "SetInvertCulling",
        "RequestBufferAsyncReadback",
        "RequestTextureAsyncReadback",
        "SetGlobalConstantBuffer",
    };
}

using namespace RenderCommandNamesDetail;

const char* GetRenderCommandName(int type)
{
    return type >= 0 && type < kRenderCommandCount ? kCommandNames[type] : "none";
}

// The range tests rely on the order of the command types: a type inserted between two bounds is
// accepted without any edit here. Types placed after the last range, such as
// IssuePluginEventAndData, answer false.
bool IsAsyncComputeRenderCommand(int type)
{
    return (type >= kRenderCommandSetComputeValueParam && type <= kRenderCommandCopyCounterValue) || type == kRenderCommandCopyTexture ||
           type == kRenderCommandGetTemporaryRT || type == kRenderCommandReleaseTemporaryRT ||
           (type >= kRenderCommandSetGlobalFloat && type <= kRenderCommandSetShaderKeyword) ||
           (type >= kRenderCommandIssuePluginEvent && type <= kRenderCommandWaitOnGPUFence);
}

// A new command whose block stores a raw pointer must be listed here, because the default answers
// false. DrawProceduralIndexed is listed and takes its index buffer by pointer;
// DrawProceduralIndirect names its arguments buffer by a number and is not.
bool RenderCommandBlockHoldsPointer(int type)
{
    switch (type)
    {
        case kRenderCommandDrawProceduralIndexed:
        case kRenderCommandDrawProceduralIndexedIndirect:
        case kRenderCommandCopyCounterValue:
        case kRenderCommandSetRandomWriteTargetBuffer:
        case kRenderCommandIssuePluginEvent:
        case kRenderCommandBeginSample:
        case kRenderCommandEndSample:
        case kRenderCommandCreateGPUFence:
        case kRenderCommandWaitOnGPUFence:
        case kRenderCommandIssuePluginEventAndData:
        case kRenderCommandIssuePluginCustomBlit:
        case kRenderCommandIssuePluginTextureUpdate:
        case kRenderCommandRequestBufferAsyncReadback:
        case kRenderCommandRequestTextureAsyncReadback:
            return true;
        default:
            return false;
    }
}

// Placement new into labelled memory pairs with the explicit destructor call and TRELM_FREE in
// Release, so a plain delete must not be used.
RenderingCommandBuffer* RenderingCommandBuffer::Allocate(MemLabelId label)
{
    void* memory = TRELM_MALLOC_ALIGNED(label, sizeof(RenderingCommandBuffer), alignof(RenderingCommandBuffer));
    return memory != nullptr ? new (memory) RenderingCommandBuffer(label) : nullptr;
}

RenderingCommandBuffer* RenderingCommandBuffer::Create(MemLabelId label, const char* name)
{
    RenderingCommandBuffer* buffer = Allocate(label);
    buffer->m_Name = name != nullptr ? name : "";
    return buffer;
}

RenderingCommandBuffer* RenderingCommandBuffer::Clone(MemLabelId label, const RenderingCommandBuffer& source)
{
    RenderingCommandBuffer* copy = Allocate(label);
    // The stream is copied byte for byte, and its commands name objects by index into the side
    // lists. Those lists must therefore be copied whole and in the same order.
    copy->m_Stream = source.m_Stream;
    copy->m_PropertyBlocks = source.m_PropertyBlocks;
    // Copying the list copies only pointers. Each buffer releases its blocks in its own Clear, so
    // the copy needs references of its own.
    for (ShaderPropertySheet* block : copy->m_PropertyBlocks)
        block->AddRef();
    copy->m_DrawEntries = source.m_DrawEntries;
    copy->m_Textures = source.m_Textures;
    copy->m_Materials = source.m_Materials;
    copy->m_RenderTextures = source.m_RenderTextures;
    copy->m_Cleared = source.m_Cleared;
    copy->m_Name = source.m_Name;
    copy->m_Fences = source.m_Fences;
    // Relaxed order is enough to add a reference, since the source already holds one and keeps the
    // fence alive meanwhile.
    for (GPUFence* fence : copy->m_Fences)
        fence->refCount.fetch_add(1, std::memory_order_relaxed);
    copy->m_ExecutionFlags = source.m_ExecutionFlags;
    return copy;
}

RenderingCommandBuffer::RenderingCommandBuffer(MemLabelId label)
    : m_Label(label)
    , m_Stream(label)
    , m_PropertyBlocks(label)
    , m_DrawEntries(label)
    , m_Textures(label)
    , m_Materials(label)
    , m_RenderTextures(label)
    , m_Fences(label)
    , m_Callbacks(label)
{
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    Clear();
}

void RenderingCommandBuffer::Release()
{
    // fetch_sub returns the count before the decrement: 2 means another holder remains, 1 means
    // this was the last. The acquire and release order makes the other holders' earlier writes
    // visible before destruction.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label is a member and ends with the object, so it is copied out for the free that
    // follows the destructor.
    const MemLabelId label = m_Label;
    this->~RenderingCommandBuffer();
    TRELM_FREE(label, this);
}

void RenderingCommandBuffer::Clear()
{
    m_Stream.clear();
    // References are given up before the list is emptied, as clearing it would lose the only
    // pointers to them.
    for (ShaderPropertySheet* block : m_PropertyBlocks)
        SharedObject::Release(block);
    m_PropertyBlocks.clear();
    m_DrawEntries.clear();
    m_Textures.clear();
    m_Materials.clear();
    m_RenderTextures.clear();
    for (GPUFence* fence : m_Fences)
        ReleaseGPUFence(fence);
    m_Fences.clear();
    // Iterates by reference so that the stored handle itself is released and cleared, not a copy
    // of it.
    for (ScriptingGCHandle& handle : m_Callbacks)
        handle.ReleaseAndClear();
    m_Callbacks.clear();
    m_ExecutionFlags = 0;
    // Records that the buffer has been emptied at least once; WasCleared reports it and Clone
    // carries it over.
    m_Cleared = 1;
}
