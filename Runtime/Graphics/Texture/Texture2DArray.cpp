/*
 * Builds, loads, uploads and re-mips a layered texture whose slices lie back to back in one
 * buffer. InitTexture checks device support, format, size and depth first, then replaces the
 * buffer and last adopts the layout, so a refused request does not reach the layout fields.
 * Transfer moves the same fields to and from the stored form, and ComputeExpectedDataSize gives
 * the byte count they imply, or 0 when they make no valid layout. Upload and mip rebuild then work
 * from that buffer.
 */
#include "Runtime/Graphics/Texture/Texture2DArray.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Texture2DArray"

TRELM_IMPLEMENT_OBJECT_CLASS(Texture2DArray)

namespace Texture2DArrayDetail
{
    constexpr uint32_t kFormatYUV2 = 141;
    // The limit is exclusive: a total of exactly 2147483648 bytes is already refused.
    constexpr uint64_t kSizeLimit = uint64_t(1) << 31;
    // Counts the levels down to 1x1 from the larger side: 256x64 gives 8 + 1 = 9, and 5x3 gives
    // floor(2.32) + 1 = 3. The 1 in the maximum keeps the logarithm defined for sizes of zero or
    // less.
    int FullChain(int width, int height) { return int(std::floor(std::log2(float(std::max({width, height, 1}))))) + 1; }
}

void Texture2DArray::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Texture2DArray>("Texture2DArray", "", "Core", kClassID));
}

bool Texture2DArray::InitTexture(int width, int height, int depth, uint32_t graphicsFormat, bool mipChain)
{
    using namespace Texture2DArrayDetail;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.has2DArrayTextures)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Texture2DArray is not supported on this platform/GPU");
        return false;
    }
    if (graphicsFormat == kFormatYUV2 && IsGfxDeviceValid() && GetGfxDevice().GetRenderer() == GfxDeviceRenderer::kMetal)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Metal do not support YUV2 texture format for Texture2DArray");
        return false;
    }
    if (!CheckArrayFormatAndSize("Texture2DArray", graphicsFormat, width, height))
        return false;
    if (depth < 1 || depth > caps.maxTextureArraySlices)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Texture2DArray has out of range depth (got %i max supported %i)", depth, caps.maxTextureArraySlices);
        return false;
    }
    const int mipCount = mipChain ? FullChain(width, height) : 1;
    const uint64_t sliceSize = ComputeMipChainSizeBlocks(width, height, graphicsFormat, mipCount);
    // The product is taken in 64 bits, so an oversized request is compared with the limit at its
    // true size instead of wrapping to a small one.
    const uint64_t total = sliceSize * uint64_t(depth);
    if (total >= kSizeLimit)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Texture2DArray is too large; only support up to 2GB sizes");
        return false;
    }
    if (!ReplaceData(total, 0, 0xFF))
        return false;
    // The layout is set only after the buffer for it was obtained, so here the fields do not come
    // to describe pixels that are not there.
    AdoptLayout(width, height, depth, graphicsFormat, mipCount, sliceSize);
    return true;
}

uint64_t Texture2DArray::ComputeExpectedDataSize() const
{
    using namespace Texture2DArrayDetail;
    // Stored sizes are checked against the format's own limits, not this device's.
    constexpr int kSizeMax = 16384;
    constexpr int kDepthMax = 2048;
    // Unusable sizes end the test below before the format and mip count are looked at. A 4x4
    // texture may store 1 to 3 levels; a stored count of 4 gives 0.
    const bool sizes = m_Width >= 1 && m_Height >= 1 && m_Depth >= 1 && m_Width <= kSizeMax && m_Height <= kSizeMax && m_Depth <= kDepthMax;
    if (!sizes || !IsValidGraphicsFormat(m_Format) || m_MipCount < 1 || m_MipCount > FullChain(m_Width, m_Height))
        return 0;
    const uint64_t total = ComputeMipChainSizeBlocks(m_Width, m_Height, m_Format, m_MipCount) * uint64_t(m_Depth);
    return total < kSizeLimit ? total : 0;
}

template<class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    // The stored number goes through a local because in version 1 it is a TextureFormat;
    // TransferDataSizeAndPixels receives it together with the flag that tells which kind it is.
    int32_t format = int32_t(m_Format);
    bool storedAsTextureFormat = false;
    // Only SafeBinaryRead is asked for the stored version. With the other transfer types the flag
    // stays false and the number counts as a GraphicsFormat.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        storedAsTextureFormat = transfer.IsVersionSmallerOrEqual(1);
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 16);
    transfer.Transfer(format, "m_Format", 16);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_Depth, "m_Depth", 16);
    transfer.Transfer(m_MipCount, "m_MipCount", 16);
    TransferDataSizeAndPixels(transfer, format, storedAsTextureFormat);
}
TRELM_IMPLEMENT_SERIALIZE(Texture2DArray)

void Texture2DArray::FillAsyncUploadRequest(AsyncTextureUploadRequest& request)
{
    // A negative slice count is taken as 0, since the cast to unsigned would otherwise turn it
    // into a huge byte count.
    FillStreamedUploadRequest(request, ComputeMipChainSize(m_Width, m_Height, m_Format, AsyncTextureMipCount(request.settings)) * uint64_t(std::max(GetSliceCount(), 0)));
    request.sliceSize = m_SliceDataSize;
}

void Texture2DArray::UploadTexture()
{
    if (!GetGraphicsCaps().has2DArrayTextures || m_Data == nullptr || m_SliceDataSize == 0 || !IsGfxDeviceValid())
        return;
    GetGfxDevice().UploadTexture2DArray(m_TexID, m_Data, size_t(m_SliceDataSize), m_Width, m_Height, m_Depth, int(m_Format), m_MipCount, 0);
    FinishUpload();
}

void Texture2DArray::RebuildMipMap()
{
    if (CanRebuildMips("Rebuilding mipmaps of compressed 2DArray textures is not supported"))
        RebuildSliceMips(m_Depth, m_Width, m_Height);
}
