#pragma once
// A graphics device for tests: it records every device call it gets, in order, as the method's
// name followed by its arguments ("SetBackBufferDisplay 0", "BeginProfileEvent PlayerEndOfFrame",
// "UpdateConstantBuffer <name> <size>: <bytes>"), and counts them by name. State setters whose
// value the base device keeps (the linear colour space) are not calls to record. Everything else
// is the base device's. It can play a lost device. New device calls get recorded here, not in a
// second test device.

#include "Runtime/GfxDevice/GfxDevice.h"

#include <string>
#include <vector>

class RecordingGfxDevice : public GfxDevice
{
public:
    explicit RecordingGfxDevice(int rendererKind = 0) : GfxDevice(rendererKind) {}

    // The recorded calls, oldest first.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    // How many calls of the method were recorded.
    int Count(const std::string& method) const;
    void ClearCalls() { m_Calls.clear(); }

    // From now on the device is in an invalid state; each recovery attempt reports the given
    // result but leaves it invalid.
    void Lose(bool recoveryReportsSuccess);

    void UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size) override;
    void PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size) override;
    bool IsValidState() override { return m_Valid; }
    bool HandleInvalidState() override;
    void BeginFrame() override;
    void EndFrame() override;
    void ResetFrameStats() override;
    void SetBackBufferDisplay(int displayIndex, const RectInt& rect) override;
    void SetStereoEye(int eye) override;
    void PresentFrame() override;
    void SignalFrameEnd() override;
    void FinishFrameBookkeeping() override;
    void BeginProfileEvent(const char* name) override;
    void EndProfileEvent() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void DestroyRenderSurface(RenderSurfaceBase* surface) override;
    void UnregisterNativeTexture(uint32_t textureID) override;

protected:
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

private:
    void Record(std::string call) { m_Calls.push_back(std::move(call)); }

    std::vector<std::string> m_Calls;
    bool m_Valid = true;
    bool m_RecoveryReportsSuccess = false;
};
