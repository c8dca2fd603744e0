// The client's state operations: state objects, render flags, matrices, viewport and scissor.
// The client keeps its own copy of everything a getter answers, whether it serialises or not.
// The worker's reads are in GfxDeviceWorkerCommands.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <iterator>

using namespace GfxCommandStream;

// Resets only the client's copy. The calls name the base class because this class's
// RestoreBuiltinState also writes to the real device.
void GfxDeviceClient::ResetOwnState()
{
    GfxDevice::InvalidateState();
    GfxBuiltinState state;
    // Read back after the base reset, so that every value not set below is returned as the base
    // left it.
    GfxDevice::SaveBuiltinState(state);
    state.worldMatrix = Matrix4x4f::identity;
    state.matrices[kBuiltinMatrixView] = Matrix4x4f::identity;
    state.matrices[kBuiltinMatrixProjection] = Matrix4x4f::identity;
    state.matrices[kBuiltinMatrixViewProjection] = Matrix4x4f::identity;
    state.userProjection = Matrix4x4f::identity;
    state.worldViewMatrix = Matrix4x4f::identity;
    // The values must be sent again, but the world-view matrix needs no recomputation: the product
    // of two identities is the identity already stored.
    state.builtinDirty = true;
    state.worldViewDirty = false;
    GfxDevice::RestoreBuiltinState(state);
}

void GfxDeviceClient::InvalidateState()
{
    // Done in both modes, since the getters answer from the client's copy and not from the device
    // behind.
    ResetOwnState();
    if (!m_Serialize)
        return m_RealDevice->InvalidateState();
    // No Submit here: the command becomes visible to the worker with a later one. The same holds
    // for the other short commands in this file.
    WriteCommand(kGfxCmd_InvalidateState);
}

void GfxDeviceClient::SetMaxFramesInFlight(int count)
{
    GfxDevice::SetMaxFramesInFlight(count);
    if (!m_Serialize)
        return m_RealDevice->SetMaxFramesInFlight(count);
    WriteCommand(kGfxCmd_SetMaxFramesInFlight);
    WriteValue<int32_t>(Stream(), count);
}

void GfxDeviceClient::Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    // Cleared while the frame is timed: the statistics tell such targets apart. Flags bit 0
    // colour, bits 1 and 2 depth and stencil.
    if (IsStatsTiming())
    {
        if ((flags & 1u) != 0)
            for (RenderSurfaceBase* surface : m_BoundColor)
                MarkSurfaceUsage(surface, kSurfaceUsageCleared);
        // 6 is bits 1 and 2 together, which share one surface. Flags 1 marks colour alone, flags 4
        // the depth surface alone, flags 7 both kinds.
        if ((flags & 6u) != 0)
            MarkSurfaceUsage(m_BoundDepth, kSurfaceUsageCleared);
    }
    if (!m_Serialize)
        return m_RealDevice->Clear(flags, color, depth, stencil);
    WriteCommand(kGfxCmd_Clear);
    // The block is filled in place in the stream, so the id, this layout and the worker's read
    // must stay in step.
    GfxClearCommand& block = *ReserveValue<GfxClearCommand>(Stream());
    block = GfxClearCommand{flags, {color.r, color.g, color.b, color.a}, depth, stencil};
    // Must come after the block is filled: submitting publishes it to the worker.
    Stream().Submit();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    // Compares with the client's copy and so has to come before the base call, which overwrites
    // that copy. An unchanged value costs no command.
    if (GetBuiltinState().invertProjection == invert)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    if (!m_Serialize)
        return m_RealDevice->SetInvertProjectionMatrix(invert);
    WriteCommand(kGfxCmd_SetInvertProjectionMatrix);
    WriteValue<int32_t>(Stream(), invert);
}

void GfxDeviceClient::SetPluginFlag()
{
    if (!m_Serialize)
        return m_RealDevice->SetPluginFlag();
    WriteCommand(kGfxCmd_SetPluginFlag);
}

