#pragma once
// A temporary render target per eye from the pool: one texture, or two when the descriptor asks
// for one per eye (stereo usage 1). A zero-filled record is valid and empty. Main thread.

#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"

class RenderTexture;

// The descriptor's stereo usage that asks for a texture per eye.
constexpr int32_t kRTVRUsageTwoEyes = 1;

class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;

    // Logs and keeps the textures it holds when already allocated.
    void Allocate(const RenderTextureDesc& desc);
    // Both textures back to the pool; logs when nothing is allocated.
    void Release();
    bool IsAllocated() const { return m_Allocated; }
    bool IsEmpty() const { return m_Textures[0] == nullptr; }
    // The right eye's own texture when there is one, else the first.
    RenderTexture* GetTexture(int eye) const { return eye == 1 && m_Textures[1] != nullptr ? m_Textures[1] : m_Textures[0]; }

private:
    RenderTexture* m_Textures[2] = {};
    bool m_Allocated = false;
};
