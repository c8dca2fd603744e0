// Running a command buffer: Execute (set-up, interpretation, clean-up), the interpreter loop
// with its device state save and restore, and the draw commands 0-8.
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer"

namespace RenderCommandDrawDetail
{
    // Both constants are handed to ShaderKeywordSet as plain indices, so they have to stay equal
    // to the numbers under which the two keywords are registered.
    constexpr int kKeywordInstancingOn = 25;
    constexpr int kKeywordProceduralInstancingOn = 26;


    // Gives the byte count that follows a command's type number when that count depends on the
    // type alone. SIZE_MAX stands for "no fixed size" and covers both unknown types and the
    // array-carrying ones, which GetRenderCommandBlockSize measures itself. A command type added
    // without a case here, and without handling there, makes the interpreter loop stop with its
    // "Unknown" error.
    size_t FixedBlockSize(int type)
    {
        switch (type)
        {
            case kRenderCommandDrawRenderer: return sizeof(RenderCommandDrawRendererData);
            case kRenderCommandDrawMesh: return sizeof(RenderCommandDrawMeshData);
            case kRenderCommandDrawProcedural: return sizeof(RenderCommandDrawProceduralData);
            case kRenderCommandDrawProceduralIndexed: return sizeof(RenderCommandDrawProceduralIndexedData);
            case kRenderCommandDrawProceduralIndirect: return sizeof(RenderCommandDrawProceduralIndirectData);
            case kRenderCommandDrawProceduralIndexedIndirect: return sizeof(RenderCommandDrawProceduralIndexedIndirectData);
            case kRenderCommandDrawMeshInstanced: return sizeof(RenderCommandDrawMeshInstancedData);
            case kRenderCommandDrawMeshInstancedIndirect: return sizeof(RenderCommandDrawMeshInstancedIndirectData);
            case kRenderCommandDrawOcclusionMesh: return sizeof(RenderCommandRectIntData);
            case kRenderCommandSetComputeTextureParam: return sizeof(RenderCommandSetComputeTextureData);
            case kRenderCommandSetComputeBufferParam: return sizeof(RenderCommandSetComputeBufferData);
            case kRenderCommandDispatchCompute: return sizeof(RenderCommandDispatchComputeData);
            case kRenderCommandCopyCounterValue: return sizeof(RenderCommandCopyCounterValueData);
            case kRenderCommandSetRenderTarget: return sizeof(RenderCommandSetRenderTargetData);
            case kRenderCommandSetRenderTargetBuffers: return sizeof(RenderCommandSetRenderTargetBuffersData);
            case kRenderCommandSetRandomWriteTargetTexture: return sizeof(RenderCommandSetRandomWriteTextureData);
            case kRenderCommandSetRandomWriteTargetBuffer: return sizeof(RenderCommandSetRandomWriteBufferData);
            // Zero is a valid size: the command consists of its type number alone. That is why
            // failure is reported as SIZE_MAX and not as 0.
            case kRenderCommandClearRandomWriteTargets: return 0;
            case kRenderCommandSetViewport: return sizeof(RenderCommandRectData);
            case kRenderCommandEnableScissor: return sizeof(RenderCommandRectData);
            case kRenderCommandDisableScissor: return 0;
            case kRenderCommandCopyTexture: return sizeof(RenderCommandCopyTextureData);
            case kRenderCommandConvertTexture: return sizeof(RenderCommandConvertTextureData);
            case kRenderCommandBlit: return sizeof(RenderCommandBlitData);
            case kRenderCommandClearRenderTarget: return sizeof(RenderCommandClearRenderTargetData);
            case kRenderCommandGetTemporaryRT: return sizeof(RenderCommandGetTemporaryRTData);
            case kRenderCommandReleaseTemporaryRT: return sizeof(RenderCommandNameData);
            case kRenderCommandSetSinglePassStereo: return sizeof(RenderCommandUIntData);
            case kRenderCommandSetGlobalFloat: return sizeof(RenderCommandSetGlobalFloatData);
            case kRenderCommandSetGlobalVector: return sizeof(RenderCommandSetGlobalVectorData);
            case kRenderCommandSetGlobalMatrix: return sizeof(RenderCommandSetGlobalMatrixData);
            case kRenderCommandSetGlobalTexture: return sizeof(RenderCommandSetGlobalTextureData);
            case kRenderCommandSetGlobalBuffer: return sizeof(RenderCommandSetGlobalBufferData);
            case kRenderCommandSetShaderKeyword: return sizeof(RenderCommandSetShaderKeywordData);
            case kRenderCommandSetViewProjectionMatrices: return sizeof(RenderCommandSetViewProjectionData);
            case kRenderCommandSetGlobalDepthBias: return sizeof(RenderCommandSetDepthBiasData);
            case kRenderCommandSetShadowSamplingMode: return sizeof(RenderCommandSetShadowSamplingData);
            case kRenderCommandIssuePluginEvent: return sizeof(RenderCommandPluginEventData);
            case kRenderCommandBeginSample: return sizeof(RenderCommandSampleData);
            case kRenderCommandEndSample: return sizeof(RenderCommandSampleData);
            case kRenderCommandCreateGPUFence: return sizeof(RenderCommandFenceData);
            case kRenderCommandWaitOnGPUFence: return sizeof(RenderCommandFenceData);
            case kRenderCommandGenerateMips: return sizeof(RenderCommandInstanceIDData);
            case kRenderCommandResolveAntiAliasedSurface: return sizeof(RenderCommandResolveData);
            case kRenderCommandIssuePluginEventAndData: return sizeof(RenderCommandPluginEventAndDataData);
            case kRenderCommandIssuePluginCustomBlit: return sizeof(RenderCommandPluginCustomBlitData);
            case kRenderCommandIssuePluginTextureUpdate: return sizeof(RenderCommandPluginTextureUpdateData);
            // A single byte is the whole payload. The stream is realigned to 4 bytes after it, so
            // the next type number does not follow directly.
            case kRenderCommandSetInvertCulling: return 1;
            case kRenderCommandRequestBufferAsyncReadback: return sizeof(RenderCommandBufferReadbackData);
            case kRenderCommandRequestTextureAsyncReadback: return sizeof(RenderCommandTextureReadbackData);
            case kRenderCommandSetGlobalConstantBuffer: return sizeof(RenderCommandSetConstantBufferData);
            default: return SIZE_MAX;
        }
    }

