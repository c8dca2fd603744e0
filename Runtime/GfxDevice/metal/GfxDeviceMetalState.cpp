// The Metal device's state objects as a draw applies them: the blend state goes into the
// pipeline key, depth and stencil into a cached MTLDepthStencilState, the raster state into
// encoder calls; each is re-sent only when it changed since the last draw on the encoder.

#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Engine compare codes 1-7 (never .. greater-equal); 0 and 8 always.
    MTLCompareFunction StencilCompare(uint8_t code)
    {
        // Indexed directly by the engine code, so the order of the entries is the mapping: code 4
        // gives LessEqual.
        static constexpr MTLCompareFunction kFunctions[9] = {MTLCompareFunctionAlways, MTLCompareFunctionNever, MTLCompareFunctionLess,
            MTLCompareFunctionEqual, MTLCompareFunctionLessEqual, MTLCompareFunctionGreater, MTLCompareFunctionNotEqual,
            MTLCompareFunctionGreaterEqual, MTLCompareFunctionAlways};
        // Codes past the table pass every test instead of reading beyond its end.
        return code < 9 ? kFunctions[code] : MTLCompareFunctionAlways;
    }

    // Device depth runs from 1 near to 0 far: the comparisons turn round.
    MTLCompareFunction ReversedDepthCompare(uint8_t code)
    {
        // Less and greater change places, while equal, not-equal, never and always stay. Code 4,
        // less-equal, becomes GreaterEqual: engine depth 0.2 against a stored 0.6 passes, and so
        // does the device's 0.8 against 0.4.
        static constexpr MTLCompareFunction kFunctions[9] = {MTLCompareFunctionAlways, MTLCompareFunctionNever, MTLCompareFunctionGreater,
            MTLCompareFunctionEqual, MTLCompareFunctionGreaterEqual, MTLCompareFunctionLess, MTLCompareFunctionNotEqual,
            MTLCompareFunctionLessEqual, MTLCompareFunctionAlways};
        return code < 9 ? kFunctions[code] : MTLCompareFunctionAlways;
    }

    // The cast relies on engine codes 0 to 7 having the same order as Metal's enumeration, from
    // Keep to DecrementWrap. Anything higher keeps the stencil value.
    MTLStencilOperation StencilOperation(uint8_t code) { return code < 8 ? MTLStencilOperation(code) : MTLStencilOperationKeep; }

    // Returns a reference the caller must adopt, or null when the descriptor cannot be made. The
    // parameters all have one type, so the order pass, fail, depth fail has to be watched at the
    // call: swapped arguments still compile.
    MTLStencilDescriptor* NewStencilFace(uint8_t compare, uint8_t pass, uint8_t fail, uint8_t depthFail, uint8_t readMask, uint8_t writeMask)
    {
        MTLStencilDescriptor* face = MetalNewObject<MTLStencilDescriptor>(kMetalStencilDescriptor);
        if (face == nullptr)
            return nullptr;
        face->setStencilCompareFunction(StencilCompare(compare));
        face->setStencilFailureOperation(StencilOperation(fail));
        face->setDepthFailureOperation(StencilOperation(depthFail));
        face->setDepthStencilPassOperation(StencilOperation(pass));
        face->setReadMask(readMask);
        face->setWriteMask(writeMask);
        return face;
    }

    // Passed to the cache as its release function. Null is allowed for because the maker in
    // GetDepthStencilState can return it.
    void ReleaseDepthStencil(MTLDepthStencilState*& state)
    {
        if (state != nullptr)
            state->release();
    }
}

// ---------------------------------------------------------------- setters

