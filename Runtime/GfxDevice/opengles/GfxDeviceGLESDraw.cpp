// The OpenGL ES device's draws: the program and its parameters (SetShadersThreadable), the
// per-draw preparation (BeforeDrawCall: pending render targets, built-in matrices, the program
// variant, memory barriers), the draw operations, their statistics, and the memory-barrier clock.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"

// Turns the engine's draw requests into GL calls. Setting a program records it with its parameter
// block and the built-in matrices it reads; later calls mark state dirty instead of uploading it
// at once. Each draw then runs BeforeDrawCall, which uploads what changed and flushes pending
// memory barriers, issues its GL command and closes with EndStereoPass. Barriers rest on a clock:
// a resource whose last write is stamped later than the last barrier of a kind needs a new one.
// Indirect draws must set their barrier bits and mask before BeforeDrawCall, because the flush
// happens inside it.
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/opengles/GfxDeviceGLES"

namespace
{
    // The GL bit of each barrier kind, in kind order.
    const uint32_t kBarrierBits[13] = {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};

    // Counts primitives for the statistics from a vertex or index count. Incomplete primitives are
    // dropped, and an unknown topology counts as 0.
    uint64_t PrimitiveCount(int topology, uint64_t n)
    {
        switch (topology)
        {
            case kPrimitiveTriangles: return n / 3;
            // The guard keeps the unsigned subtraction from wrapping: n = 1 would otherwise give a
            // huge count.
            case kPrimitiveTriangleStrip: return n < 2 ? 0 : n - 2;
            // Quads count as two triangles each, and clearing the low bit drops a partial quad: 8
            // vertices give 4, while 6 give 3, rounded down to 2.
            case kPrimitiveQuads: return (n / 2) & ~uint64_t(1);
            case kPrimitiveLines: return n / 2;
            case kPrimitiveLineStrip: return n == 0 ? 0 : n - 1;
            case kPrimitivePoints: return n;
            default: return 0;
        }
    }

    // Accepts null and buffers that have no data buffer yet, so callers can pass optional index
    // and stream buffers without checking.
    void MarkBound(GfxBuffer* buffer)
    {
        if (buffer == nullptr)
            return;
        if (DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer())
            data->MarkBound();
    }

    // The highest vertex count of the records: the range the attributes must cover.
    int AttributeRange(const DrawBuffersRange* ranges, int count)
    {
        // A maximum, not a sum: records of 30, 12 and 48 vertices give 48. No records give 0.
        uint32_t range = 0;
        for (int i = 0; i < count; ++i)
            range = ranges[i].vertexCount > range ? ranges[i].vertexCount : range;
        return int(range);
    }
}

// ---------------------------------------------------------------- programs
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const void* const* parameterBlocks, const void* const* preparedData)
{
    // Only slot 1 of the three parallel arrays is read; it carries the whole GLSL program, its
    // parameter block and its prepared value stream.
    GpuProgram* program = programs != nullptr ? programs[1] : nullptr;
    if (program != nullptr && program->GetKind() == kGpuProgramKindGLSL)
    {
        GlslGpuProgramGLES* glsl = static_cast<GlslGpuProgramGLES*>(program);
        if (glsl != m_CurrentProgram)
        {
            // A different program has none of the current per-draw values, so the world matrix has
            // to be sent again at the next draw even if it did not change.
            glsl->MarkRebind();
            m_PerDrawDirty = true;
        }
        m_CurrentProgram = glsl;
        m_CurrentParameters = parameterBlocks != nullptr ? static_cast<const GpuProgramParameters*>(parameterBlocks[1]) : nullptr;
        // Bindings of the previous pass are dropped before ApplyParameters sets up this one's. The
        // final true asks for the constant-buffer bindings as well, unlike the call in
        // SetShaderProperties.
        m_ConstantBuffers.ClearBindings();
        const dynamic_array<uint8_t>* stream = preparedData != nullptr ? static_cast<const dynamic_array<uint8_t>*>(preparedData[1]) : nullptr;
        glsl->ApplyParameters(*this, m_ParameterUploadCounter, stream != nullptr ? stream->data() : nullptr, stream != nullptr ? stream->size() : 0, true);
        // Each upload gets its own stamp, so the counter moves on after every ApplyParameters.
        ++m_ParameterUploadCounter;
    }
    else
    {
        // With no GLSL program the draws still run, but BeforeDrawCall skips the whole parameter
        // and matrix part.
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
    }
    // Caches pointers into the parameter block, null for a matrix the program does not use
    // (negative index). They are valid only as long as that block, so whatever clears
    // m_CurrentParameters must clear them too.
    for (int i = 0; i < kGpuBuiltinMatrixCount; ++i)
        m_Builtins[i] = m_CurrentParameters != nullptr && m_CurrentParameters->GetBuiltin(i).index >= 0 ? &m_CurrentParameters->GetBuiltin(i) : nullptr;
}