// Asked from the main thread even while the render thread runs: the back ends answer constants.
int GfxDeviceClient::GetRenderJobCount() { return m_RealDevice->GetRenderJobCount(); }
int GfxDeviceClient::GetMinRenderJobSize() { return m_RealDevice->GetMinRenderJobSize(); }

// ---------------------------------------------------------------- state objects
template<class Record, class Descriptor, class DeviceState>
const DeviceState* GfxDeviceClient::CreateState(StateCache<Record, Descriptor>& cache, const Descriptor& desc, uint32_t command,
                                                const DeviceState* (GfxDevice::*create)(const Descriptor&))
{
    // The descriptor's bytes are the key, so an equal descriptor gets the same record and no
    // second creation. The record's address is given to callers and to the stream, so the cache
    // must keep its entries in place as it grows.
    auto [entry, inserted] = cache.try_emplace(DescriptorKey<sizeof(Descriptor)>(&desc));
    Record& record = entry->second;
    if (!inserted)
        return reinterpret_cast<const DeviceState*>(&record);
    // The record keeps its own copy, because the worker may get to the command after the caller's
    // descriptor is gone.
    memcpy(&record.sourceState, &desc, sizeof(Descriptor));
    if (!m_Serialize)
    {
        // Creates from the stored copy through a member pointer, which still dispatches to the
        // back end's override.
        record.deviceState = (m_RealDevice->*create)(record.sourceState);
    }
    else
    {
        WriteCommand(command);
        // Only the record's address travels. Its deviceState is not filled on this thread, so the
        // caller may get the record before the real state exists.
        WriteValue<Record*>(Stream(), &record);
        Stream().Submit();
    }
    // Callers hold the record and hand it back to the matching Set...State.
    return reinterpret_cast<const DeviceState*>(&record);
}

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& desc)
{
    // Each kind of state has its own cache and command id; the member pointer must create the same
    // kind as the command.
    return CreateState(m_BlendStateCache, desc, kGfxCmd_CreateBlendState, &GfxDevice::CreateBlendState);
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& desc)
{
    return CreateState(m_DepthStateCache, desc, kGfxCmd_CreateDepthState, &GfxDevice::CreateDepthState);
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& desc)
{
    return CreateState(m_StencilStateCache, desc, kGfxCmd_CreateStencilState, &GfxDevice::CreateStencilState);
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& desc)
{
    return CreateState(m_RasterStateCache, desc, kGfxCmd_CreateRasterState, &GfxDevice::CreateRasterState);
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    // The handle is the client's record from CreateBlendState, not a state of the real device.
    // Passing one made directly by the back end would be misread here.
    const ClientDeviceBlendState* record = reinterpret_cast<const ClientDeviceBlendState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetBlendState(record != nullptr ? record->deviceState : nullptr);
    WriteCommand(kGfxCmd_SetBlendState);
    // Writes the record and not its deviceState, which the worker may not have filled yet. The
    // creation command precedes this one in the stream, so it is filled by the time the worker
    // reads it.
    WriteValue(Stream(), record);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientDeviceRasterState* record = reinterpret_cast<const ClientDeviceRasterState*>(state);
    // The record is unwrapped here because the real device knows only its own states; a null
    // handle is passed on as null.
    if (!m_Serialize)
        return m_RealDevice->SetRasterState(record != nullptr ? record->deviceState : nullptr);
    WriteCommand(kGfxCmd_SetRasterState);
    WriteValue(Stream(), record);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDeviceDepthState* record = reinterpret_cast<const ClientDeviceDepthState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetDepthState(record != nullptr ? record->deviceState : nullptr);
    // In the stream the worker must unwrap the record, as the direct path above does here.
    WriteCommand(kGfxCmd_SetDepthState);
    WriteValue(Stream(), record);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientDeviceStencilState* record = reinterpret_cast<const ClientDeviceStencilState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetStencilState(record != nullptr ? record->deviceState : nullptr, stencilRef);
    WriteCommand(kGfxCmd_SetStencilState);
    WriteValue(Stream(), record);
    // The reference value is not part of the cached state, so one record serves many values. It
    // follows the record, and the worker has to read them in that order.
    WriteValue<int32_t>(Stream(), stencilRef);
}