// Whatever was set behind the device's back (a plug-in's own drawing) is sent again.
void GfxDeviceMetalBase::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    MetalCommandState& c = m_Command;
    // The depth-stencil state goes again with the stencil reference last set; buffers and
    // textures are bound again.
    c.m_RasterDirty = c.m_DepthStencilDirty = true;
    // With no current pipeline the comparison in SetupDrawState fails, so the next draw sends its
    // pipeline even if it is the same one.
    c.m_CurrentPipeline.reset();
    // The next BeforeDrawCall hands this to ApplyRenderBindings and then lowers it.
    c.m_RenderBindingsFresh = true;
    m_BufferBindings.ResetForEncoder();
}

// No dirty flag is needed: SetupDrawState reads the pointer into the pipeline key for every draw.
// Only the pointer is kept, so the state must outlive its use here.
void GfxDeviceMetalBase::SetBlendState(const DeviceBlendState* state)
{
    m_Command.m_BlendState = state;
}

// States are compared by address, not by content, so a state changed in place under the same
// pointer would not be sent again.
void GfxDeviceMetalBase::SetRasterState(const DeviceRasterState* state)
{
    if (m_Command.m_RasterState == state)
        return;
    m_Command.m_RasterState = state;
    m_Command.m_RasterDirty = true;
}

// Compared by address, as the raster state is.
void GfxDeviceMetalBase::SetDepthState(const DeviceDepthState* state)
{
    if (m_Command.m_DepthState == state)
        return;
    m_Command.m_DepthState = state;
    m_Command.m_DepthStencilDirty = true;
}

// The reference value is not part of the cache key. A change of it alone raises the flag and is
// sent to the encoder, but makes no new Metal state object.
void GfxDeviceMetalBase::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (m_Command.m_StencilState == state && m_Command.m_StencilRef == stencilRef)
        return;
    m_Command.m_StencilState = state;
    m_Command.m_StencilRef = stencilRef;
    m_Command.m_DepthStencilDirty = true;
}

// Overrides the cull mode of whatever raster state is set. CullMode::Unknown ends the override.
void GfxDeviceMetalBase::SetForceCullMode(CullMode mode)
{
    if (m_Command.m_ForcedCullMode == mode)
        return;
    m_Command.m_ForcedCullMode = mode;
    MarkDeviceStateDirty();
    m_Command.m_RasterDirty = true;
}

void GfxDeviceMetalBase::SetInvertProjectionMatrix(bool invert)
{
    // The early return matters for more than speed: the stereo projections are flipped on each
    // call that gets past it, so a repeated value must not reach them.
    if (GetBuiltinState().invertProjection == invert)
        return;
    GfxThreadableDevice::SetInvertProjectionMatrix(invert);
    GetStereoSupport().FlipStereoProjections();
    // The winding is derived from this flag and the depth-stencil key contains it, so both have to
    // be worked out again.
    m_Command.m_RasterDirty = m_Command.m_DepthStencilDirty = true;
}

// The global bias is added to the raster state's own when that is sent, so the raster state goes
// again even though its pointer is the same.
void GfxDeviceMetalBase::SetGlobalDepthBias(float factor, float units)
{
    GfxThreadableDevice::SetGlobalDepthBias(factor, units);
    m_Command.m_RasterDirty = true;
}

void GfxDeviceMetalBase::SetViewMatrix(const Matrix4x4f& matrix)
{
    // The stereo call is given no matrix, so the base class has to take the new one first. The two
    // setters below keep the same order.
    GfxThreadableDevice::SetViewMatrix(matrix);
    GetStereoSupport().SetNonStereoViewMatrices();
}

void GfxDeviceMetalBase::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetProjectionMatrix(matrix);
    GetStereoSupport().SetNonStereoProjection();
}

void GfxDeviceMetalBase::UpdateViewProjectionMatrix()
{
    GfxThreadableDevice::UpdateViewProjectionMatrix();
    GetStereoSupport().SetNonStereoViewProjection();
}

// ---------------------------------------------------------------- per-draw application

GfxDeviceMetal::DepthStencilCache::DepthStencilCache() : GfxDoubleCache(kMemGfxDevice, nullptr) {}