void GfxDeviceGLES::SetShaderProperties(const ShaderPropertySheet& sheet)
{
    // The hook turns the sheet into a value stream laid out for the current parameters. Without a
    // hook, a program or parameters there is nothing to write to, and the call does nothing.
    const auto writer = GetGfxDeviceShaderHooks().writeSheetValues;
    if (writer == nullptr || m_CurrentProgram == nullptr || m_CurrentParameters == nullptr)
        return;
    writer(*m_CurrentParameters, sheet, m_SheetValueStream);
    // The pass's constant-buffer bindings stay; only the values the sheet has change.
    m_CurrentProgram->ApplyParameters(*this, m_ParameterUploadCounter, m_SheetValueStream.data(), m_SheetValueStream.size(), false);
    ++m_ParameterUploadCounter;
}

void GfxDeviceGLES::DeleteGpuProgram(GpuProgram* program)
{
    // Zero is never the name of a GL program, so the next draw with a program finds a mismatch and
    // sends all its built-ins.
    m_BuiltinsProgram = 0; // GL may give its name to the next program

    // The current program and the cached matrix pointers are let go before the base class deletes
    // the program, so that no later draw follows a dangling pointer.
    if (program != nullptr && program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        for (const GpuBuiltinMatrixParameter*& builtin : m_Builtins)
            builtin = nullptr;
    }
    GfxThreadableDevice::DeleteGpuProgram(program);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr && program->GetKind() == kGpuProgramKindGLSL)
        static_cast<GlslGpuProgramGLES*>(program)->SetLabel(name);
}

bool GfxDeviceGLES::IsShaderActive(ShaderType stage)
{
    // Stages 0 and 1 are reported active whenever a GLSL program is current; any other stage
    // reports false.
    return m_CurrentProgram != nullptr && (stage == 0 || stage == 1);
}

void GfxDeviceGLES::SetTextures(ShaderType, int count, const void* bindings)
{
    // The stage argument is ignored, because each record names its own texture unit. An ID with no
    // texture clears the unit by binding name 0, so the unit does not keep an earlier texture.
    const GpuTextureBinding* records = static_cast<const GpuTextureBinding*>(bindings);
    for (int i = 0; i < count && records != nullptr; ++i)
    {
        const GpuTextureBinding& binding = records[i];
        const TextureGLES* texture = m_TextureIdMap.GetResource(uint32_t(binding.textureID));
        if (texture != nullptr)
        {
            // Written by a GPU program since the last texture-fetch barrier: the next flush issues one.
            if (texture->lastWriteClock > m_LastBarrier[kBarrierKindTextureFetch])
                m_PendingBarriers |= kBarrierTextureFetch;
            m_State.SetTexture(binding.unit, texture->name, texture->target, 0xFFFFFFFFu);
        }
        else
            m_State.SetTexture(binding.unit, 0, GL_TEXTURE_2D, 0xFFFFFFFFu);
    }
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetWorldMatrix(matrix);
    // The world matrix has no bit among the two change bits BeforeDrawCall tests; this flag is
    // what gets it and its inverse sent.
    m_PerDrawDirty = true;
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}

