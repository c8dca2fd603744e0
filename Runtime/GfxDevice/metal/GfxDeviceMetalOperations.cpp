// The device operations of the plain state the base keeps, and the buffer writes the base
// cannot do without a Metal buffer (GfxDeviceMetal overrides them): they report that and do
// nothing. DestroyRenderSurface is in GfxDeviceMetalRenderTargets.cpp.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/GfxDeviceMetal"

namespace
{
    void NotSupported(const char* operation)
    {
        TRELM_ERROR("%s is not supported by this GfxDevice", operation);
    }
}

// ---------------------------------------------------------------- viewport and scissor
void GfxDeviceMetalBase::ApplyViewportMetal(const RectInt& rect)
{
    MetalCommandState& c = m_Command;
    c.m_Viewport[0] = rect.x, c.m_Viewport[1] = rect.y, c.m_Viewport[2] = rect.width, c.m_Viewport[3] = rect.height;
    if (c.m_RenderEncoder)
        c.m_RenderEncoder->setViewport(MTLViewport{double(rect.x), double(rect.y), double(rect.width), double(rect.height), 0.0, 1.0});
}

void GfxDeviceMetalBase::ApplyScissorMetal(const RectInt& unflipped)
{
    MetalCommandState& c = m_Command;
    const RectInt rect = FlipRectForSurface(GetActiveRenderColorSurface(0), unflipped);
    c.m_Scissor[0] = rect.x, c.m_Scissor[1] = rect.y, c.m_Scissor[2] = rect.width, c.m_Scissor[3] = rect.height;
    if (c.m_RenderEncoder && m_ScissorEnabled && rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0)
        c.m_RenderEncoder->setScissorRect(MTLScissorRect{NSUInteger(rect.x), NSUInteger(rect.y), NSUInteger(rect.width), NSUInteger(rect.height)});
}

void GfxDeviceMetalBase::ResetScissorToTarget()
{
    const RenderSurfaceBase* first = m_Command.m_Targets.colorCount > 0 ? m_Command.m_Targets.color[0] : nullptr;
    RectInt rect{0, 0, 0, 0};
    if (first != nullptr)
    {
        const bool scaled = first->scaledWidth != 0 && first->scaledHeight != 0;
        rect.width = scaled ? first->scaledWidth : first->width;
        rect.height = scaled ? first->scaledHeight : first->height;
    }
    ApplyScissorMetal(rect);
}

// Engine rectangles start at the bottom; the back buffer's (and flipped surfaces') at the top.
// In double-wide stereo each eye's viewport is the one applied (the stereo support's).
void GfxDeviceMetalBase::SetViewport(const RectInt& rect)
{
    MetalCommandState& c = m_Command;
    c.m_Viewport[0] = rect.x, c.m_Viewport[1] = rect.y, c.m_Viewport[2] = rect.width, c.m_Viewport[3] = rect.height;
    const RectInt flipped = FlipRectForSurface(GetActiveRenderColorSurface(0), rect);
    if (GetStereoMode() == 1)
        return;
    ApplyViewportMetal(flipped);
}

RectInt GfxDeviceMetalBase::GetViewport()
{
    const int32_t* v = m_Command.m_Viewport;
    return RectInt{v[0], v[1], v[2], v[3]};
}

void GfxDeviceMetalBase::SetScissorRect(const RectInt& rect)
{
    EnableScissorFlag();
    ApplyScissorMetal(rect);
}

void GfxDeviceMetalBase::DisableScissor()
{
    ResetScissorToTarget();
    m_ScissorEnabled = false;
}

RectInt GfxDeviceMetalBase::GetScissorRect()
{
    const int32_t* s = m_Command.m_Scissor;
    return RectInt{s[0], s[1], s[2], s[3]};
}

// ---------------------------------------------------------------- plain state
void GfxDeviceMetalBase::SetUserBackfaceMode(bool enable)
{
    if (GetBuiltinState().userBackface == enable)
        return;
    StoreUserBackface(enable);
    MarkDeviceStateDirty();
    m_Command.m_RasterDirty = m_Command.m_DepthStencilDirty = true;
}