    // The transform type of a draw matrix from its axes' squared lengths: 0 unscaled, 1 uniformly
    // scaled, 2 otherwise.
    int TransformTypeOf(const Matrix4x4f& matrix)
    {
        // Squared lengths are enough, since they are compared only with 1 and with each other; no
        // square root is needed. The tolerance therefore applies to the squares as well.
        const float x = SqrMagnitude(matrix.GetAxisX());
        const float y = SqrMagnitude(matrix.GetAxisY());
        const float z = SqrMagnitude(matrix.GetAxisZ());
        constexpr float kEpsilon = 1e-5f;
        if (std::fabs(x - 1.0f) <= kEpsilon && std::fabs(y - 1.0f) <= kEpsilon && std::fabs(z - 1.0f) <= kEpsilon)
            return 0;
        const float shortest = std::min({ x, y, z });
        const float longest = std::max({ x, y, z });
        // Scale (2,2,2) gives squares 4, 4, 4 and ratio 1, hence type 1; scale (1,1,2) gives 1, 1,
        // 4 and ratio 4, hence type 2. The zero test comes first so that a collapsed axis never
        // becomes a divisor; such a matrix is type 2.
        return shortest != 0.0f && longest / shortest < 1.0f + kEpsilon ? 1 : 2;
    }

    // The draw frame every draw command shares: the material's data, shader and the passes to
    // run (-1: every pass of the active sub-shader). False when nothing is to be drawn.
    struct DrawFrame
    {
        // The pointers are borrowed from the execution state, the shader and its sub-shader list;
        // the frame frees nothing and is meant to live for one command.
        const SharedMaterialData* data = nullptr;
        Shader* shader = nullptr;
        const SubShader* subShader = nullptr;
        // The passes form a half-open range, firstPass up to but not including passEnd. The
        // defaults describe an empty range, so a loop over an unfilled frame does nothing.
        int firstPass = 0;
        int passEnd = 0;
    };