// ---------------------------------------------------------------- flags
void GfxDeviceClient::SetRecordedDeviceValue(int value)
{
    GfxDevice::SetRecordedDeviceValue(value);
    // Kept in the base and in the current recording context only; neither a command nor a call
    // reaches the real device.
    m_CurrentContext->deviceValue = value;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    // Stored before the branch, so the getter is right in both modes without asking the worker.
    m_SRGBWrite = enable;
    if (!m_Serialize)
        return m_RealDevice->SetSRGBWrite(enable);
    WriteCommand(kGfxCmd_SetSRGBWrite);
    WriteValue<int32_t>(Stream(), enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    StoreUserBackface(enable);
    // Marks the client's device state as changed in both modes, before the value goes on.
    MarkDeviceStateDirty();
    if (!m_Serialize)
        return m_RealDevice->SetUserBackfaceMode(enable);
    WriteCommand(kGfxCmd_SetUserBackfaceMode);
    WriteValue<int32_t>(Stream(), enable);
}

void GfxDeviceClient::SetForceCullMode(CullMode mode)
{
    // The mode itself is not stored by this method; only the dirty mark stays on the client's
    // side.
    MarkDeviceStateDirty();
    if (!m_Serialize)
        return m_RealDevice->SetForceCullMode(mode);
    WriteCommand(kGfxCmd_SetForceCullMode);
    WriteValue<int32_t>(Stream(), int32_t(mode));
}

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    if (!m_Serialize)
        return m_RealDevice->SetWireframe(wireframe);
    WriteCommand(kGfxCmd_SetWireframe);
    WriteValue<int32_t>(Stream(), wireframe);
}

// ---------------------------------------------------------------- transforms
void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The base call updates the client's copy first. The matrix is then written whole into the
    // stream, so the caller may change its own at once.
    GfxDevice::SetWorldMatrix(matrix);
    if (!m_Serialize)
        return m_RealDevice->SetWorldMatrix(matrix);
    WriteCommand(kGfxCmd_SetWorldMatrix);
    WriteValue(Stream(), matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    if (!m_Serialize)
        return m_RealDevice->SetViewMatrix(matrix);
    WriteCommand(kGfxCmd_SetViewMatrix);
    WriteValue(Stream(), matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (!m_Serialize)
        return m_RealDevice->SetProjectionMatrix(matrix);
    WriteCommand(kGfxCmd_SetProjectionMatrix);
    WriteValue(Stream(), matrix);
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    // Both sides compute the product from their own view and projection, so the id alone is
    // enough. It relies on the earlier matrix commands standing before it in the stream.
    GfxDevice::UpdateViewProjectionMatrix();
    if (!m_Serialize)
        return m_RealDevice->UpdateViewProjectionMatrix();
    WriteCommand(kGfxCmd_UpdateViewProjectionMatrix);
}

void GfxDeviceClient::UpdateStereoMatrices(int eye)
{
    // As with the view-projection update, each side works on its own matrices and only the eye
    // travels.
    GfxDevice::UpdateStereoMatrices(eye);
    if (!m_Serialize)
        return m_RealDevice->UpdateStereoMatrices(eye);
    WriteCommand(kGfxCmd_UpdateStereoMatrices);
    WriteValue<int32_t>(Stream(), eye);
}

void GfxDeviceClient::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    GfxDevice::SetStereoMatrix(eye, kind, matrix);
    // The return inside leaves the lambda and not the method, so a second eye is still forwarded
    // when nothing is serialised.
    auto forward = [&](int target) {
        if (!m_Serialize)
            return m_RealDevice->SetStereoMatrix(target, kind, matrix);
        WriteCommand(kGfxCmd_SetStereoMatrix);
        WriteValue<int32_t>(Stream(), target);
        WriteValue<int32_t>(Stream(), kind);
        WriteValue(Stream(), matrix);
    };
    // With the both-eyes view on, a call for kBothEyes forwards twice, first with kBothEyes and
    // then with 1. For a single eye this is the only one.
    forward(eye);
    // The real device's record does not carry the both-eyes flag: it gets eye 1's copy too.
    if (eye == StereoSupport::kBothEyes && GetStereoSupport().GetBothEyesView())
        forward(1);
}

