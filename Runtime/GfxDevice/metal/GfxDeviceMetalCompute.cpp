// The Metal device's compute side: the random-write target slots that draws bind.

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/GfxDeviceMetal"

namespace
{
    bool RandomWriteIndexInRange(int index)
    {
        if (unsigned(index) < unsigned(kMetalRandomWriteSlots))
            return true;
        TRELM_WARNING("Random write target index out of bounds");
        return false;
    }
}

void GfxDeviceMetal::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (!RandomWriteIndexInRange(index))
        return;
    MetalCommandState& c = GetCommandState();
    c.m_MaxRandomWriteSlot = std::max(c.m_MaxRandomWriteSlot, index);
    c.m_RandomWriteTextures[index] = int32_t(texture);
    c.m_RandomWriteBuffers[index] = 0;
}

void GfxDeviceMetal::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    if (!RandomWriteIndexInRange(index))
        return;
    MetalCommandState& c = GetCommandState();
    c.m_MaxRandomWriteSlot = std::max(c.m_MaxRandomWriteSlot, index);
    c.m_RandomWriteTextures[index] = 0;
    c.m_RandomWriteBuffers[index] = buffer != nullptr ? buffer->GetDesc().id : 0;
}

void GfxDeviceMetal::ClearRandomWriteTargets()
{
    MetalCommandState& c = GetCommandState();
    std::fill(std::begin(c.m_RandomWriteTextures), std::end(c.m_RandomWriteTextures), 0);
    std::fill(std::begin(c.m_RandomWriteBuffers), std::end(c.m_RandomWriteBuffers), 0);
    c.m_MaxRandomWriteSlot = -1;
}

bool GfxDeviceMetal::HasRandomWriteTargets()
{
    return GetCommandState().m_MaxRandomWriteSlot != -1;
}