    // Resolves the material index into data, shader and active sub-shader, then turns the
    // requested pass into a range. On false the frame may be partly filled, so callers must return
    // without using it. Only a bad pass number is logged; a missing material, shader or sub-shader
    // skips the draw silently. The command name serves the log message alone.
    bool BeginDraw(RenderCommandExecution& execution, int32_t materialIndex, int pass, const char* command, DrawFrame& frame)
    {
        frame.data = execution.state.GetMaterialData(materialIndex);
        frame.shader = execution.state.GetShader(materialIndex);
        if (frame.data == nullptr || frame.shader == nullptr)
            return false;
        const ShaderImpl* impl = frame.shader->GetShaderImpl();
        const int32_t active = frame.shader->GetActiveSubShaderIndex();
        // The sign is tested before the cast, because a negative index turned into size_t would be
        // a huge number.
        if (impl == nullptr || active < 0 || size_t(active) >= impl->subShaders.size())
            return false;
        frame.subShader = impl->subShaders[size_t(active)];
        const int passCount = int(frame.subShader->passes.size());
        // This has to come before the range check, which rejects every negative number. A
        // sub-shader with no passes still returns true here, with the empty range 0 to 0.
        if (pass == -1)
        {
            frame.firstPass = 0;
            frame.passEnd = passCount;
            return true;
        }
        if (pass < 0 || pass >= passCount)
        {
            TRELM_ERROR("RenderingCommandBuffer: invalid pass index %i in %s", pass, command);
            return false;
        }
        // With three passes, pass 2 becomes the range 2 to 3, which is one iteration, while pass 3
        // has already been rejected above.
        frame.firstPass = pass;
        frame.passEnd = pass + 1;
        return true;
    }

    // Applies pass; the channels it reads, or -1 when the pass is not drawn.
    int32_t ApplyPass(RenderCommandExecution& execution, const DrawFrame& frame, int pass)
    {
        // The last argument can receive the shader variants chosen per stage. Nothing here needs
        // them, so null is passed; DrawMeshInstanced makes the same call with an array because its
        // batcher reads the programs' parameters.
        return ApplySharedMaterialPass(*frame.data, execution.context, frame.shader, *frame.subShader->passes[size_t(pass)], nullptr);
    }

    // An index outside the buffer's list, negative ones included, means "no property block" and
    // gives null instead of an error.
    const ShaderPropertySheet* PropertyBlock(const RenderCommandExecution& execution, int32_t index)
    {
        const dynamic_array<ShaderPropertySheet*>& blocks = execution.buffer.GetPropertyBlocks();
        return index >= 0 && size_t(index) < blocks.size() ? blocks[size_t(index)] : nullptr;
    }

    // Callers run this after the pass has been applied, so the block's values reach the device
    // later than the material's own. Without a block the device is left as the pass set it.
    void ApplyPropertyBlock(RenderCommandExecution& execution, int32_t index)
    {
        if (const ShaderPropertySheet* block = PropertyBlock(execution, index))
            execution.device.SetShaderProperties(*block);
    }

    // The node's mesh record and its submesh's buffers for the channels; false when it cannot
    // be drawn.
    bool PrepareMesh(RenderCommandExecution& execution, int32_t nodeIndex, uint32_t channels, int submesh, MeshDrawBuffers& buffers, MeshDrawInfo& info)
    {
        // customData is untyped, so the cast holds only for nodes whose record is a
        // MeshRenderingData. Callers must pass a node that belongs to a mesh draw entry.
        const MeshRenderingData* record = static_cast<const MeshRenderingData*>(execution.queue.GetNode(uint32_t(nodeIndex)).customData);
        // Despite its name, the call is used here to fill in buffers and info; the draw itself is
        // issued afterwards by the caller from those two.
        return record != nullptr && DrawUtil::DrawMeshRaw(buffers, info, execution.device, *record, channels, uint32_t(submesh), 0);
    }

    // Draws through the node's own callback, with the command's material in place and the world
    // matrix and transform type taken from the node. The node lookup is tested before BeginDraw,
    // so a missing node ends the command without a pass error being logged.
    void DrawRenderer(RenderCommandExecution& execution, const RenderCommandDrawRendererData& command)
    {
        const int32_t nodeIndex = execution.state.GetDrawEntryNode(command.drawEntryIndex);
        DrawFrame frame;
        if (nodeIndex < 0 || !BeginDraw(execution, command.materialIndex, command.pass, "DrawRenderer", frame))
            return;
        const RenderNode& node = execution.queue.GetNode(uint32_t(nodeIndex));
        if (node.draw == nullptr)
            return;
        execution.device.SetWorldMatrixAndType(node.worldMatrix, int(node.transformType));
        int submesh = command.submesh;
        // The requested submesh counts within the node's own range and is clamped to its last
        // entry. With firstSubMesh 4 and subMeshCount 3, request 1 gives 5 and request 5 gives 4 +
        // 2 = 6. A count of 0 leaves the request as it is.
        if (node.subMeshCount != 0)
            submesh = node.firstSubMesh + std::min<int>(submesh, node.subMeshCount - 1);
        for (int pass = frame.firstPass; pass < frame.passEnd; ++pass)
        {
            const int32_t channels = ApplyPass(execution, frame, pass);
            // The comparison with -1 has to precede the cast to unsigned, which would turn the
            // "not drawn" marker into a mask with every channel set.
            if (channels != -1)
                node.draw(execution.queue, uint32_t(nodeIndex), uint32_t(channels), submesh);
        }
    }

