#pragma once
// Texture3D: a volume of width x height x depth texels in a GraphicsFormat (never a block
// format) with a 3-D mip chain, its levels from the largest down in one buffer. Stored form
// version 3 (older forms: a TextureFormat in "m_Format"; version 1's "m_MipMap"). Main thread.

#include "Runtime/Graphics/Texture/PixelBufferTexture.h"
#include "Runtime/Math/Color.h"

class Texture3D : public PixelBufferTexture
{
    TRELM_DECLARE_OBJECT_CLASS(Texture3D, PixelBufferTexture)
    TRELM_DECLARE_SERIALIZE(Texture3D)
public:
    static constexpr int32_t kClassID = 117;
    static constexpr int kMaxSize = 2048;

    explicit Texture3D(MemLabelId label) : PixelBufferTexture(label) {}

    static void RegisterClass();

    int GetSliceCount() const override { return m_Depth; }
    int GetDimension() const override { return 3; }
    void FillAsyncUploadRequest(AsyncTextureUploadRequest& request) override;
    // Nothing without device support for 3-D textures.
    void UploadTexture() override;
    void RebuildMipMap() override;

    // New pixels read 0xCD. False, with one error, for non-power-of-two sizes with mips unless
    // the device takes them, an invalid or compressed format, a size outside 1..2048, or 2 GiB
    // of pixels or more.
    bool InitTexture(int width, int height, int depth, uint32_t graphicsFormat, bool mipChain);
    int GetDepth() const { return m_Depth; }
    // Every texel of level mip as float colours (out holds the level's texel count). False
    // without out, without pixels ("Texture has no data") or for a level outside the chain
    // ("Invalid mip level").
    bool GetPixels(ColorRGBAf* out, int mip) const;

protected:
    ~Texture3D() override = default;
    const char* GetKindName() const override { return "Texture3D"; }
    uint64_t ComputeExpectedDataSize() const override;
};