// ---------------------------------------------------------------- per draw
void GfxDeviceGLES::SendBuiltinMatrix(int builtin, const Matrix4x4f& matrix)
{
    // Sends one matrix by one of two routes: into a constant buffer when the parameter lives in
    // one, otherwise as a plain uniform. A matrix the program does not use returns here.
    const GpuBuiltinMatrixParameter* parameter = m_Builtins[builtin];
    if (parameter == nullptr || m_CurrentProgram == nullptr)
        return;
    if (parameter->constantBufferPosition >= 0)
    {
        // Here the index is a byte offset into the buffer, and 64 is the size of 16 floats. If the
        // buffer is not found, the matrix is skipped without trying the uniform route.
        const uint32_t record = m_ConstantBuffers.Find(parameter->constantBuffer);
        if (record != ConstantBuffersGLES::kNotFound)
            m_ConstantBuffers.SetData(record, uint32_t(parameter->index), matrix.m_Data, 64);
        return;
    }
    // Locations belong to the active variant, so ApplyForInstancing must have chosen it first. GL
    // gives -1 for a uniform that the linked program does not use.
    const GLint location = m_CurrentProgram->GetActiveVariant().builtinLocations[builtin];
    if (location < 0)
        return;
    // A vectorized matrix is declared in the shader as an array of four vec4, which
    // glUniformMatrix4fv cannot set; the same 16 floats go up as four vectors.
    if (parameter->matrixFlag == kGpuValueVectorizedMatrix)
        m_Api.glUniform4fv(location, 4, matrix.m_Data);
    else
        m_Api.glUniformMatrix4fv(location, 1, GL_FALSE, matrix.m_Data);
}

// Must run before every GL draw command, after the caller has set its barrier bits and mask. It
// also opens the stereo pass that the caller closes with EndStereoPass.
void GfxDeviceGLES::BeforeDrawCall()
{
    if (FrameBufferGLES* frameBuffer = GetFrameBuffer())
        frameBuffer->BeginPass(false);
    GetWorldViewMatrix();
    if (m_CurrentProgram != nullptr)
    {
        const GfxBuiltinState& builtin = GetBuiltinState();
        // Built-in values set since the last draw (a projector's matrices for each covered node)
        // come with no value stream: taken here, under their own stamp.
        m_CurrentProgram->StoreBuiltinValues(builtin, m_ParameterUploadCounter);
        ++m_ParameterUploadCounter;
        // May switch the active variant, so it has to come before the GL program name and the
        // uniform locations are read below.
        m_CurrentProgram->ApplyForInstancing(*this, m_ParameterUploadCounter, m_InstancingArraySize);
        // A GL program that has not had the built-ins yet (another program, or another variant of
        // this one) gets all of them: the change bits only tell what changed since the last one.
        uint32_t changed = GetChangeMask();
        const uint32_t glProgram = m_CurrentProgram->GetActiveVariant().glProgram;
        if (glProgram != m_BuiltinsProgram)
        {
            m_BuiltinsProgram = glProgram;
            m_PerDrawDirty = true;
            // Forces both groups: bit 1 covers the view matrix and its inverse, bit 2 the
            // projection and view-projection.
            changed |= 3u;
        }
        if (m_PerDrawDirty)
        {
            SendBuiltinMatrix(kGpuBuiltinObjectToWorld, builtin.worldMatrix);
            // The inverse only for a program that reads it.
            if (m_Builtins[kGpuBuiltinWorldToObject] != nullptr)
            {
                Matrix4x4f inverse;
                Matrix4x4f::Invert_Full(builtin.worldMatrix, inverse);
                SendBuiltinMatrix(kGpuBuiltinWorldToObject, inverse);
            }
        }
        if ((changed & 1u) != 0)
        {
            SendBuiltinMatrix(kGpuBuiltinMatrixV, builtin.matrices[kBuiltinMatrixView]);
            SendBuiltinMatrix(kGpuBuiltinMatrixInvV, builtin.matrices[kBuiltinMatrixInverseView]);
        }
        if ((changed & 2u) != 0)
        {
            SendBuiltinMatrix(kGpuBuiltinProjection, builtin.matrices[kBuiltinMatrixProjection]);
            SendBuiltinMatrix(kGpuBuiltinMatrixVP, builtin.matrices[kBuiltinMatrixViewProjection]);
        }
        // Cleared only when a program took the values. A draw without a program leaves the changes
        // waiting for the next draw that has one.
        ClearChangeMask();
        m_PerDrawDirty = false;
    }
    // The current eye's constants (both eyes' in one block for a stereo pass).
    GetStereoSupport().BeginStereoPass();
    BindRandomWriteTargets();
    // Comes last so that the barrier requests gathered so far, by SetTextures or an indirect draw,
    // go out in one GL call ahead of the draw.
    FlushMemoryBarriers();
}

