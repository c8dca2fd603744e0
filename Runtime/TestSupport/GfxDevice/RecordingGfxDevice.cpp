/*
 * Each override turns its call into one line of text and appends it to a single list, which Count
 * searches by method name. The frame, thread ownership and surface destruction overrides also run
 * the base device's version; the others only leave a record. Lose sets the flags from which the
 * validity query and the recovery call answer.
 */
#include "Runtime/TestSupport/GfxDevice/RecordingGfxDevice.h"

// Compares the text before the first space, so "SetStereoEye" matches "SetStereoEye 1" but the
// prefix "SetStereo" does not. A call without arguments has no space: find gives npos and the
// whole string is compared.
int RecordingGfxDevice::Count(const std::string& method) const
{
    int count = 0;
    for (const std::string& call : m_Calls)
        if (call.compare(0, call.find(' '), method) == 0)
            ++count;
    return count;
}

void RecordingGfxDevice::Lose(bool recoveryReportsSuccess)
{
    m_Valid = false;
    m_RecoveryReportsSuccess = recoveryReportsSuccess;
}

// The number before the colon is the buffer's own size, while the size argument sets how many
// bytes follow: bytes 1 and 255 sent to a 16-byte buffer end the record in "16: 1 255".
void RecordingGfxDevice::UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size)
{
    std::string call = "UpdateConstantBuffer " + std::string(buffer.name) + " " + std::to_string(buffer.size) + ":";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        call += " " + std::to_string(bytes[i]);
    Record(std::move(call));
}

void RecordingGfxDevice::PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size)
{
    Record(std::string("PairStereoConstantBuffers ") + left + " " + right + " " + target + " " + std::to_string(size));
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState");
    return m_RecoveryReportsSuccess;
}

void RecordingGfxDevice::BeginFrame()
{
    GfxDevice::BeginFrame();
    Record("BeginFrame");
}

void RecordingGfxDevice::EndFrame()
{
    GfxDevice::EndFrame();
    Record("EndFrame");
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats");
}

void RecordingGfxDevice::SetBackBufferDisplay(int displayIndex, const RectInt&)
{
    Record("SetBackBufferDisplay " + std::to_string(displayIndex));
}

void RecordingGfxDevice::SetStereoEye(int eye)
{
    Record("SetStereoEye " + std::to_string(eye));
}

void RecordingGfxDevice::PresentFrame()
{
    Record("PresentFrame");
}

void RecordingGfxDevice::SignalFrameEnd()
{
    Record("SignalFrameEnd");
}

void RecordingGfxDevice::FinishFrameBookkeeping()
{
    Record("FinishFrameBookkeeping");
}

void RecordingGfxDevice::BeginProfileEvent(const char* name)
{
    Record(std::string("BeginProfileEvent ") + name);
}

void RecordingGfxDevice::EndProfileEvent()
{
    Record("EndProfileEvent");
}

void RecordingGfxDevice::AcquireThreadOwnership()
{
    Record("AcquireThreadOwnership");
    GfxDevice::AcquireThreadOwnership();
}

void RecordingGfxDevice::ReleaseThreadOwnership()
{
    Record("ReleaseThreadOwnership");
    GfxDevice::ReleaseThreadOwnership();
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceBase* surface)
{
    Record("DestroyRenderSurface");
    GfxDevice::DestroyRenderSurface(surface);
}

void RecordingGfxDevice::UnregisterNativeTexture(uint32_t textureID)
{
    Record("UnregisterNativeTexture " + std::to_string(textureID));
}

// Recorded without the Impl suffix, so Count finds it only as "SetRenderTargets".
void RecordingGfxDevice::SetRenderTargetsImpl(const RenderTargetSetup&)
{
    Record("SetRenderTargets");
}