void GfxDeviceClient::SetStereoEyeVector(int eye, const Vector4f& value)
{
    // The base would tell a single-pass stereo implementation; the client has none.
    if (!m_Serialize)
        return m_RealDevice->SetStereoEyeVector(eye, value);
    WriteCommand(kGfxCmd_SetStereoEyeVector);
    WriteValue<int32_t>(Stream(), eye);
    WriteValue(Stream(), value);
}

void GfxDeviceClient::SetStereoEyeVectors(const Vector4f* values, int kind)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoEyeVectors(values, kind);
    WriteCommand(kGfxCmd_SetStereoEyeVectors);
    GfxStereoEyeVectorsCommand& block = *ReserveValue<GfxStereoEyeVectorsCommand>(Stream());
    // Exactly two vectors are read, so values must point to at least two. They are copied, and the
    // array need not outlive the call.
    block.values[0] = values[0];
    block.values[1] = values[1];
    block.kind = kind;
}

void GfxDeviceClient::SetStereoTarget(int a, int b, int c, int d)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoTarget(a, b, c, d);
    WriteCommand(kGfxCmd_SetStereoTarget);
    // The fourth value is widened to 64 bits to fit the command's layout.
    WriteValue(Stream(), GfxStereoTargetCommand{a, b, c, int64_t(d)});
}

void GfxDeviceClient::SetSinglePassStereo(int mode)
{
    // Tested against the client's copy before the base call changes it; a repeated mode sends
    // nothing.
    if (GetBuiltinState().singlePassStereo == mode)
        return;
    GfxDevice::SetSinglePassStereo(mode);
    if (!m_Serialize)
        return m_RealDevice->SetSinglePassStereo(mode);
    WriteCommand(kGfxCmd_SetSinglePassStereo);
    WriteValue<int32_t>(Stream(), mode);
}

void GfxDeviceClient::PushStereoMatrices()
{
    if (!m_Serialize)
        return m_RealDevice->PushStereoMatrices();
    // The push happens on the device behind only. The client's own matrices are neither saved here
    // nor brought back by the matching pop.
    WriteCommand(kGfxCmd_PushStereoMatrices);
}

void GfxDeviceClient::PopStereoMatrices()
{
    if (!m_Serialize)
        return m_RealDevice->PopStereoMatrices();
    WriteCommand(kGfxCmd_PopStereoMatrices);
}

void GfxDeviceClient::SetInvertCulling(bool invert)
{
    if (!m_Serialize)
        return m_RealDevice->SetInvertCulling(invert);
    WriteCommand(kGfxCmd_SetInvertCulling);
    // One byte of a 4-byte item: the other three are never written.
    *static_cast<uint8_t*>(ReserveBlock(Stream(), 1, false)) = invert ? 1 : 0;
}

// ---------------------------------------------------------------- viewport
void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    // The client's copy follows the call at once, while the worker may still be drawing with the
    // previous viewport.
    m_Viewport = rect;
    if (!m_Serialize)
        return m_RealDevice->SetViewport(rect);
    WriteCommand(kGfxCmd_SetViewport);
    WriteValue(Stream(), rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    // Setting a rectangle also turns the scissor on; there is no separate call for it here.
    m_ScissorEnabled = 1;
    if (!m_Serialize)
        return m_RealDevice->SetScissorRect(rect);
    WriteCommand(kGfxCmd_SetScissorRect);
    WriteValue(Stream(), m_ScissorRect);
}

