/*
 * Creates, stores, uploads and reads back volume textures whose mip levels lie one after another
 * in a single buffer. InitTexture checks a layout before it allocates and adopts it, while
 * Transfer fills the same fields from stored data, where ComputeExpectedDataSize gives the byte
 * size that they imply. Upload, mip rebuild and pixel reads all work on that buffer through the
 * size, format and mip count, so these must describe it at all times. Compressed formats and
 * chains of 2 GB or more are refused.
 */
#include "Runtime/Graphics/Texture/Texture3D.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMaps.h"
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Texture3D"

TRELM_IMPLEMENT_OBJECT_CLASS(Texture3D)

namespace Texture3DDetail
{
    // A power of two has one bit set, so clearing its lowest bit leaves 0: 8 & 7 is 0, but 6 & 5
    // is 4. Zero and negative values are refused first.
    bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    // The largest side decides: 32 x 8 x 4 gives log2(32) + 1 = 6 levels. The 1 in the list keeps
    // the logarithm defined for zero or negative sizes, which can arrive here from stored data,
    // and the result is then 1.
    int FullChain(int width, int height, int depth) { return int(std::floor(std::log2(float(std::max({width, height, depth, 1}))))) + 1; }
    constexpr uint64_t kSizeLimit = uint64_t(1) << 31;
}

void Texture3D::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Texture3D>("Texture3D", "", "Core", kClassID));
}

bool Texture3D::InitTexture(int width, int height, int depth, uint32_t graphicsFormat, bool mipChain)
{
    using namespace Texture3DDetail;
    // Runs before the range check, so on a device that refuses such sizes a zero or negative side
    // is reported as NPOT.
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) && !IsNonPowerOfTwoTextureAllowed(mipChain))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth);
        return false;
    }
    if (!IsValidGraphicsFormat(graphicsFormat))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Invalid texture format (%d) for Texture3D", int(graphicsFormat));
        return false;
    }
    if (IsCompressedFormat(graphicsFormat))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Texture3D does not support compressed formats (format %d)", int(graphicsFormat));
        return false;
    }
    // As unsigned, a negative side becomes huge and fails the upper limit, and the tests against 1
    // catch zero. This has to precede the chain calculations below, which need sides in range.
    if (uint32_t(width) > uint32_t(kMaxSize) || uint32_t(height) > uint32_t(kMaxSize) || uint32_t(depth) > uint32_t(kMaxSize) || width < 1 || height < 1 || depth < 1)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height, depth, kMaxSize);
        return false;
    }
    const int mipCount = mipChain ? FullChain(width, height, depth) : 1;
    const uint64_t size = ComputeMipChainSizeBlocks3D(width, height, depth, graphicsFormat, mipCount);
    // The total is held in 64 bits, so a large volume is seen as too large instead of wrapping
    // round. Exactly 2 GB is already refused.
    if (size >= kSizeLimit)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth);
        return false;
    }
    if (!ReplaceData(size, uint64_t(GetBlockSize(graphicsFormat)), 0xCD))
        return false;
    // The layout changes only once the new buffer is in place. Adopting it earlier would leave
    // sizes that do not describe the data if ReplaceData failed.
    AdoptLayout(width, height, depth, graphicsFormat, mipCount, 0);
    return true;
}