// ---------------------------------------------------------------- memory barriers
void GfxDeviceGLES::FlushMemoryBarriers()
{
    if (m_PendingBarriers == 0)
        return;
    // Only kinds the mask allows are issued; the others stay pending for a later flush.
    const uint32_t issued = m_PendingBarriers & m_BarrierMask;
    if (issued != 0 && m_Api.glMemoryBarrier != nullptr)
        m_Api.glMemoryBarrier(issued);
    for (int kind = 0; kind < 13; ++kind)
    {
        if ((issued & kBarrierBits[kind]) == 0)
            continue;
        // Example: a flush at clock 7 records 7 for each issued kind and moves the clock to 8. A
        // write stamped 7 then counts as covered, while one stamped 8 is newer and asks for
        // another barrier. This is done even where glMemoryBarrier is unavailable, so the requests
        // do not pile up.
        m_LastBarrier[kind] = m_BarrierClock;
        m_PendingBarriers &= ~kBarrierBits[kind];
    }
    ++m_BarrierClock;
    m_BarrierMask = kBarrierMaskDraw;
}

void GfxDeviceGLES::IssueMemoryBarrierIfWritten(uint64_t writeClock, int kind)
{
    // Issues a single kind at once, without the pending bits or the mask. With the last barrier at
    // 4, a write at 6 gets one and a write at 4 does not. An out-of-range kind is ignored.
    if (kind < 0 || kind >= 13 || m_LastBarrier[kind] >= writeClock)
        return;
    if (m_Api.glMemoryBarrier != nullptr)
        m_Api.glMemoryBarrier(kBarrierBits[kind]);
    m_LastBarrier[kind] = m_BarrierClock;
    ++m_BarrierClock;
    // The barrier just issued also answers any pending request of this kind, so the next flush
    // does not repeat it.
    m_PendingBarriers &= ~kBarrierBits[kind];
}

// ---------------------------------------------------------------- draws
void GfxDeviceGLES::ReportTopologyMismatch(int topology)
{
    // Once per program and topology: the same draw repeats every frame.
    const uint64_t key = (uint64_t(m_CurrentProgram->GetActiveVariant().glProgram) << 8) | uint64_t(uint8_t(topology));
    if (key == m_LastTopologyMismatch)
        return;
    m_LastTopologyMismatch = key;
    TRELM_ERROR("The given primitive topology does not match with the topology expected by the geometry shader");
}

void GfxDeviceGLES::CountDraw(const DrawBuffersRange& range, bool indexed, bool firstRecord)
{
    GfxDeviceStats& stats = GetFrameStatsForUpdate();
    // An instance count of 0 means a plain draw and counts as one instance. For example, 36
    // indices of triangles with 3 instances add 12 * 3 = 36 triangles, while vertices grow by 3
    // times the record's vertex count, not its index count.
    const uint64_t instances = range.instanceCount > 0 ? range.instanceCount : 1;
    const uint64_t primitives = PrimitiveCount(range.topology, indexed ? range.indexCount : range.vertexCount);
    stats.drawCalls += 1;
    stats.triangles += instances * primitives;
    stats.primitives += instances * primitives;
    stats.vertices += instances * range.vertexCount;
    // All records of one DrawBuffers call make one batch, though each is a draw call of its own.
    if (firstRecord)
        stats.batches += 1;
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return;
    // One range covering every record lets a single attribute setup serve them all.
    const int range = AttributeRange(ranges, rangeCount);
    const VertexChannelsInfo& channels = static_cast<VertexDeclarationGLES*>(declaration)->channels;
    // Where GL can add a base vertex in the draw itself, attributes are bound once with base 0.
    // Otherwise DrawBuffersStereo binds them as the records' base vertices require.
    if (GetGraphicsCaps().gles.hasDrawBaseVertex)
        BindVertexAttributes(*this, m_CurrentProgram != nullptr ? m_CurrentProgram->GetVertexInputMask() : 0, channels, streams, streamCount, 0, range);
    BeforeDrawCall();
    // DrawStereo decides how the body runs and tells it whether to draw both eyes through
    // instancing.
    GetStereoSupport().DrawStereo([&](bool stereoInstancing) {
        DrawBuffersStereo(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration, range, stereoInstancing);
    });
    MarkBound(indices);
    for (int i = 0; i < streamCount && streams != nullptr; ++i)
        MarkBound(streams[i].buffer);
    m_ConstantBuffers.MarkAllBound();
    GetStereoSupport().EndStereoPass();
}

