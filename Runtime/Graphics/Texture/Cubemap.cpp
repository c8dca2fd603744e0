/*
 * Builds a cube map on the 2-D texture by holding it to six square images. InitTexture checks a
 * new layout before handing it to the base class, and Transfer drops stored pixels of any other
 * layout at load. Pixels then reach the device in one of two ways: FillAsyncUploadRequest
 * describes a streamed read of all faces, while UploadTexture sends the pixel store directly,
 * first unpacking Crunch data and reordering it by face. Both clamp the wrap modes and mark the
 * texture as uploaded.
 */
#include "Runtime/Graphics/Texture/Cubemap.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Graphics/TextureDecompression/CrunchDecompression.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/CubemapTexture"

TRELM_IMPLEMENT_OBJECT_CLASS(Cubemap)

namespace CubemapDetail
{
    // Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 is 0, while 6 & 5 is 4. Zero
    // and negative sizes are refused first.
    bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

    // Crunch output holds each level of every face back to back; the device takes each face
    // with its whole chain.
    void ToFaceMajor(const uint8_t* levelMajor, uint8_t* faceMajor, int width, int format, int mipCount)
    {
        // from runs through the source without a break, since the loops follow its order: level,
        // then face. With levels of 64, 16 and 16 bytes a face takes 96, and level 1 of face 2
        // moves from 6 x 64 + 2 x 16 = 416 to 2 x 96 + 64 = 256.
        uint64_t from = 0;
        for (int mip = 0; mip < mipCount; ++mip)
        {
            const int edge = std::max(width >> mip, 1);
            const uint64_t levelSize = SharedTextureData::GetImageSize(edge, edge, format, 1);
            const uint64_t offset = SharedTextureData::GetMipOffset(width, width, format, mip);
            const uint64_t faceSize = SharedTextureData::GetImageSize(width, width, format, mipCount);
            for (int face = 0; face < Cubemap::kFaceCount; ++face, from += levelSize)
                std::memcpy(faceMajor + face * faceSize + offset, levelMajor + from, size_t(levelSize));
        }
    }
}

Cubemap::Cubemap(MemLabelId label)
    : Texture2D(label), m_SourceTextures(label)
{
    m_SourceTextures.resize_initialized(kFaceCount, PPtr<Texture2D>());
}

void Cubemap::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Cubemap>("Cubemap", "", "Core", kClassID));
}

bool Cubemap::InitTexture(int width, int height, uint32_t graphicsFormat, uint32_t flags, void* nativeTexture, int mipCount)
{
    // A count of -1 means mips if the flag is set and the size is above 1. The result decides
    // whether a non-power-of-two face may pass.
    const bool mips = mipCount > 1 || (mipCount == -1 && (flags & kMipChain) != 0 && std::max(width, height) > 1);
    if ((!CubemapDetail::IsPowerOfTwo(width) || !CubemapDetail::IsPowerOfTwo(height)) && !IsNonPowerOfTwoTextureAllowed(mips))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "NPOT Cubemaps are not supported");
        return false;
    }
    if (width != height)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Cubemap faces must be square");
        return false;
    }
    SetStoredColorSpaceNoApply(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    if (!Texture2D::InitTexture(width, height, GraphicsFormatToTextureFormat(graphicsFormat), flags, kFaceCount, mipCount, nativeTexture))
        return false;
    m_TextureDimension = GetDimension();
    return true;
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        m_TextureDimension = GetDimension();
        // Faces are read six at a time from the store: any other layout loads without pixels.
        const bool faces = m_Width == m_Height && (m_TexData != nullptr ? m_TexData->GetImageCount() : m_ImageCount) == kFaceCount;
        // A texture with neither store nor stream has nothing to drop and passes quietly.
        // Otherwise store, stream and count are all cleared, because a stream left behind could
        // still be requested later.
        if (!faces && (m_TexData != nullptr || !m_StreamData.path.empty()))
        {
            TRELM_ERROR_OBJECT(GetInstanceID(), "Cubemap '%s': the stored data holds %d images of %dx%d, not six square faces; the pixels are not loaded",
                GetName(), m_ImageCount, m_Width, m_Height);
            ReleaseTextureData();
            m_StreamData = StreamingInfo();
            m_ImageCount = 0;
        }
    }
}
TRELM_IMPLEMENT_SERIALIZE(Cubemap)

