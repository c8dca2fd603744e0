#include "Runtime/GfxDevice/GfxDevice.h"

GfxDevice::GfxDevice(int rendererKind) : m_RendererKind(rendererKind)
{
}

GfxDevice::~GfxDevice() = default;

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