    // Each of the material's passes that applies, with the node's mesh prepared for its channels
    // and the command's property block applied: draw(buffers, info).
    template<class Draw>
    void ForEachMeshPass(RenderCommandExecution& execution, const DrawFrame& frame, int32_t nodeIndex, int32_t submesh, int32_t propertyBlockIndex, Draw draw)
    {
        for (int pass = frame.firstPass; pass < frame.passEnd; ++pass)
        {
            const int32_t channels = ApplyPass(execution, frame, pass);
            if (channels == -1)
                continue;
            // The buffers are prepared anew for each pass, after it has been applied, because the
            // channels to bind are known only then and can differ from pass to pass.
            MeshDrawBuffers buffers;
            MeshDrawInfo info;
            // Failure skips this pass only; a later pass may read other channels that the mesh can
            // supply.
            if (!PrepareMesh(execution, nodeIndex, uint32_t(channels), submesh, buffers, info))
                continue;
            // Repeated for every pass, since each ApplyPass call sets up the material again before
            // it.
            ApplyPropertyBlock(execution, propertyBlockIndex);
            draw(buffers, info);
        }
    }

    void DrawMesh(RenderCommandExecution& execution, const RenderCommandDrawMeshData& command)
    {
        const int32_t nodeIndex = execution.state.GetDrawEntryNode(command.drawEntryIndex);
        DrawFrame frame;
        if (nodeIndex < 0 || !BeginDraw(execution, command.materialIndex, command.pass, "DrawMesh", frame))
            return;
        // Unlike DrawRenderer, the placement comes from the command and not from the node, so the
        // transform type has to be worked out from the matrix. It is set once, ahead of the passes
        // that share it.
        const Matrix4x4f matrix = ToMatrix4x4(command.matrix);
        execution.device.SetWorldMatrixAndType(matrix, TransformTypeOf(matrix));
        ForEachMeshPass(execution, frame, nodeIndex, command.submesh, command.propertyBlockIndex,
                        [&](const MeshDrawBuffers& buffers, const MeshDrawInfo& info) { DrawUtil::DrawRange(execution.device, buffers, info); });
    }

    // Procedural draws: the material's passes with the world matrix of transform type 1.
    template<class Command, class Draw>
    void DrawProcedural(RenderCommandExecution& execution, const Command& command, const char* name, Draw draw)
    {
        // There is no node or mesh to look up, so the frame alone decides whether anything is
        // drawn. Command can be any of the procedural blocks, as long as it has materialIndex,
        // pass, matrix and propertyBlockIndex.
        DrawFrame frame;
        if (!BeginDraw(execution, command.materialIndex, command.pass, name, frame))
            return;
        execution.device.SetWorldMatrixAndType(ToMatrix4x4(command.matrix), 1);
        for (int pass = frame.firstPass; pass < frame.passEnd; ++pass)
        {
            // No vertex buffers are bound from the channel mask, so the result is only compared
            // with the "not drawn" marker.
            if (ApplyPass(execution, frame, pass) == -1)
                continue;
            ApplyPropertyBlock(execution, command.propertyBlockIndex);
            draw();
        }
    }

