/*
 * Builds, loads and uploads arrays of cube maps on top of the buffer handling of
 * PixelBufferTexture. InitTexture checks device support and sizes, allocates the pixels and then
 * records the layout. A stored texture instead comes in through Transfer, whose shared tail asks
 * ComputeExpectedDataSize whether the stored bytes fit. Either way the faces lie m_SliceDataSize
 * apart in m_Data, the spacing UploadTexture and RebuildMipMap count on.
 */
#include "Runtime/Graphics/Texture/CubemapArray.h"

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

#define TRELM_LOG_SOURCE "Runtime/Graphics/CubemapArrayTexture"

TRELM_IMPLEMENT_OBJECT_CLASS(CubemapArray)

namespace CubemapArrayDetail
{
    // Compared with half of the total size: a total of exactly 2 GiB has a half of 1 << 30 and is
    // refused.
    constexpr uint64_t kHalfLimit = uint64_t(1) << 30;
    // Halving with rounding down until 1: width 5 gives 5, 2, 1, so floor(log2(5)) + 1 = 3. The
    // max keeps log2 away from zero and negative widths.
    int FullChain(int width) { return int(std::floor(std::log2(float(std::max(width, 1))))) + 1; }
}

void CubemapArray::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<CubemapArray>("CubemapArray", "", "Core", kClassID));
}

bool CubemapArray::InitTexture(int width, int height, int count, uint32_t graphicsFormat, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasCubeArrayTextures)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "TextureCubeArray is not supported on this platform/GPU");
        return false;
    }
    if (!CheckArrayFormatAndSize("TextureCubeArray", graphicsFormat, width, height))
        return false;
    // Widened before the multiplication so a huge count cannot overflow int. With a limit of 2048
    // slices, 341 cubes (2046 faces) pass and 342 (2052) fail.
    if (count < 1 || int64_t(count) * 6 > caps.maxTextureArraySlices)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "TextureCubeArray has out of range cubemap count (got %i max supported %i)", count, caps.maxTextureArraySlices / 6);
        return false;
    }
    const int mipCount = mipChain ? CubemapArrayDetail::FullChain(width) : 1;
    const uint64_t faceSize = ComputeMipChainSizeBlocks(width, width, graphicsFormat, mipCount);
    // Three of a cube's six faces: a face of 84 bytes and 2 cubes give a half of 504 and an
    // allocation of 1008.
    const uint64_t half = faceSize * uint64_t(count) * 3;
    if (half >= CubemapArrayDetail::kHalfLimit)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "TextureCubeArray is too large; only support up to 2GB sizes");
        return false;
    }
    // Comes before AdoptLayout, so a failed allocation leaves the old pixels and the old layout
    // together.
    if (!ReplaceData(half * 2, 0, 0xFF))
        return false;
    AdoptLayout(width, width, count, graphicsFormat, mipCount, faceSize);
    return true;
}

uint64_t CubemapArray::ComputeExpectedDataSize() const
{
    // Stored sizes are checked against the format's own limits, not this device's.
    constexpr int kSizeMax = 16384;
    constexpr int kCountMax = 2048 / 6;
    if (m_Width < 1 || m_Width > kSizeMax || m_Depth < 1 || m_Depth > kCountMax || !IsValidGraphicsFormat(m_Format) || m_MipCount < 1
        || m_MipCount > CubemapArrayDetail::FullChain(m_Width))
        return 0;
    const uint64_t half = ComputeMipChainSizeBlocks(m_Width, m_Width, m_Format, m_MipCount) * uint64_t(m_Depth) * 3;
    // Zero is what InitStoredLayout and the pixel read take as a refusal.
    return half < CubemapArrayDetail::kHalfLimit ? half * 2 : 0;
}

template<class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    // Kept apart from m_Format because a version 1 file holds a TextureFormat here; the shared
    // tail converts it and stores the result.
    int32_t format = int32_t(m_Format);
    bool storedAsTextureFormat = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        storedAsTextureFormat = transfer.IsVersionSmallerOrEqual(1);
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 16);
    transfer.Transfer(format, "m_Format", 16);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Depth, "m_CubemapCount", 16);
    transfer.Transfer(m_MipCount, "m_MipCount", 16);
    // The height is not stored. It has to be set before the tail, which derives m_TexelSizeY from
    // it.
    if constexpr (TransferFunction::kIsReading)
        m_Height = m_Width;
    TransferDataSizeAndPixels(transfer, format, storedAsTextureFormat);
}
TRELM_IMPLEMENT_SERIALIZE(CubemapArray)

void CubemapArray::FillAsyncUploadRequest(AsyncTextureUploadRequest& request)
{
    FillStreamedUploadRequest(request, ComputeMipChainSize(m_Width, m_Width, m_Format, AsyncTextureMipCount(request.settings)) * uint64_t(std::max(GetSliceCount(), 0)));
    request.height = m_Width;
    request.sliceSize = m_SliceDataSize;
    // Counts cubes, while the depth set by FillStreamedUploadRequest counts faces: 2 cubes give 2
    // here and 12 there.
    request.arrayLength = m_Depth;
}

void CubemapArray::UploadTexture()
{
    if (!GetGraphicsCaps().hasCubeArrayTextures || m_Data == nullptr || m_SliceDataSize == 0 || !IsGfxDeviceValid())
        return;
    GetGfxDevice().UploadTextureCubeArray(m_TexID, m_Data, size_t(m_SliceDataSize), m_Width, m_Depth, int(m_Format), m_MipCount, 0);
    // May free m_Data, so it follows the device call that is handed those pixels.
    FinishUpload();
}

void CubemapArray::RebuildMipMap()
{
    if (CanRebuildMips("Rebuilding mipmaps of compressed CubemapArray textures is not supported"))
        RebuildSliceMips(GetSliceCount(), m_Width, m_Width);
}
