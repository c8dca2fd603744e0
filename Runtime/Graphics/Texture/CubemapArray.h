#pragma once
// CubemapArray: a number of cube maps of one edge size and GraphicsFormat in one device
// texture; 6 x count faces back to back (cube 0's faces first), each face with its mip chain.
// Stored form version 2 (version 1: a TextureFormat in "m_Format"). Main thread.

#include "Runtime/Graphics/Texture/PixelBufferTexture.h"

#include <limits>

class CubemapArray : public PixelBufferTexture
{
    TRELM_DECLARE_OBJECT_CLASS(CubemapArray, PixelBufferTexture)
    TRELM_DECLARE_SERIALIZE(CubemapArray)
public:
    static constexpr int32_t kClassID = 188;
    static constexpr int kCountLimit = std::numeric_limits<int>::max() / 6;

    explicit CubemapArray(MemLabelId label) : PixelBufferTexture(label) {}

    static void RegisterClass();

    // None for a stored count that no cube array can have (six faces of it would overflow).
    int GetSliceCount() const override { return m_Depth >= 1 && m_Depth <= kCountLimit ? 6 * m_Depth : 0; }
    int GetDimension() const override { return 6; }
    void FillAsyncUploadRequest(AsyncTextureUploadRequest& request) override;
    // Nothing without device support for cube arrays.
    void UploadTexture() override;
    void RebuildMipMap() override;

    // count cube maps with faces width square (height is only checked against the limit); new
    // pixels read 0xFF. False, with one error, without device support, for an invalid format,
    // sizes outside 1..the device's limit, 6 x count outside 1..its slice limit, or 2 GiB of
    // pixels or more.
    bool InitTexture(int width, int height, int count, uint32_t graphicsFormat, bool mipChain);
    int GetCubemapCount() const { return m_Depth; }

protected:
    ~CubemapArray() override = default;
    const char* GetKindName() const override { return "CubemapArray"; }
    uint64_t ComputeExpectedDataSize() const override;
};