// The cache owns one reference to each state it made and gives them all up here.
GfxDeviceMetal::DepthStencilCache::~DepthStencilCache()
{
    ClearImmediately(&ReleaseDepthStencil);
}

// Returns a state the cache owns, so callers must not release it. The maker runs only when the key
// has no entry yet.
MTLDepthStencilState* GfxDeviceMetal::GetDepthStencilState(const DepthStencilKey& key)
{
    return m_DepthStencilStates.Get(key, [](const DepthStencilKey& made) -> MTLDepthStencilState* {
        MTLRef<MTLDepthStencilDescriptor> descriptor = MTLRef<MTLDepthStencilDescriptor>::Adopt(
            MetalNewObject<MTLDepthStencilDescriptor>(kMetalDepthStencilDescriptor));
        if (!descriptor)
            return nullptr;
        // Without a stencil state or a stencil attachment the faces are left unset, which in Metal
        // means that the test always passes and nothing is written.
        if (made.stencil != nullptr && made.hasStencil != 0)
        {
            // A compare code of 0 leaves that face unset as well. Each face made below is held by
            // a temporary that releases it once the descriptor has taken it.
            const GfxStencilState& s = *MetalStencilDesc(made.stencil);
            if (s.frontCompare != 0)
                descriptor->setFrontFaceStencil(MTLRef<MTLStencilDescriptor>::Adopt(
                    NewStencilFace(s.frontCompare, s.frontPass, s.frontFail, s.frontDepthFail, s.readMask, s.writeMask)).get());
            if (s.backCompare != 0)
                descriptor->setBackFaceStencil(MTLRef<MTLStencilDescriptor>::Adopt(
                    NewStencilFace(s.backCompare, s.backPass, s.backFail, s.backDepthFail, s.readMask, s.writeMask)).get());
        }
        const GfxDepthState* depth = made.depth != nullptr ? MetalDepthDesc(made.depth) : nullptr;
        // No depth state means that every fragment passes.
        descriptor->setDepthCompareFunction(ReversedDepthCompare(depth != nullptr ? depth->depthFunc : uint8_t(kCompareAlways)));
        // Depth is written only when there is an attachment, a depth state, and that state asks
        // for it.
        descriptor->setDepthWriteEnabled(made.hasDepth != 0 && depth != nullptr && depth->depthWrite);
        descriptor->setLabel("DepthState");
        return GetMetalGlobals().device->newDepthStencilStateWithDescriptor(descriptor.get());
    });
}