void GfxDeviceMetalBase::SetWireframe(bool wireframe)
{
    if (m_Command.m_Wireframe == wireframe)
        return;
    m_Command.m_Wireframe = wireframe;
    m_Command.m_RasterDirty = true;
}

void GfxDeviceMetalBase::SetInvertCulling(bool invert)
{
    if (m_Command.m_InvertCulling == invert)
        return;
    m_Command.m_InvertCulling = invert;
    m_Command.m_RasterDirty = m_Command.m_DepthStencilDirty = true;
}

RenderSurfaceBase* GfxDeviceMetalBase::GetActiveRenderColorSurface(int index)
{
    if (index < 0 || index >= kMaxColorRenderTargets || uint32_t(index) >= m_Command.m_Targets.colorCount)
        return nullptr;
    return m_Command.m_Targets.color[index];
}

int GfxDeviceMetalBase::GetRenderSurfaceRecordSize(bool) { return int(sizeof(RenderSurfaceMetal)); }

void GfxDeviceMetalBase::BindEyeConstants(int eye, bool switching)
{
    MetalBufferBindings& bindings = m_BufferBindings;
    if (bindings.GetEyeIndex() >= 0)
    {
        const int32_t index = eye == StereoSupport::kBothEyes ? 0 : eye;
        bindings.WriteConstantBuffer(bindings.GetEyeIndex(), 0, &index, 4);
    }
    if (!switching && bindings.GetStereoGlobals() >= 0)
    {
        // In matrix-sized pieces, so that unchanged ones make no new version.
        const uint8_t* block = GetStereoSupport().GetBlock(eye == StereoSupport::kBothEyes ? 0 : 1);
        for (uint32_t offset = 0; offset < uint32_t(StereoSupport::kEyePositionOffset); offset += 64)
            bindings.WriteConstantBuffer(bindings.GetStereoGlobals(), offset, block + offset, 64);
        for (uint32_t offset = StereoSupport::kEyePositionOffset; offset < uint32_t(StereoSupport::kBlockSize); offset += 16)
            bindings.WriteConstantBuffer(bindings.GetStereoGlobals(), offset, block + offset, 16);
    }
    bindings.BindWrittenConstantBuffers();
    bindings.BindDrawCallInfo();
}

// A stage is active when a program is bound for it (immediate mode asks for the vertex stage).
bool GfxDeviceMetalBase::IsShaderActive(ShaderType stage)
{
    return stage >= 0 && stage < 6 && m_Command.m_Programs[stage] != nullptr;
}

// A sub-program deletes its own program (and the program its pipelines): nothing of it is the
// device's to free.
void GfxDeviceMetalBase::DestroySubProgram(void*) {}

// A stage left bound to the deleted program would be drawn with it.
void GfxDeviceMetalBase::DeleteGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    GfxThreadableDevice::DeleteGpuProgram(program);
    MetalCommandState& c = m_Command;
    for (int stage = 0; stage < 6; ++stage)
        if (c.m_Programs[stage] == program)
            c.m_Programs[stage] = nullptr, c.m_ProgramParams[stage] = nullptr;
}

void* GfxDeviceMetalBase::GetNativeGfxDevice() { return GetMetalGlobals().device.get(); }

// ---------------------------------------------------------------- overridden by GfxDeviceMetal
void GfxDeviceMetalBase::UpdateBufferContents(GfxBuffer*, const void*, uint32_t) { NotSupported("UpdateBufferContents"); }
void* GfxDeviceMetalBase::BeginBufferWrite(GfxBuffer*, size_t, size_t) { NotSupported("BeginBufferWrite"); return nullptr; }
void GfxDeviceMetalBase::EndBufferWrite(GfxBuffer*, size_t) { NotSupported("EndBufferWrite"); }
