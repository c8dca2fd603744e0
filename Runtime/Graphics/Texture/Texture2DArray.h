#pragma once
// Texture2DArray: depth slices of width x height in a GraphicsFormat, each with its own mip
// chain, slice i at i x the slice size in one buffer, bound as one device texture. Stored form
// version 2 (version 1: a TextureFormat in "m_Format"). Main thread.

#include "Runtime/Graphics/Texture/PixelBufferTexture.h"

class Texture2DArray : public PixelBufferTexture
{
    TRELM_DECLARE_OBJECT_CLASS(Texture2DArray, PixelBufferTexture)
    TRELM_DECLARE_SERIALIZE(Texture2DArray)
public:
    static constexpr int32_t kClassID = 187;

    explicit Texture2DArray(MemLabelId label) : PixelBufferTexture(label) {}

    static void RegisterClass();

    int GetSliceCount() const override { return m_Depth; }
    int GetDimension() const override { return 5; }
    void FillAsyncUploadRequest(AsyncTextureUploadRequest& request) override;
    // Nothing without device support for 2-D arrays.
    void UploadTexture() override;
    void RebuildMipMap() override;

    // New pixels read 0xFF. False, with one error, without device support, for an invalid
    // format (and YUV2 on Metal), sizes outside 1..the device's limit, a depth outside 1..its
    // slice limit, or 2 GiB of pixels or more.
    bool InitTexture(int width, int height, int depth, uint32_t graphicsFormat, bool mipChain);

protected:
    ~Texture2DArray() override = default;
    const char* GetKindName() const override { return "Texture2DArray"; }
    uint64_t ComputeExpectedDataSize() const override;
};