void Cubemap::FillAsyncUploadRequest(AsyncTextureUploadRequest& request)
{
    const int format = m_TextureFormat < 0 ? 5 : m_TextureFormat;
    request.format = format;
    request.path = m_StreamData.path;
    request.fileOffset = m_StreamData.offset;
    // Going through uint32_t first keeps a size with its top bit set from being sign-extended into
    // a huge 64-bit value.
    request.faceSize = uint64_t(uint32_t(m_CompleteImageSize));
    request.imageSize = request.faceSize * uint64_t(uint32_t(std::max(m_ImageCount, 0)));
    // One request covers all faces: imageSize is already the total, so 1344 bytes per face gives
    // 8064 with a count of 1.
    request.imageCount = 1;
    request.width = m_Width;
    request.height = m_Height;
    // The read stays inside the stored stream.
    if (request.imageSize > m_StreamData.size)
        request.imageSize = 0;
    TextureSettings& settings = m_TextureSettings;
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = TextureSettings::kWrapClamp;
    // The level count is taken from the settings already in the request, so the caller must have
    // packed it before this call.
    request.settings = PackAsyncTextureSettings(AsyncTextureMipCount(request.settings), settings.m_Aniso, GetDimension(), m_LightmapFormat,
        settings.m_FilterMode, settings.m_WrapU, settings.m_WrapV, settings.m_WrapW);
    if (HasMipMap())
        request.flags |= kAsyncTextureHasMips;
    m_IsUploaded.store(true);
}

void Cubemap::UploadTexture()
{
    // A device size that is not square is reported but does not stop the upload; a store without
    // six square faces does.
    if (GetGPUWidth() != GetGPUHeight() || m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
        // The upload reads six faces of the stored size: a store of another layout is not read.
        if (m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount || m_TexData->GetWidth() != m_TexData->GetHeight())
            return;
    }
    if (!m_TexData->HasData() || !IsGfxDeviceValid())
        return;
    UnshareTextureData();
    SharedTextureData* store = m_TexData;
    int format = store->GetFormat();
    const bool crunched = IsCrunchTextureFormat(format) || (m_CreationFlags & kCrunched) != 0;
    // Keeps the pixels alive until the device has read them; both ways out below release it.
    store->AddRef();
    const int width = store->GetWidth();
    const int mips = store->GetMipCount();
    uint64_t size = crunched ? store->GetDataSize() : store->GetImageSize() * kFaceCount;
    uint64_t faceSize = crunched ? 0 : store->GetImageSize();
    const uint8_t* data = store->GetData();
    void* decompressed = nullptr;
    dynamic_array<uint8_t> faces(kMemTempAlloc);
    if (crunched)
    {
        // The length is passed as 32 bits; a longer one becomes 0 instead of being cut to a wrong
        // smaller size.
        uint32_t crunchSize = size <= UINT32_MAX ? uint32_t(size) : 0;
        decompressed = DecompressCrunchTextureData(data, crunchSize, format, mips, width, width, kFaceCount, kMemTempAlloc, 0);
        if (decompressed == nullptr)
        {
            store->Release();
            TRELM_ERROR_OBJECT(GetInstanceID(), "Decrunching failed.");
            return;
        }
        faceSize = SharedTextureData::GetImageSize(width, width, format, mips);
        size = faceSize * kFaceCount;
        faces.resize_uninitialized(size_t(size));
        CubemapDetail::ToFaceMajor(static_cast<const uint8_t*>(decompressed), faces.data(), width, format, mips);
        data = faces.data();
    }
    GraphicsFormat graphics = GetGraphicsFormat(format, GetActiveTextureColorSpace() == 1);
    if (graphics == kFormatNone)
        graphics = GetGraphicsFormat(format, false);
    GfxDevice& device = GetGfxDevice();
    device.UploadTextureCube(m_TexID, data, size_t(size), size_t(faceSize), width, int(graphics), mips, crunched ? 5 : 1);
    // The device may still be reading data, which points into the store or into faces, so nothing
    // is freed or released before this returns.
    WaitForUploadedPixelsRead(device);
    if (decompressed != nullptr)
        TRELM_FREE(kMemTempAlloc, decompressed);
    // The device has consumed the pixels: the extra reference goes.
    store->Release();
    RegisterTextureID(m_TexID, this);
    SetWrapModeUVW(TextureSettings::kWrapClamp);
    ApplySettings();
    m_IsUploaded.store(true);
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Cubemap::RebuildMipMap()
{
    // A texture without a mip chain returns quietly, not as an error; the format and face checks
    // follow before the base class rebuilds the levels.
    if (!HasMipMap())
        return;
    if (SharedTextureData::IsBlockCompressed(m_TextureFormat))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Cubemap must have 6 faces");
        return;
    }
    Texture2D::RebuildMipMap();
}