    // Instancing mode 1 for the command: "INSTANCING_ON" on, "PROCEDURAL_INSTANCING_ON" off;
    // the keywords are put back afterwards.
    void DrawMeshInstanced(RenderCommandExecution& execution, const RenderCommandDrawMeshInstancedData& command)
    {
        const int32_t nodeIndex = execution.state.GetDrawEntryNode(command.drawEntryIndex);
        DrawFrame frame;
        if (nodeIndex < 0 || !BeginDraw(execution, command.materialIndex, command.pass, "DrawMeshInstanced", frame))
            return;
        const MeshRenderingData* record = static_cast<const MeshRenderingData*>(execution.queue.GetNode(uint32_t(nodeIndex)).customData);
        // This exit and those above it come before the keywords are touched, which is why they
        // need not put anything back.
        if (record == nullptr)
            return;
        // A reference into the shared context, so the changes below are seen by the pass set-up
        // and would reach later commands if they were not undone. The copy on the next line is by
        // value and keeps the complete earlier set.
        ShaderKeywordSet& keywords = execution.context.m_Keywords;
        const ShaderKeywordSet saved = keywords;
        // Both keywords must be settled before the passes are applied, because the context's
        // keywords take part in choosing the shader variants.
        keywords.Enable(kKeywordInstancingOn);
        keywords.Disable(kKeywordProceduralInstancingOn);
        // The batcher's draw takes a non-const sheet while the buffer hands out a const one; the
        // same sheet is passed for every pass and may be null.
        ShaderPropertySheet* block = const_cast<ShaderPropertySheet*>(PropertyBlock(execution, command.propertyBlockIndex));
        for (int pass = frame.firstPass; pass < frame.passEnd; ++pass)
        {
            ShaderSubProgram* variants[kShaderStageCount] = {};
            const int32_t channels = ApplySharedMaterialPass(*frame.data, execution.context, frame.shader, *frame.subShader->passes[size_t(pass)], variants);
            if (channels == -1)
                continue;
            // One parameter table per instancing stage. The loop is bounded by both stage counts,
            // so neither array is overrun if they differ, and a stage without a program keeps a
            // null entry.
            const GpuProgramParameters* programs[kInstancingStageCount] = {};
            for (int stage = 0; stage < kInstancingStageCount && stage < kShaderStageCount; ++stage)
                programs[stage] = variants[stage] != nullptr ? &variants[stage]->GetParameters() : nullptr;
            InstancingBatcher batcher;
            batcher.SetupFromPrograms(programs);
            batcher.SetSharedMaterialData(const_cast<SharedMaterialData*>(frame.data));
            // A variant whose programs give the batcher nothing it can use skips this pass, and
            // the loop goes on to the next.
            if (!batcher.IsUsable())
                continue;
            dynamic_array<JobFence> fences(kMemTempAlloc);
            batcher.DrawMeshInstanced(execution.device, fences, block, InstancedLightData(), *record, uint32_t(channels), uint32_t(command.submesh), nullptr, -1);
            // Every fence the batcher added is waited for within the same pass. The batcher and
            // the fence array are destroyed at the end of this iteration, so jobs must not outlive
            // it.
            for (JobFence& fence : fences)
                SyncFence(fence);
        }
        // Reached after every pass loop, since skipped passes use continue and not return. A
        // return added inside the loop would leave the instancing keywords changed.
        keywords = saved;
    }

    // Runs the normal mesh passes with the procedural instancing keyword on, and takes the draw's
    // counts from an arguments buffer at the given byte offset instead of from the command.
    void DrawMeshInstancedIndirect(RenderCommandExecution& execution, const RenderCommandDrawMeshInstancedIndirectData& command)
    {
        const int32_t nodeIndex = execution.state.GetDrawEntryNode(command.drawEntryIndex);
        DrawFrame frame;
        if (nodeIndex < 0 || !BeginDraw(execution, command.materialIndex, command.pass, "DrawMeshInstancedIndirect", frame))
            return;
        ShaderKeywordSet& keywords = execution.context.m_Keywords;
        // Only one keyword is changed here, so its former state is enough to undo it. If it was
        // already on, it stays on afterwards.
        const bool wasOn = keywords.IsEnabled(kKeywordProceduralInstancingOn);
        keywords.Enable(kKeywordProceduralInstancingOn);
        ForEachMeshPass(execution, frame, nodeIndex, command.submesh, command.propertyBlockIndex, [&](const MeshDrawBuffers& buffers, const MeshDrawInfo& info) {
            // Of info only the topology is used; the index range found for the submesh is not
            // passed on, because the arguments buffer supplies the range.
            execution.device.DrawBuffersIndirect(buffers.indexBuffer, buffers.streams, buffers.streamCount, buffers.declaration, info.topology,
                                                 int(command.argumentsBuffer), command.argumentsOffset);
        });
        if (!wasOn)
            keywords.Disable(kKeywordProceduralInstancingOn);
    }
}

using namespace RenderCommandDrawDetail;

// Copies the elements in the order in which they are stored, without transposing. The command's
// array must therefore match m_Data in layout and must not be larger.
Matrix4x4f ToMatrix4x4(const CommandMatrix& matrix)
{
    Matrix4x4f out;
    std::memcpy(out.m_Data, matrix.m, sizeof(matrix.m));
    return out;
}