void GfxDeviceGLES::DrawBuffersStereo(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
    VertexDeclaration* declaration, int attributeRange, bool stereoInstancing)
{
    if (rangeCount <= 0 || ranges == nullptr || declaration == nullptr)
        return;
    const VertexChannelsInfo& channels = static_cast<VertexDeclarationGLES*>(declaration)->channels;
    const bool baseVertexDraws = GetGraphicsCaps().gles.hasDrawBaseVertex;
    const uint32_t mask = m_CurrentProgram != nullptr ? m_CurrentProgram->GetVertexInputMask() : 0;
    DataBufferGLES* indexData = indices != nullptr ? static_cast<BufferGLES*>(indices)->GetDataBuffer() : nullptr;
    // Needed besides boundBaseVertex, whose starting 0 would otherwise make a first record with
    // base 0 look already bound.
    bool bound = false;
    int boundBaseVertex = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& record = ranges[i];
        // Without base-vertex draws the offset goes into the attribute setup, so a new base needs
        // a new bind. Bases 0, 0, 100 bind twice, for the first and third records.
        if (!baseVertexDraws && (!bound || boundBaseVertex != record.baseVertex))
        {
            BindVertexAttributes(*this, mask, channels, streams, streamCount, record.baseVertex, attributeRange);
            bound = true;
            boundBaseVertex = record.baseVertex;
        }
        if (m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(kStageGeometry) && m_CurrentProgram->GetGeometryInputTopology() != record.topology)
            ReportTopologyMismatch(record.topology);
        GLsizei instances = GLsizei(record.instanceCount);
        // Both eyes come from one draw with twice the instances: a plain draw (0) becomes 2, and 3
        // instances become 6. CountDraw still gets the record's own count.
        if (stereoInstancing)
            instances = instances == 0 ? 2 : instances * 2;
        if (indexData != nullptr)
        {
            m_Api.BindElementArrayBuffer(indexData->GetName());
            // The record already holds its first index as a byte offset. The base vertex is 0 when
            // the attribute setup has applied it.
            m_Api.DrawElements(record.topology, record.firstIndexByte, GLsizei(record.indexCount), baseVertexDraws ? record.baseVertex : 0, instances, indexSize);
        }
        else
            m_Api.DrawArrays(record.topology, GLint(record.firstVertex), GLsizei(record.vertexCount), instances);
        CountDraw(record, indexData != nullptr, i == 0);
    }
}