uint64_t Texture3D::ComputeExpectedDataSize() const
{
    using namespace Texture3DDetail;
    // The fields may come straight from stored data, so the limits of InitTexture are applied
    // again before any size is worked out. The mip count is checked too: an 8 x 8 x 8 volume may
    // have 1 to 4 levels. A result of 0 stands for a layout that cannot be used.
    const bool sizes = m_Width >= 1 && m_Height >= 1 && m_Depth >= 1 && m_Width <= kMaxSize && m_Height <= kMaxSize && m_Depth <= kMaxSize;
    if (!sizes || !IsValidGraphicsFormat(m_Format) || IsCompressedFormat(m_Format) || m_MipCount < 1 || m_MipCount > FullChain(m_Width, m_Height, m_Depth))
        return 0;
    const uint64_t size = ComputeMipChainSizeBlocks3D(m_Width, m_Height, m_Depth, m_Format, m_MipCount);
    return size < kSizeLimit ? size : 0;
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    int32_t format = int32_t(m_Format);
    int32_t mipCount = m_MipCount;
    bool oldMipFlag = false, storedAsTextureFormat = false;
    // Only the checked reader is asked for the stored version. With the other transfer types both
    // flags stay false and the current layout applies.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        oldMipFlag = transfer.IsVersionSmallerOrEqual(1);
        storedAsTextureFormat = transfer.IsVersionSmallerOrEqual(2);
    }
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 16);
    transfer.Transfer(format, "m_Format", 16);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_Depth, "m_Depth", 16);
    bool mipMap = false;
    if (oldMipFlag)
        transfer.Transfer(mipMap, "m_MipMap");
    else
        transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        m_MipCount = oldMipFlag ? (mipMap ? Texture3DDetail::FullChain(m_Width, m_Height, m_Depth) : 1) : mipCount;
    TransferDataSizeAndPixels(transfer, format, storedAsTextureFormat);
}
TRELM_IMPLEMENT_SERIALIZE(Texture3D)

void Texture3D::FillAsyncUploadRequest(AsyncTextureUploadRequest& request)
{
    FillStreamedUploadRequest(request, ComputeMipChainSize3D(m_Width, m_Height, m_Depth, m_Format, AsyncTextureMipCount(request.settings)));
}

void Texture3D::UploadTexture()
{
    if (!GetGraphicsCaps().has3DTextures || m_Data == nullptr || !IsGfxDeviceValid())
        return;
    GetGfxDevice().UploadTexture3D(m_TexID, m_Data, size_t(uint32_t(m_DataSize)), m_Width, m_Height, m_Depth, int(m_Format), GetMipmapCount(), 0);
    FinishUpload();
}

void Texture3D::RebuildMipMap()
{
    if (!CanRebuildMips("Rebuilding mipmaps of compressed textures is not supported"))
        return;
    const int format = GraphicsFormatToTextureFormat(m_Format);
    const int fullChain = Texture3DDetail::FullChain(m_Width, m_Height, m_Depth);
    if (m_MipCount >= fullChain)
    {
        CreateMipMaps(m_Data, m_Width, m_Height, m_Depth, format);
        return;
    }
    // The image routine fills the whole chain: a shorter one is built aside and copied back.
    dynamic_array<uint8_t> chain(kMemTempAlloc);
    chain.resize_uninitialized(size_t(ComputeMipChainSizeBlocks3D(m_Width, m_Height, m_Depth, m_Format, fullChain)));
    // Level 0 is the one input that the routine needs, since it builds the others from it. For 4 x
    // 4 x 4 pixels of 4 bytes with 2 of 3 levels, the kept levels take 288 bytes and the full
    // chain 292, so building in place would write past them.
    std::memcpy(chain.data(), m_Data, size_t(ComputeMipChainSizeBlocks3D(m_Width, m_Height, m_Depth, m_Format, 1)));
    CreateMipMaps(chain.data(), m_Width, m_Height, m_Depth, format);
    std::memcpy(m_Data, chain.data(), size_t(m_DataSize));
}

bool Texture3D::GetPixels(ColorRGBAf* out, int mip) const
{
    // A null output fails without a message, unlike the two cases below. The caller must provide
    // room for the whole level.
    if (out == nullptr)
        return false;
    if (m_Data == nullptr)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Texture has no data");
        return false;
    }
    if (mip < 0 || mip >= GetMipmapCount())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Invalid mip level");
        return false;
    }
    // The size of a chain of mip levels is also the offset of the level after them, so level 2
    // starts behind levels 0 and 1.
    const uint8_t* level = m_Data + ComputeMipChainSizeBlocks3D(m_Width, m_Height, m_Depth, m_Format, mip);
    const int columns = std::max(1, m_Width >> mip);
    // The slices lie one below the other, so a level can be read as one tall 2-D image. An 8 x 8 x
    // 4 volume at mip 1 has 4 columns and 4 * 2 = 8 rows.
    const int rows = std::max(1, m_Height >> mip) * std::max(1, m_Depth >> mip);
    return GetImagePixels(level, columns, rows, GraphicsFormatToTextureFormat(m_Format), 0, 0, columns, rows, out);
}