// Returns how many bytes the block takes, or SIZE_MAX if the type is unknown or the block would
// run past the available bytes. The header is measured before the count is read from it, and the
// count is checked before it is used, so a cut-off stream is rejected without reading beyond its
// end.
size_t GetRenderCommandBlockSize(int type, const uint8_t* block, size_t available)
{
    size_t size = FixedBlockSize(type);
    // The range test relies on the global array commands being numbered consecutively from the
    // float array to the matrix array.
    if (type == kRenderCommandSetComputeValueParam || (type >= kRenderCommandSetGlobalFloatArray && type <= kRenderCommandSetGlobalMatrixArray))
    {
        const size_t header = type == kRenderCommandSetComputeValueParam ? sizeof(RenderCommandSetComputeValueData) : sizeof(RenderCommandSetGlobalArrayData);
        if (available < header)
            return SIZE_MAX;
        int32_t count = 0;
        // The count is read as the last four bytes of the header, so in both header structs it
        // must remain the final member, with no padding after it.
        std::memcpy(&count, block + header - sizeof(int32_t), sizeof(count));
        // For a compute value the count is already in bytes, hence an element size of 1. The
        // arrays count floats, vectors of 16 bytes or matrices of 64 bytes.
        const size_t element = type == kRenderCommandSetComputeValueParam ? 1
                             : type == kRenderCommandSetGlobalFloatArray  ? sizeof(float)
                             : type == kRenderCommandSetGlobalVectorArray ? 4 * sizeof(float)
                                                                          : 16 * sizeof(float);
        // Dividing the remaining space, instead of multiplying the count, rules out overflow. With
        // 40 bytes left after the header, a vector array fits 40 / 16 = 2 elements, so a count of
        // 3 is rejected.
        if (count < 0 || size_t(count) > (available - header) / element)
            return SIZE_MAX;
        size = header + size_t(count) * element;
    }
    return size <= available ? size : SIZE_MAX;
}

// Decodes the block as the struct that belongs to the type and forwards it. The size is not
// checked here: the caller must already have measured the block with GetRenderCommandBlockSize.
void ExecuteDrawCommand(RenderCommandExecution& execution, int type, const uint8_t* block)
{
    switch (type)
    {
        case kRenderCommandDrawRenderer:
            DrawRenderer(execution, ReadRenderCommandBlock<RenderCommandDrawRendererData>(block));
            break;
        case kRenderCommandDrawMesh:
            DrawMesh(execution, ReadRenderCommandBlock<RenderCommandDrawMeshData>(block));
            break;
        case kRenderCommandDrawProcedural:
        {
            // The lambda captures this local copy by reference. That works because DrawProcedural
            // calls it before returning and does not keep it.
            const auto command = ReadRenderCommandBlock<RenderCommandDrawProceduralData>(block);
            DrawProcedural(execution, command, "DrawProcedural",
                           [&] { DrawUtil::DrawProcedural(int(command.topology), int(command.vertexCount), int(command.instanceCount)); });
            break;
        }
        case kRenderCommandDrawProceduralIndexed:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandDrawProceduralIndexedData>(block);
            DrawProcedural(execution, command, "DrawProceduralIndexed", [&] {
                // Without an index buffer the index count serves as the vertex count: indexCount 6
                // then draws 6 consecutive vertices, non-indexed.
                if (command.indexBuffer != nullptr)
                    DrawUtil::DrawProceduralIndexed(int(command.topology), command.indexBuffer, int(command.indexCount), int(command.instanceCount));
                else
                    DrawUtil::DrawProcedural(int(command.topology), int(command.indexCount), int(command.instanceCount));
            });
            break;
        }
        case kRenderCommandDrawProceduralIndirect:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandDrawProceduralIndirectData>(block);
            DrawProcedural(execution, command, "DrawProceduralIndirect",
                           [&] { DrawUtil::DrawProceduralIndirect(int(command.topology), int(command.argumentsBuffer), command.argumentsOffset); });
            break;
        }
        case kRenderCommandDrawProceduralIndexedIndirect:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandDrawProceduralIndexedIndirectData>(block);
            DrawProcedural(execution, command, "DrawProceduralIndexedIndirect", [&] {
                DrawUtil::DrawProceduralIndexedIndirect(int(command.topology), command.indexBuffer, int(command.argumentsBuffer), command.argumentsOffset);
            });
            break;
        }
        case kRenderCommandDrawMeshInstanced:
            DrawMeshInstanced(execution, ReadRenderCommandBlock<RenderCommandDrawMeshInstancedData>(block));
            break;
        case kRenderCommandDrawMeshInstancedIndirect:
            DrawMeshInstancedIndirect(execution, ReadRenderCommandBlock<RenderCommandDrawMeshInstancedIndirectData>(block));
            break;
        case kRenderCommandDrawOcclusionMesh:
        {
            const auto rect = ReadRenderCommandBlock<RenderCommandRectIntData>(block);
            IVRDevice* vr = GetIVRDevice();
            // With no VR device, or an inactive one, the command does nothing and execution simply
            // continues.
            if (vr != nullptr && vr->IsActive())
                vr->DrawOcclusionMeshInRect(Rectf(float(rect.x), float(rect.y), float(rect.width), float(rect.height)));
            break;
        }
        default:
            break;
    }
}