BufferGLES* GfxDeviceGLES::FindArgumentBuffer(int32_t id) const
{
    // Returns a buffer only if it has a data buffer, so the indirect draws can use its GL name
    // without another check.
    BufferGLES* buffer = FindComputeBuffer(id);
    return buffer != nullptr && buffer->GetDataBuffer() != nullptr ? buffer : nullptr;
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology, int argumentBuffer, uint32_t argumentOffset)
{
    // Missing arguments or declaration end the call before the barrier bits and mask change, so a
    // dropped draw leaves no trace in them.
    BufferGLES* arguments = FindArgumentBuffer(argumentBuffer);
    if (arguments == nullptr || declaration == nullptr)
        return;
    // Arguments a GPU program wrote are read by the draw command itself: the COMMAND barrier.
    if (arguments->GetComputeState()->lastWriteClock > m_LastBarrier[kBarrierKindCommand])
        m_PendingBarriers |= kBarrierCommand;
    // Set before BeforeDrawCall, whose flush applies the mask to the pending bits, the command bit
    // among them.
    m_BarrierMask = kBarrierMaskIndirect;
    const VertexChannelsInfo& channels = static_cast<VertexDeclarationGLES*>(declaration)->channels;
    // The vertex count is in the argument buffer, on the GPU side, so no range is known here and 0
    // is passed.
    BindVertexAttributes(*this, m_CurrentProgram != nullptr ? m_CurrentProgram->GetVertexInputMask() : 0, channels, streams, streamCount, 0, 0);
    BeforeDrawCall();
    if (m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(kStageGeometry) && m_CurrentProgram->GetGeometryInputTopology() != topology)
        ReportTopologyMismatch(topology);
    DataBufferGLES* indexData = indices != nullptr ? static_cast<BufferGLES*>(indices)->GetDataBuffer() : nullptr;
    if (indexData != nullptr)
    {
        m_Api.BindElementArrayBuffer(indexData->GetName());
        // The index size follows from the buffer's stride: 4 bytes for a stride of 4, otherwise 2.
        m_Api.DrawElementsIndirect(topology, arguments->GetDataBuffer()->GetName(), argumentOffset, indices->GetStride() == 4 ? 4 : 2);
    }
    else
        m_Api.DrawArraysIndirect(topology, arguments->GetDataBuffer()->GetName(), argumentOffset);
    MarkBound(indices);
    MarkBound(arguments);
    for (int i = 0; i < streamCount && streams != nullptr; ++i)
        MarkBound(streams[i].buffer);
    m_ConstantBuffers.MarkAllBound();
    GetStereoSupport().EndStereoPass();
}

void GfxDeviceGLES::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    // Binds no vertex attributes; the program has to work out its vertices by other means, such as
    // the vertex ID.
    BeforeDrawCall();
    m_Api.DrawArrays(topology, 0, vertexCount, instanceCount);
    GetStereoSupport().EndStereoPass();
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t argumentOffset)
{
    BufferGLES* arguments = FindArgumentBuffer(argumentBuffer);
    if (arguments == nullptr)
        return;
    if (arguments->GetComputeState()->lastWriteClock > m_LastBarrier[kBarrierKindCommand])
        m_PendingBarriers |= kBarrierCommand;
    // As in DrawBuffersIndirect, the bit and the mask must be in place before the flush inside
    // BeforeDrawCall.
    m_BarrierMask = kBarrierMaskIndirect;
    BeforeDrawCall();
    m_Api.DrawArraysIndirect(topology, arguments->GetDataBuffer()->GetName(), argumentOffset);
    MarkBound(arguments);
    GetStereoSupport().EndStereoPass();
}

void GfxDeviceGLES::DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int firstIndex)
{
    DataBufferGLES* data = indices != nullptr ? static_cast<BufferGLES*>(indices)->GetDataBuffer() : nullptr;
    if (data == nullptr)
        return;
    BeforeDrawCall();
    const int indexSize = indices->GetStride() == 4 ? 4 : 2;
    m_Api.BindElementArrayBuffer(data->GetName());
    // GL wants a byte offset: first index 6 gives 12 with 2-byte indices and 24 with 4-byte ones.
    // Both factors are widened first so the product is not computed in int.
    m_Api.DrawElements(topology, uintptr_t(firstIndex) * uintptr_t(indexSize), indexCount, 0, instanceCount, indexSize);
    GetStereoSupport().EndStereoPass();
}

void GfxDeviceGLES::DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset)
{
    BufferGLES* arguments = FindArgumentBuffer(argumentBuffer);
    DataBufferGLES* indexData = indices != nullptr ? static_cast<BufferGLES*>(indices)->GetDataBuffer() : nullptr;
    // Both buffers are required and checked before any barrier state changes; an indexed indirect
    // draw reads its indices and its arguments from them.
    if (arguments == nullptr || indexData == nullptr)
        return;
    if (arguments->GetComputeState()->lastWriteClock > m_LastBarrier[kBarrierKindCommand])
        m_PendingBarriers |= kBarrierCommand;
    m_BarrierMask = kBarrierMaskIndirect;
    BeforeDrawCall();
    m_Api.BindElementArrayBuffer(indexData->GetName());
    m_Api.DrawElementsIndirect(topology, arguments->GetDataBuffer()->GetName(), argumentOffset, indices->GetStride() == 4 ? 4 : 2);
    MarkBound(indices);
    MarkBound(arguments);
    GetStereoSupport().EndStereoPass();
}