void GfxDeviceMetal::WriteBuiltinMatrices()
{
    const GfxBuiltinState& builtin = GetBuiltinState();
    const MetalCommandState& c = GetCommandState();
    // The inverse only for a program that reads it: a full inverse every draw otherwise.
    Matrix4x4f worldToObject;
    // A stage mask of 0 means that no stage of the bound program has this parameter.
    const bool inverseRead = c.m_BuiltinParamSlots[kGpuBuiltinWorldToObject].stageMask != 0;
    // A world matrix that cannot be inverted, such as one with a zero scale, gives a zero matrix
    // and not an uninitialized one.
    if (inverseRead && !Matrix4x4f::Invert_Full(builtin.worldMatrix, worldToObject))
        std::memset(worldToObject.m_Data, 0, sizeof(worldToObject.m_Data));
    // A newly bound program's buffers get every matrix, not only those that changed since the
    // last draw of another program.
    const uint32_t changed = GetChangeMask() | (m_BuiltinsUnwritten ? 3u : 0u);
    // Lowered only after it has gone into the mask above, where it turns on both bits: a mask of 0
    // becomes 3.
    m_BuiltinsUnwritten = false;
    // The order must match the rows of m_BuiltinParamSlots, and a null entry is skipped. With only
    // bit 2 set, the world, projection and view-projection matrices are written and the two view
    // matrices are not. The world matrix is written for each draw.
    const Matrix4x4f* matrices[kGpuBuiltinMatrixCount] = {
        &builtin.worldMatrix, inverseRead ? &worldToObject : nullptr,
        (changed & 1u) != 0 ? &builtin.matrices[kBuiltinMatrixView] : nullptr,
        (changed & 1u) != 0 ? &builtin.matrices[kBuiltinMatrixInverseView] : nullptr,
        (changed & 2u) != 0 ? &builtin.matrices[kBuiltinMatrixProjection] : nullptr,
        changed != 0 ? &builtin.matrices[kBuiltinMatrixViewProjection] : nullptr};
    MetalBufferBindings& buffers = GetBufferBindings();
    for (int row = 0; row < kGpuBuiltinMatrixCount; ++row)
    {
        const MetalCommandState::BuiltinParamSlot& slot = c.m_BuiltinParamSlots[row];
        // Stages count from 1 but their mask bits from 0, so stage 2 is tested with bit value 2.
        for (int stage = 1; matrices[row] != nullptr && stage < 6; ++stage)
        {
            const GpuBuiltinMatrixParameter* entry = static_cast<const GpuBuiltinMatrixParameter*>(slot.parameter[stage]);
            // The parameter's index is the byte offset in the registered buffer, and 64 bytes are
            // the 16 floats of a matrix. A negative registration index means that there is no
            // buffer to write to.
            if ((slot.stageMask & (1u << (stage - 1))) != 0 && entry != nullptr && slot.registrationIndex[stage] >= 0)
                buffers.WriteConstantBuffer(slot.registrationIndex[stage], uint32_t(entry->index), matrices[row]->m_Data, 64);
        }
    }
    // Comes last, because the mask is what decided which matrices to write.
    ClearChangeMask();
}

void GfxDeviceMetal::BindComputeBufferToStage(int32_t id, int slot, int stage, bool writes)
{
    BufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr)
        return;
    // Only stages 1 and 2 are bound here. For other stages the call still records the write below.
    if ((stage == 1 || stage == 2) && buffer->GetAllocation().buffer)
    {
        // Marks the allocation as used in this frame, since the draw about to be encoded refers to
        // it.
        buffer->GetAllocationForUpdate().frame = GetMetalCurrentFrame();
        GetBufferBindings().SetStageBuffer(stage, slot, buffer->GetAllocation().buffer.get(), uint32_t(buffer->GetAllocation().offset), false);
    }
    if (writes)
    {
        // The command buffer is recorded as the writer of the data and, where there is one, of the
        // counter too, so that the write can be traced to the buffer that makes it.
        MTLCommandBuffer* writer = GetCommandBuffer(false);
        buffer->RecordGPUWriter(writer, false);
        if (buffer->HasCounter())
            buffer->RecordGPUWriter(writer, true);
    }
}

void GfxDeviceMetal::BeforeDrawCall()
{
    GetWorldViewMatrix();
    // Comes before the binding steps: the encoder is read further down, and it may not exist until
    // this call.
    EnsureRenderEncoder();
    WriteBuiltinMatrices();
    WriteBuiltinValues();
    // The current eye's stereo constants (the non-stereo block outside stereo).
    GetStereoSupport().BeginStereoPass();
    MetalCommandState& c = GetCommandState();
    // The highest slot is included, so a negative value means no slots at all. A slot with both
    // IDs set uses the texture. Buffers are bound to the fragment stage and recorded as written by
    // the GPU.
    for (int slot = 0; slot <= c.m_MaxRandomWriteSlot && slot < kMetalRandomWriteSlots; ++slot)
    {
        if (c.m_RandomWriteTextures[slot] != 0)
            m_TextureBindings.SetTexture(MetalTextureBindings::kStageFragment, slot, -1, -1, TextureID(c.m_RandomWriteTextures[slot]));
        else if (c.m_RandomWriteBuffers[slot] != 0)
            BindComputeBufferToStage(c.m_RandomWriteBuffers[slot], slot, 2, true);
    }
    MetalBufferBindings& buffers = GetBufferBindings();
    // Must follow the matrix, value and stereo writes above, so that the buffers bound hold this
    // draw's constants. The flush then sends the bindings of both stages.
    buffers.BindWrittenConstantBuffers();
    buffers.FlushStageBuffers(false, 1, 2);
    if (MTLRenderCommandEncoder* encoder = c.m_RenderEncoder.get())
    {
        // A fresh encoder has nothing bound, so the flag asks for the bindings in full. It is
        // lowered afterwards so that later draws need not repeat them.
        m_TextureBindings.ApplyRenderBindings(*encoder, c.m_RenderBindingsFresh);
        c.m_RenderBindingsFresh = false;
    }
}