// -------------------------------------------------------------------------------- the loop

void RenderingCommandBuffer::Execute(ShaderPassContext& context, RenderNodeQueue& queue, bool keepState, TemporaryRTList* externalTemporaries, int queueType,
                                     RenderTexture* const* cameraTarget) const
{
    // The state exists for exactly one execution and is released by the matching Destroy. There is
    // no exit between the two calls, and one added later would have to destroy the state too.
    RenderingCommandBufferState* state = RenderingCommandBufferState::Setup(*this, queue, externalTemporaries, cameraTarget);
    ExecuteCommands(context, queue, *state, keepState, queueType);
    RenderingCommandBufferState::Destroy(state);
}

void RenderingCommandBuffer::ExecuteCommands(ShaderPassContext& context, RenderNodeQueue& queue, RenderingCommandBufferState& state, bool keepState,
                                             int queueType) const
{
    // Leaves before anything is saved or the queue is switched, so an empty buffer does not touch
    // the device.
    if (m_Stream.empty())
        return;
    GfxDevice& device = GetGfxDevice();

    // Everything the clean-up may have to put back is read here, before the queue switch and the
    // first command. A further piece of device state changed by commands needs a matching read
    // here and a write at the end.
    float savedBias = 0.0f, savedSlopeBias = 0.0f;
    device.GetGlobalDepthBias(savedBias, savedSlopeBias);
    const bool savedScissorOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    RenderSurfaceBase* savedColors[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* savedDepth = nullptr;
    const int savedColorCount = device.GetActiveRenderSurfaces(savedColors, &savedDepth);
    // The texture is looked up through the first colour surface, or through the depth surface for
    // a depth-only target. Its instance ID is kept rather than the pointer, so that the clean-up
    // can tell whether the object still exists.
    const RenderTexture* savedTexture = RenderTexture::FindBySurface(savedColors[0] != nullptr ? savedColors[0] : savedDepth);
    const int32_t savedTextureID = savedTexture != nullptr ? savedTexture->GetInstanceID() : 0;
    const int savedFace = device.GetBuiltinState().cubeFace;
    const bool savedCommandBufferFlag = context.m_CommandBufferExecution;
    context.m_CommandBufferExecution = true;

    device.SwitchToQueue(queueType);
    const bool asyncQueue = queueType != kCommandBufferGraphicsQueue;
    // The missing flag is only reported; the commands run on the async queue all the same.
    if (asyncQueue && (m_ExecutionFlags & kCommandBufferExecutionAsyncCompute) == 0)
        TRELM_ERROR("CommandBuffer '%s' is being executed on an async compute queue but does not have the CommandBufferExecutionFlag AsyncCompute. Use "
                    "CommandBuffer.SetExecutionFlags() to fix this.",
                    m_Name.c_str());

    // Besides the references, this object collects what the commands changed: targetChanged,
    // scissorTouched and the shadowSampling list. The clean-up reads them to decide what has to be
    // restored.
    RenderCommandExecution execution{ *this, state, context, queue, device };
    const uint8_t* const stream = m_Stream.data();
    const size_t streamSize = m_Stream.size();
    size_t offset = 0;
    int previous = -1;
    // Each round needs room for a full type number, so fewer than four trailing bytes end the loop
    // quietly.
    while (offset + sizeof(int32_t) <= streamSize)
    {
        int32_t type = 0;
        // The stream is an array of bytes, so the number is copied out rather than read through a
        // cast pointer.
        std::memcpy(&type, stream + offset, sizeof(type));
        // The type is checked before its block offset is asked for. A bad type gets streamSize
        // instead, which keeps the pointer formed on the next line inside the stream's bounds and
        // leaves 0 bytes available.
        const size_t blockOffset = type >= 0 && type < kRenderCommandCount ? RenderCommandBlockOffset(type, offset + sizeof(int32_t)) : streamSize;
        // Alignment can push the block's start beyond the end of the stream. Testing that first
        // keeps the unsigned subtraction from wrapping round to a huge available size.
        const size_t blockSize = blockOffset <= streamSize ? GetRenderCommandBlockSize(type, stream + blockOffset, streamSize - blockOffset) : SIZE_MAX;
        if (type < 0 || type >= kRenderCommandCount || blockSize == SIZE_MAX)
        {
            TRELM_ERROR("Unknown RenderingCommandBuffer command: %d (previous command: %s) in %s", type, GetRenderCommandName(previous), m_Name.c_str());
            // Once a size is unknown, the next command cannot be located, so the rest of the
            // buffer is dropped. Leaving the loop, and not the function, still lets the queue
            // switch and the clean-up below run.
            break;
        }
        const uint8_t* block = stream + blockOffset;
        // Depends on the numbering: the draw commands must come first, with the occlusion mesh as
        // the last of them. State commands also receive the block size, since some carry arrays of
        // varying length.
        if (type <= kRenderCommandDrawOcclusionMesh)
            ExecuteDrawCommand(execution, type, block);
        else
            ExecuteStateCommand(execution, type, block, blockSize);
        // Tested after the command has run, so this is a report and does not hold the command
        // back.
        if (asyncQueue && !IsAsyncComputeRenderCommand(type))
            TRELM_ERROR("Command buffer %s contains at least one command (command type: %s) that is not suitable to be executed in async compute: (previous "
                        "command: %s)",
                        m_Name.c_str(), GetRenderCommandName(type), GetRenderCommandName(previous));
        previous = type;
        // With a one-byte block at offset 4, the block ends at 5 and the next type number is
        // looked for at 8. Whatever writes the stream must pad in the same way.
        offset = AlignStreamOffset(blockOffset + blockSize, 4);
    }

    // Done ahead of the keepState exit, so the graphics queue is current again in either case.
    if (asyncQueue)
        device.SwitchToQueue(kCommandBufferGraphicsQueue);
    // With keepState the targets, matrices, depth bias, scissor and shadow sampling stay as the
    // commands left them.
    if (keepState)
        return;
    for (const RenderCommandExecution::ShadowSampling& changed : execution.shadowSampling)
    {
        // Textures are found again by ID because a command may have destroyed them since they were
        // recorded; those that are gone are skipped.
        if (RenderTexture* texture = dynamic_cast<RenderTexture*>(Object::IDToPointer(changed.instanceID)))
        {
            texture->SetShadowSamplingMode(0);
            texture->SetFilterModeInternal(changed.filterMode);
        }
    }
    // Targets are set again only if a command changed them, which spares an unneeded switch of
    // render target.
    if (execution.targetChanged)
    {
        // A command's call-out may have destroyed the saved target (and its surfaces with it):
        // then the back buffer.
        RenderTexture* restored = savedTextureID != 0 ? dynamic_cast<RenderTexture*>(Object::IDToPointer(savedTextureID)) : nullptr;
        if (savedTextureID != 0 && restored == nullptr)
            SetActiveRenderTargets(1, nullptr, nullptr, nullptr, 0, -1, 0, 0);
        else
            SetActiveRenderTargets(savedColorCount, savedColors, savedDepth, restored, 0, savedFace, 0, 0);
    }
    context.m_CommandBufferExecution = savedCommandBufferFlag;
    device.SetGlobalDepthBias(savedBias, savedSlopeBias);
    // The scissor is restored only when a command touched it. The saved rectangle matters only if
    // scissoring was on; otherwise it is just turned off.
    if (execution.scissorTouched)
    {
        if (savedScissorOn)
            device.SetScissorRect(savedScissor);
        else
            device.DisableScissor();
    }
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    device.SetWorldMatrix(savedWorld);
    // The combined matrix and the clip planes are derived values, so they are refreshed last, once
    // the view and projection matrices are back in place.
    device.UpdateViewProjectionMatrix();
    RecalculateDeviceClipPlanes(device);
}
