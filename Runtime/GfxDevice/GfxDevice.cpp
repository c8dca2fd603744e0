#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogAssert.h"

GfxDevice::GfxDevice(int rendererKind) : m_RendererKind(rendererKind), m_OwnerThread(std::this_thread::get_id())
{
}

bool GfxDevice::IsOwnerThread() const
{
    return m_OwnerThread == std::this_thread::get_id();
}

void GfxDevice::AcquireThreadOwnership()
{
    m_PreviousOwnerThread = m_OwnerThread;
    m_OwnerThread = std::this_thread::get_id();
}

void GfxDevice::ReleaseThreadOwnership()
{
    m_OwnerThread = m_PreviousOwnerThread;
}

GfxDevice::~GfxDevice() = default;

uint32_t GfxDevice::CreateTextureID()
{
    return AllocateTextureIDValue();
}

void GfxDevice::InitializeStereo(ISinglePassStereoImpl* implementation)
{
    m_Stereo.Setup(implementation, this);
}

void GfxDevice::SetStereoMode(int mode)
{
    if (mode != m_StereoMode)
        m_Stereo.SetStereoMode(mode);
}

void GfxDevice::StoreStereoMode(int mode)
{
    m_StereoMode = mode;
    m_StereoStateDirty = true;
}

void GfxDevice::SetStereoState(int value)
{
    m_StereoState = value;
    m_StereoStateDirty = true;
}

void GfxDevice::UpdateConstantBuffer(const ConstantBufferDesc&, const void*, size_t)
{
}

void GfxDevice::PairStereoConstantBuffers(const char*, const char*, const char*, int)
{
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (surface == m_ActiveColor)
        m_ActiveColor = nullptr;
    if (surface == m_ActiveDepth)
        m_ActiveDepth = nullptr;
    if (surface == m_BackBufferColor)
        m_BackBufferColor = nullptr;
    if (surface == m_BackBufferDepth)
        m_BackBufferDepth = nullptr;
    TRELM_DELETE(surface, kMemGfxDevice);
}

void GfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    for (int i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            DebugStringToFile("SetRenderTargets: Cannot set a depth surface as a color render target", "Runtime/GfxDevice/GfxDevice", __LINE__, LogMode::kError);
            return;
        }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        DebugStringToFile("SetRenderTargets: Cannot set a color surface as a depth render target", "Runtime/GfxDevice/GfxDevice", __LINE__, LogMode::kError);
        return;
    }
    m_ActiveColor = setup.colorCount > 0 ? setup.color[0] : nullptr;
    m_ActiveDepth = setup.depth;
    SetRenderTargetsImpl(setup);
}

void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    if (color != nullptr)
        color->backBuffer = true;
    if (depth != nullptr)
        depth->backBuffer = true;
}

namespace
{
    GfxDevice* s_CurrentGfxDevice = nullptr;
}

GfxDevice& GetGfxDevice()
{
    return *s_CurrentGfxDevice;
}

bool IsGfxDeviceValid()
{
    return s_CurrentGfxDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    s_CurrentGfxDevice = device;
}