void GfxDeviceClient::DisableScissor()
{
    // Only the flag changes: the last rectangle stays in m_ScissorRect.
    m_ScissorEnabled = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableScissor();
    WriteCommand(kGfxCmd_DisableScissor);
}

// ---------------------------------------------------------------- built-in state
void GfxDeviceClient::CopyBuiltinStateFrom(GfxDevice& other)
{
    // More than a shortcut: the lines below drop the bound surfaces, so copying a device onto
    // itself would lose its own targets.
    if (&other == this)
        return;
    GfxDevice::CopyBuiltinStateFrom(other);
    m_SRGBWrite = other.GetSRGBWrite();
    // The targets are not taken over from the other device, so the client starts with none bound
    // and a count that agrees. Nothing here is sent to the real device.
    std::fill(std::begin(m_BoundColor), std::end(m_BoundColor), nullptr);
    m_BoundDepth = nullptr;
    m_BoundColorCount = 0;
}

void GfxDeviceClient::SaveBuiltinState(GfxBuiltinState& out)
{
    // Answered from the client's copy, without waiting for the worker.
    GfxDevice::SaveBuiltinState(out);
}

// The built-in values live on both sides: the client's copy and the real device's.
void GfxDeviceClient::RestoreBuiltinState(const GfxBuiltinState& state)
{
    GfxDevice::RestoreBuiltinState(state);
    // The real device is called directly below, so the scope has to stay open until that call has
    // returned.
    ForwardScope forward(*this);
    m_RealDevice->RestoreBuiltinState(state);
}

// The device behind draws with these: each one reaches it in order with the draws around it.
void GfxDeviceClient::SetBuiltinVector(int index, const Vector4f& value)
{
    // An index outside the range is dropped before either side sees it. Valid ones run from 0 to
    // kBuiltinVectorParamCount - 1.
    if (index < 0 || index >= kBuiltinVectorParamCount)
        return;
    GfxDevice::SetBuiltinVector(index, value);
    if (!m_Serialize)
        return m_RealDevice->SetBuiltinVector(index, value);
    WriteCommand(kGfxCmd_SetBuiltinVector);
    WriteValue<int32_t>(Stream(), index);
    WriteValue(Stream(), value);
}

void GfxDeviceClient::SetBuiltinMatrix(int index, const Matrix4x4f& value)
{
    if (index < 0 || index >= kBuiltinMatrixParamCount)
        return;
    // Follows the range check, because the base stores by this index.
    GfxDevice::SetBuiltinMatrix(index, value);
    if (!m_Serialize)
        return m_RealDevice->SetBuiltinMatrix(index, value);
    WriteCommand(kGfxCmd_SetBuiltinMatrix);
    WriteValue<int32_t>(Stream(), index);
    WriteValue(Stream(), value);
}

void GfxDeviceClient::SetBuiltinTexture(int index, int32_t textureID, int32_t dimension)
{
    if (index < 0 || index >= kBuiltinTextureParamCount)
        return;
    GfxDevice::SetBuiltinTexture(index, textureID, dimension);
    if (!m_Serialize)
        return m_RealDevice->SetBuiltinTexture(index, textureID, dimension);
    WriteCommand(kGfxCmd_SetBuiltinTexture);
    // The three values travel as one block, so their order is that of the struct.
    WriteValue(Stream(), GfxBuiltinTextureCommand{index, textureID, dimension});
}

void GfxDeviceClient::SetCameraWorldClipPlanes(const Vector4f* planes)
{
    GfxDevice::SetCameraWorldClipPlanes(planes);
    if (!m_Serialize)
        return m_RealDevice->SetCameraWorldClipPlanes(planes);
    WriteCommand(kGfxCmd_SetCameraWorldClipPlanes);
    // Reads exactly six planes, 6 * 16 = 96 bytes, so the array must hold that many. The bytes are
    // copied into the stream and the caller may reuse the array afterwards.
    memcpy(ReserveBlock(Stream(), 6 * sizeof(Vector4f), false), planes, 6 * sizeof(Vector4f));
}