void GfxDeviceMetal::UpdateConstantBuffer(ConstantBufferID id, const void* data, size_t size)
{
    MetalBufferBindings& buffers = GetBufferBindings();
    // Registrations are keyed by size (high half) and name id.
    const int index = data != nullptr && size <= UINT32_MAX ? buffers.FindConstantBuffer(uint64_t(size) << 32 | id) : -1;
    // The size is part of the lookup, so an update of another size than the registered one is
    // dropped: 64 bytes for id 5 look for key 0x4000000005. Null data and sizes beyond 32 bits are
    // dropped too.
    if (index >= 0)
        buffers.WriteConstantBuffer(index, 0, data, uint32_t(size));
}

void GfxDeviceMetal::ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int)
{
    // The old key finds the registration, and the upper half of the new key is its new size. If
    // either array is null nothing is done.
    for (int i = 0; i < count && oldKeys != nullptr && newKeys != nullptr; ++i)
        GetBufferBindings().SetConstantBufferSize(oldKeys[i], uint32_t(newKeys[i] >> 32));
}

// Finds the pipeline for the current programs, targets and vertex layout, then sends the encoder
// what has changed. Returns false when there is no pipeline or no encoder, and the caller must
// then not draw. The key is filled in either way.
bool GfxDeviceMetal::SetupDrawState(const VertexDeclaration* declaration, const uint32_t* strides, int streamCount, bool prepare, metal::PipeKey& key)
{
    MetalCommandState& c = GetCommandState();
    const RenderSurfaceMetal* depthSurface = static_cast<const RenderSurfaceMetal*>(c.m_Targets.depth);
    // 0 stands for no depth texture.
    const uint32_t depthFormat = depthSurface != nullptr && depthSurface->texture != nullptr ? uint32_t(depthSurface->texture->pixelFormat()) : 0;
    // Depth counts as absent when the surface has flag 0x40, even if it has a texture. Stencil
    // follows from depth, so it is then absent as well.
    const bool hasDepth = depthSurface != nullptr && (depthSurface->flags & 0x40) == 0 && depthFormat != 0;
    const bool hasStencil = hasDepth && MetalPixelFormatCarriesStencil(depthFormat);

    key = metal::PipeKey();
    // The cast gives null for an empty slot or a program of another class. A null vertex program
    // ends the call below without a pipeline.
    key.vertexProgram = dynamic_cast<GpuProgramMetal*>(c.m_Programs[1]);
    key.fragmentProgram = dynamic_cast<GpuProgramMetal*>(c.m_Programs[2]);
    key.declaration = static_cast<const VertexDeclarationMetal*>(declaration);
    key.blend = static_cast<const DeviceBlendState*>(c.m_BlendState);
    key.outputRemap = c.m_SubpassRemap;
    key.targetFormatIndex = c.m_TargetFormatIndex;
    key.firstVertexBuffer = c.m_FirstVertexBuffer;
    key.flags = key.vertexProgram != nullptr && key.vertexProgram->GetPatchType() != 0 ? metal::kPipeTessellated : 0;
    // Streams that are not in use get one fixed marker, so equal layouts always give equal keys.
    for (int stream = 0; stream < 4; ++stream)
        key.strides[stream] = stream < streamCount && strides != nullptr ? uint8_t(strides[stream] & 0xFF) : metal::kPipeNoStream;

    const MetalTargetFormatKey* formats = GetTargetFormat(c.m_TargetFormatIndex);
    // A failure here returns before any flag is lowered, so the pending state is still sent by the
    // next draw that succeeds.
    MTLRenderPipelineState* pipeline = key.vertexProgram != nullptr && formats != nullptr ? key.vertexProgram->GetRenderPipeline(key, *formats) : nullptr;
    if (pipeline == nullptr)
        return false;
    // Done only once a pipeline is certain, so a draw that cannot happen opens no encoder. It must
    // also come before the encoder is read, because it may open one.
    if (prepare)
        BeforeDrawCall();
    MTLRenderCommandEncoder* encoder = c.m_RenderEncoder.get();
    if (encoder == nullptr)
        return false;
    if (c.m_CurrentPipeline.get() != pipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        c.m_CurrentPipeline = pipeline;
    }
    if (c.m_DepthStencilDirty)
    {
        c.m_DepthStencilDirty = false;
        DepthStencilKey depthKey;
        depthKey.depth = static_cast<const DeviceDepthState*>(c.m_DepthState);
        depthKey.stencil = static_cast<const DeviceStencilState*>(c.m_StencilState);
        depthKey.invertProjection = GetBuiltinState().invertProjection ? 1 : 0;
        depthKey.hasDepth = hasDepth ? 1 : 0;
        depthKey.hasStencil = hasStencil ? 1 : 0;
        // The state object is sent only with a depth attachment, the stencil reference in either
        // case.
        if (hasDepth)
            encoder->setDepthStencilState(GetDepthStencilState(depthKey));
        encoder->setStencilReferenceValue(uint32_t(c.m_StencilRef));
    }
    // With no raster state set the flag stays up, so the first one to arrive is sent.
    if (c.m_RasterState != nullptr && c.m_RasterDirty)
    {
        c.m_RasterDirty = false;
        const GfxRasterState& raster = *MetalRasterDesc(static_cast<const DeviceRasterState*>(c.m_RasterState));
        const CullMode cull = c.m_ForcedCullMode != CullMode::Unknown ? c.m_ForcedCullMode : raster.cullMode;
        encoder->setCullMode(cull == CullMode::Front ? MTLCullModeFront : cull == CullMode::Back ? MTLCullModeBack : MTLCullModeNone);
        const GfxBuiltinState& builtin = GetBuiltinState();
        // Each of the three flags reverses the winding once, so two of them cancel out. An
        // inverted projection alone gives counter-clockwise; together with inverted culling it is
        // clockwise again.
        const bool flipped = (c.m_InvertCulling != builtin.invertProjection) != builtin.userBackface;
        encoder->setFrontFacingWinding(flipped ? MTLWindingCounterClockwise : MTLWindingClockwise);
        // Negated because device depth runs the other way: global units of 1 and a state bias of 2
        // give -3. The last argument, 0, sets no clamp.
        encoder->setDepthBias(-(builtin.depthBiasUnits + float(raster.depthBias)), -(raster.slopeDepthBias + builtin.depthBiasFactor), 0.0f);
        const auto osVersion = GetGfxDeviceMetalPlatformHooks().osVersion;
        // Without a version hook, or below 110000, the clip mode is not sent and the encoder keeps
        // Metal's default, which is to clip.
        if (osVersion != nullptr && osVersion() >= 110000)
            encoder->setDepthClipMode(raster.depthClip ? MTLDepthClipModeClip : MTLDepthClipModeClamp);
        // Sent only together with the rest of the raster state, so a change of the wireframe flag
        // takes effect once m_RasterDirty is raised.
        encoder->setTriangleFillMode(c.m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    return true;
}
