/*
 * Borrows one or two temporary textures from the render buffer pool and gives them back. The
 * allocated flag guards both directions: a second Allocate, or a Release with nothing held, logs
 * an error and changes nothing. The destructor returns whatever is still held.
 */
#include "Runtime/Graphics/RenderTexture/StereoRenderTexture.h"

#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "./Runtime/Graphics/RenderTexture/StereoRenderTexture"

StereoRenderTexture::~StereoRenderTexture()
{
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDesc& desc)
{
    if (m_Allocated)
    {
        TRELM_ERROR("StereoRenderTexture already allocated.");
        return;
    }
    m_Allocated = true;
    RenderBufferManager& pool = GetRenderBufferManager();
    m_Textures[0] = pool.GetTempBufferFromDesc(desc);
    m_Textures[1] = desc.vrUsage == kRTVRUsageTwoEyes ? pool.GetTempBufferFromDesc(desc) : nullptr;
}

void StereoRenderTexture::Release()
{
    if (!m_Allocated)
    {
        TRELM_ERROR("Can't release a temp StereoRenderTexture that is not allocated.");
        return;
    }
    RenderBufferManager& pool = GetRenderBufferManager();
    // Iterating by reference lets the loop clear the members themselves, so GetTexture cannot hand
    // out a returned texture.
    for (RenderTexture*& rt : m_Textures)
    {
        pool.ReleaseTempBuffer(rt);
        rt = nullptr;
    }
    m_Allocated = false;
}
