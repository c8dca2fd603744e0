/*
 * Implements 2-D textures on top of the shared pixel store: creation, transfer, mip rebuilding,
 * upload and unload. Pixels come from serialized image data, which fill m_TexData, or from a
 * stream file, where the store holds no bytes and the base class runs the asynchronous upload.
 * UploadTexture sends the store to the device, first building device-sized images when the stored
 * size cannot be used as it is; a second handle may then carry the unscaled pixels. Writers
 * unshare the store before changing it, and textures that are not readable drop it after a
 * successful upload.
 */
#include "Runtime/Graphics/Texture/Texture2D.h"

#include "Runtime/Graphics/Texture/TextureStreamingHooks.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageMipMaps.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Texture2D"

TypeRecord Texture2D::s_TypeRecord = { nullptr, nullptr, "Texture2D", "", "Core", Texture2D::kClassID, -1, TypeRecord::kUnnumbered, 0, false, false, false, false, nullptr, 0 };
Object* Texture2D::Produce(MemLabelId label, int) { return TRELM_NEW(Texture2D, label)(label); }

namespace
{
    int NextPowerOfTwo(int value)
    {
        // Gives the smallest power of two not below value: 100 becomes 128, 128 stays, and 0 or
        // less gives 1. Stopping at 2^30 keeps the shift from overflowing.
        int result = 1;
        while (result < value && result < (1 << 30))
            result <<= 1;
        return result;
    }

    int CrunchFormatOf(int format)
    {
        // Formats without an entry come back unchanged, and so do the results themselves: 10 gives
        // 28, and 28 stays 28. Mapping twice does no harm.
        switch (format)
        {
            case 10: return 28;
            case 12: return 29;
            case 34: return 64;
            case 47: return 65;
            default: return format;
        }
    }

    int FullChain(int width, int height, int format)
    {
        // The floor of 1 keeps a texture from ending up without a level.
        return std::max(1, ComputeMipCount(width, height, 1, GetGraphicsFormat(format, false)));
    }

    // The levels a texture of this size keeps for a requested count: the count when the full
    // chain of the device size has that many, else 1.
    int KeptMipCount(int width, int height, int format, int requested)
    {
        // The limit comes from the device size, which can be larger than the stored one. If that
        // chain has 4 levels, a request for 4 is kept, while 5, 0 and -1 all become 1.
        const int fullChain = FullChain(Texture2D::GetTextureSizeForDevice(width, true, format), Texture2D::GetTextureSizeForDevice(height, true, format), format);
        return requested > 0 && requested <= fullChain ? requested : 1;
    }

    MemLabelId PixelLabel(MemLabelId objectLabel)
    {
        // Objects made under the texture cache label keep their pixels under it too; the pixels of
        // all others are counted as texture memory.
        return objectLabel.identifier == kMemTextureCacheId ? objectLabel : kMemTexture;
    }

    // Stored pixels of the other byte order: 16-bit units of formats 2, 7, 13; 32-bit of 6.
    void SwapPixelUnits(uint8_t* data, size_t size, int format)
    {
        // A unit of 0 skips the loop, so other formats stay as read. An incomplete unit at the end
        // is left alone: with 2-byte units and 5 bytes, two pairs are swapped and the last byte
        // stays.
        const size_t unit = (format == 2 || format == 7 || format == 13) ? 2 : format == 6 ? 4 : 0;
        for (size_t i = 0; unit != 0 && i + unit <= size; i += unit)
            std::reverse(data + i, data + i + unit);
    }
}

Texture2D::Texture2D(MemLabelId label)
    : Texture(label)
{
    // The second handle, used for the unscaled copy, is reserved up front, whether or not an
    // upload ever needs it. Without a device it stays 0.
    if (IsGfxDeviceValid())
        m_UnscaledTexID = GetGfxDevice().AllocateTextureIDValue();
}

namespace
{
    // Streaming plugs in through these function pointers. A null pointer means that nobody
    // listens, so callers test each one before the call.
    TextureStreamingHooks s_StreamingHooks;
}

void SetTextureStreamingHooks(const TextureStreamingHooks& hooks)
{
    s_StreamingHooks = hooks;
}

const TextureStreamingHooks& GetTextureStreamingHooks()
{
    return s_StreamingHooks;
}

Texture2D::~Texture2D()
{
    // Gives up this texture's reference; a store with other owners lives on. Device textures and
    // handles are dealt with in CleanupOnUnregister instead.
    ReleaseTextureData();
}

void Texture2D::RegisterClass()
{
    // Registered as abstract, in keeping with its Produce, which returns null.
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Texture>("Texture", "", "Core", Texture::kClassID, kTypeIsAbstract));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Texture2D>("Texture2D", "", "Core", kClassID));
}

void Texture2D::CleanupOnUnregister()
{
    // Streaming is told first, while the texture still has its size, its format and its device
    // texture.
    if (s_StreamingHooks.removeTexture != nullptr)
        s_StreamingHooks.removeTexture(*this);
    // Forced, so that a texture marked m_CannotReload is deleted from the device as well. The
    // deletion uses both handles, which is why they are freed afterwards.
    UnloadFromGfxDevice(true);
    if (m_UnscaledTexID != 0)
    {
        UnregisterTextureID(m_UnscaledTexID);
        if (IsGfxDeviceValid())
            GetGfxDevice().FreeTextureIDValue(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    // Comes last because it frees and clears m_TexID, which the unload above still needs.
    Super::CleanupOnUnregister();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings = TextureSettings();
    m_StreamingMipmaps = false;
    m_StreamingMipmapsPriority = 0;
    // -1 stands for a texture streaming does not know; InitTexture tests for it before it calls
    // the hooks.
    m_StreamingIndex = -1;
}

// ---------------------------------------------------------------- storage

int Texture2D::GetTextureSizeForDevice(int size, bool mipmapped, int format)
{
    // Sizes read from data may be anything: the arithmetic stays in range (a size past the
    // limit is refused before it is used).
    if (size <= 0 || size > (1 << 30))
        return size;
    const int alignment = std::max(GetTextureFormatSizeAlignment(format), 1);
    // Rounds up to whole blocks: 5 with an alignment of 4 gives (5 + 3) / 4 * 4 = 8. The cap of
    // 2^30 is the largest value NextPowerOfTwo can return.
    size = int(std::min<int64_t>((int64_t(size) + alignment - 1) / alignment * alignment, 1 << 30));
    // Follows the alignment step: 98 with alignment 4 becomes 100, and then 128 where other sizes
    // are not allowed.
    if (!IsNonPowerOfTwoTextureAllowed(mipmapped))
        size = NextPowerOfTwo(size);
    return size;
}

bool Texture2D::IsNonPowerOfTwoUsable() const
{
    // Restricted support rules out just the combination of such a size with mip levels; a single
    // level can still be used directly.
    return !(GetGraphicsCaps().npotSupport == NPOTSupport::kRestricted && HasMipMap());
}

void Texture2D::UpdateDeviceSize()
{
    // A negative format has no alignment of its own, so format 5 stands in for the size
    // calculation.
    const int format = m_TextureFormat < 0 ? 5 : m_TextureFormat;
    // With an alignment of 1 and power-of-two sizes required, 100x50 becomes 128x64 and the texel
    // size 1/128 by 1/64. Size, mip count and format must be set before this runs.
    m_GPUWidth = GetTextureSizeForDevice(m_Width, m_MipCount > 1, format);
    m_GPUHeight = GetTextureSizeForDevice(m_Height, m_MipCount > 1, format);
    m_TexelSizeX = m_GPUWidth > 0 ? 1.0f / float(m_GPUWidth) : 1.0f;
    m_TexelSizeY = m_GPUHeight > 0 ? 1.0f / float(m_GPUHeight) : 1.0f;
    // Judged by the stored size, unlike the device size above, which may already be rounded up.
    m_IsPowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
}

bool Texture2D::InitTexture(int width, int height, int format, uint32_t flags, int imageCount, int mipCount, void* nativeTexture)
{
    // The unsigned comparison refuses negative sizes as well, since -1 becomes 4294967295. A size
    // of 0 passes; UploadTexture later returns early for it.
    if (uint32_t(width) > uint32_t(kMaxSize) || uint32_t(height) > uint32_t(kMaxSize))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Texture has out of range width / height");
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Invalid texture format (%d) for Texture2D", format);
        return false;
    }
    // Formats in this range are refused up front when the device lacks them; for other formats no
    // device support is tested here.
    if (format >= 15 && format <= 22 && !GetGraphicsCaps().IsFormatSupported(GetGraphicsFormat(format, false), 1))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "TextureFormat %d is not supported on this platform", format);
        return false;
    }
    if (imageCount < 0)
        return false;
    const bool mipChain = (flags & kMipChain) != 0;
    // -1 leaves the choice to the flags: the full chain of the device size with kMipChain,
    // otherwise one level.
    if (mipCount == -1)
        mipCount = mipChain ? FullChain(GetTextureSizeForDevice(width, true, format), GetTextureSizeForDevice(height, true, format), format) : 1;

    // The store holds every level the texture keeps, so a mip count without the mip flag (or
    // past the chain) never leaves levels outside it for a rebuild or an upload to touch.
    mipCount = KeptMipCount(width, height, format, mipCount);
    uint64_t imageSize = 0;
    // The size of Crunch data does not follow from width and height, so imageSize stays 0 for
    // these formats and the limits below are not tested.
    if (IsCrunchTextureFormat(format))
        flags |= kCrunched;
    else
    {
        imageSize = SharedTextureData::GetImageSize(width, height, format, mipCount);
        const uint64_t total = imageSize * uint64_t(imageCount);
        // One image, all images together, and all images plus the extra pixel each have to fit in
        // 32 bits. An oversized single image is refused by the first test, whatever the product
        // came to.
        if (imageSize > UINT32_MAX || total > UINT32_MAX || total + uint64_t(SharedTextureData::GetExtraPixelBytes(format)) > UINT32_MAX)
            return false;
    }
    // Without a device the native pointer is ignored and the texture gets an ordinary pixel store.
    const bool external = nativeTexture != nullptr && IsGfxDeviceValid();
    if (external)
        flags |= kExternalTexture;
    if ((flags & kCrunched) != 0)
        format = CrunchFormatOf(format);
    // A texture streaming knows leaves it with its old size and format and comes back with the new.
    const bool streamingKnows = m_StreamingIndex != -1 && s_StreamingHooks.removeTexture != nullptr;
    if (streamingKnows)
        s_StreamingHooks.removeTexture(*this);
    // All refusals lie above this call, so an InitTexture that returns false leaves the old pixels
    // and the device texture untouched.
    Recreate(width, height, format, imageSize, flags, imageCount, mipCount);
    // After Recreate, whose unload of what the texture held would take this registration too;
    // as the texture's own kind (a cube map's faces come through here as well).
    if (external)
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, GetDimension());
    if (streamingKnows && s_StreamingHooks.addTexture != nullptr)
        s_StreamingHooks.addTexture(*this);
    return true;
}

bool Texture2D::InitTextureFromGraphicsFormat(int width, int height, uint32_t graphicsFormat, uint32_t flags, int imageCount, int mipCount, void* nativeTexture)
{
    if (!InitTexture(width, height, GraphicsFormatToTextureFormat(graphicsFormat), flags, imageCount, mipCount, nativeTexture))
        return false;
    // The texture format says nothing about sRGB, so that part of the graphics format is kept as
    // the colour space. It is stored without a call to the device; the next ApplySettings passes
    // it on.
    SetStoredColorSpaceNoApply(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    return true;
}

void Texture2D::Recreate(int width, int height, int format, uint64_t imageSize, uint32_t flags, int imageCount, int mipCount)
{
    // The old store goes in both cases; the flag decides whether the device texture survives, so
    // that new pixels can be uploaded under it.
    if ((flags & kKeepDeviceTexture) != 0)
        ReleaseTextureData();
    else
    {
        ReleaseTextureData();
        UnloadFromGfxDevice(false);
    }
    // Assigned after the unload on purpose: UnloadFromGfxDevice reads the old flags to tell a
    // registered native texture from one of its own.
    m_CreationFlags = flags;
    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = int32_t(imageSize);
    m_ImageCount = imageCount;
    m_MipCount = KeptMipCount(width, height, format, mipCount);
    // Needs the size, format and mip count assigned above, since all of them go into the device
    // size.
    UpdateDeviceSize();
    // A texture around a native object has no CPU pixels: m_TexData stays null, and UploadTexture
    // answers with a warning.
    if ((flags & kExternalTexture) == 0)
    {
        // With kNoFill the new bytes are left undefined, so the caller has to write all of them
        // before they are used.
        const uint16_t options = (flags & kNoFill) != 0 ? SharedTextureData::kAllocate : SharedTextureData::kAllocateAndFill;
        m_TexData = SharedTextureData::Create(PixelLabel(GetMemoryLabel()), width, height, format, imageSize, imageCount, m_MipCount, options);
    }
}

void Texture2D::ReleaseTextureData()
{
    if (m_TexData != nullptr)
        m_TexData->Release();
    // Cleared so that a second call, for example from the destructor after an upload dropped the
    // store, does nothing.
    m_TexData = nullptr;
}

int Texture2D::GetImageCount() const
{
    // The store's count wins while there is one; afterwards the member still describes the
    // texture.
    return m_TexData != nullptr ? m_TexData->GetImageCount() : m_ImageCount;
}

void Texture2D::UnshareTextureData()
{
    // A count of 1 means this texture is the sole owner, and writing in place cannot change anyone
    // else's pixels.
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = m_TexData->Clone(PixelLabel(GetMemoryLabel()));
    if (copy == nullptr)
        return;
    // The old store is released after the copy, because that release may free the bytes being
    // copied.
    m_TexData->Release();
    m_TexData = copy;
}

bool Texture2D::GetImageReference(ImageReference& out, int imageIndex, int mip)
{
    if (m_TexData == nullptr)
        return false;
    // The caller receives writable pixels, so the store is made private before a pointer into it
    // is handed out.
    UnshareTextureData();
    // Counts the handing out, not the write itself, so the count rises even when the image or
    // level turns out not to exist.
    ++m_UpdateCount;
    return m_TexData->GetImageReference(out, imageIndex, mip);
}

bool Texture2D::SetSharedTextureData(SharedTextureData* store)
{
    // Layouts are compared when both stores exist; a texture without a store accepts any, and null
    // simply drops the current one.
    if (m_TexData != nullptr && store != nullptr && !m_TexData->HasSameLayout(*store))
        return false;
    // The new reference is taken before the old one is released: when both are the same store with
    // a count of 1, the other order would free it in between.
    if (store != nullptr)
        store->AddRef();
    ReleaseTextureData();
    m_TexData = store;
    return true;
}

// ---------------------------------------------------------------- transfer

template<class TransferFunction>
void Texture2D::TransferImageData(TransferFunction& transfer)
{
    uint32_t count = 0;
    if constexpr (TransferFunction::kIsWriting)
    {
        // The extra pixel behind the images is not written: the count is image size times image
        // count, cut to the bytes that exist. Without bytes it stays 0.
        if (m_TexData != nullptr && m_TexData->HasData())
            count = uint32_t(std::min<uint64_t>(uint64_t(m_TexData->GetImageSize()) * uint64_t(std::max(m_TexData->GetImageCount(), 0)), m_TexData->GetDataSize()));
        transfer.TransferTypelessCount(&count, "image data", 1);
        transfer.TransferTypelessBytes(count, m_TexData != nullptr ? m_TexData->GetData() : nullptr, 1);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        transfer.TransferTypelessCount(&count, "image data", 1);
        // The old pixels go before the new data are checked, so a refused load leaves no store
        // rather than a stale one.
        ReleaseTextureData();
        UnloadFromGfxDevice(false);
        const int format = m_TextureFormat;
        // The casts through uint32_t keep a negative stored value from being sign-extended. Six
        // images of 340 bytes give 2040, and a count other than 0 has to match that exactly.
        const uint64_t expected = uint64_t(uint32_t(m_CompleteImageSize)) * uint64_t(uint32_t(m_ImageCount));
        CachedReader& reader = transfer.GetCachedReader();
        // A position at or past the end gives 0 instead of wrapping round to a huge number.
        const uint64_t left = reader.GetRangeEnd() > reader.GetPosition() ? reader.GetRangeEnd() - reader.GetPosition() : 0;
        // Checks each value before anything is sized from it. Crunch data is exempt from the size
        // comparison, since its bytes do not follow from width, height and mip count.
        const bool layoutSound = uint32_t(m_Width) <= uint32_t(kMaxSize) && uint32_t(m_Height) <= uint32_t(kMaxSize) && m_CompleteImageSize >= 0
            && m_ImageCount >= 0 && IsValidTextureFormat(format) && m_MipCount >= 1 && m_MipCount <= 32
            && (IsCrunchTextureFormat(format) || uint64_t(m_CompleteImageSize) >= SharedTextureData::GetImageSize(m_Width, m_Height, format, m_MipCount));
        // The store is sized from the stored layout: bytes that do not fill it exactly (or a
        // layout its own sizes contradict) are refused, never written past it.
        if (!layoutSound || reader.HasFailed() || (count != 0 && (count != expected || count > left)))
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                "Texture2D '%s': the stored image data (%u bytes) does not match its layout (%dx%d, format %d, %d mips, %d images of %d bytes); the pixels are not loaded",
                GetName(), count, m_Width, m_Height, format, m_MipCount, m_ImageCount, m_CompleteImageSize);
            // Skips the refused bytes without storing them, so the fields after the image data are
            // read from their proper place, and never past the end of the range.
            transfer.TransferTypelessBytes(std::min<uint64_t>(count, left), nullptr, 1);
            // With no images the layout describes 0 bytes, so Transfer also drops a non-empty
            // stream of such a texture, unless its format is a Crunch one.
            m_ImageCount = 0;
            return;
        }
        // Without stored bytes (streamed pixels) the store keeps only the layout: a layout read
        // from data never sizes memory that no stored byte fills.
        const uint16_t options = count == 0 ? 0 : SharedTextureData::kAllocateAndFill;
        m_TexData = SharedTextureData::Create(PixelLabel(GetMemoryLabel()), m_Width, m_Height, format, uint64_t(m_CompleteImageSize), m_ImageCount, m_MipCount, options);
        void* bytes = (m_TexData != nullptr && m_TexData->HasData()) ? m_TexData->GetData() : nullptr;
        // When the store could not allocate its bytes, a count of 0 is passed along with the null
        // pointer.
        transfer.TransferTypelessBytes(bytes != nullptr ? count : 0, bytes, 1);
        // Typeless bytes arrive as they were stored, so the multi-byte pixel formats are put into
        // the machine's byte order here.
        if (bytes != nullptr && count != 0 && (transfer.GetFlags() & kSwapEndianess) != 0)
            SwapPixelUnits(static_cast<uint8_t*>(bytes), count, format);
    }
    else
    {
        // Transfers that neither read nor write pass through the same two steps with a count of 0
        // and no data.
        transfer.TransferTypelessCount(&count, "image data", 1);
        transfer.TransferTypelessBytes(count, nullptr, 1);
    }
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::kIsReading)
        UnshareTextureData();
    Super::Transfer(transfer);

    // The store's layout is preferred because it describes the bytes written further down; the
    // members stand in when the store has been dropped, as after an upload.
    int32_t width = m_TexData != nullptr ? m_TexData->GetWidth() : m_Width;
    int32_t height = m_TexData != nullptr ? m_TexData->GetHeight() : m_Height;
    int32_t imageSize = m_TexData != nullptr ? int32_t(m_TexData->GetImageSize()) : m_CompleteImageSize;
    int32_t format = RemapASTCTextureFormat(m_TextureFormat);
    int32_t mipCount = m_TexData != nullptr ? m_TexData->GetMipCount() : m_MipCount;
    int32_t imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : m_ImageCount;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(imageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(format, "m_TextureFormat", 1);
    // Version 1 stored a bool in place of a mip count. It is turned into a number below, once the
    // size and format are known.
    bool mipMap = false;
    bool oldVersion = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        oldVersion = transfer.IsVersionSmallerOrEqual(1);
    if (oldVersion)
        transfer.Transfer(mipMap, "m_MipMap");
    else
        transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_StreamingMipmaps, "m_StreamingMipmaps");
    transfer.Align();
    transfer.Transfer(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    if constexpr (TransferFunction::kIsReading)
    {
        // These members must be set before TransferImageData runs, since it checks and creates the
        // store from them.
        m_Width = width;
        m_Height = height;
        m_CompleteImageSize = imageSize;
        m_TextureFormat = RemapASTCTextureFormat(format);
        if (IsCrunchTextureFormat(m_TextureFormat))
            m_CreationFlags |= kCrunched;
        m_ImageCount = imageCount;
        // An old texture with mips gets the full chain of its device size; one without gets a
        // single level.
        if (oldVersion)
            mipCount = mipMap ? FullChain(GetTextureSizeForDevice(width, true, m_TextureFormat), GetTextureSizeForDevice(height, true, m_TextureFormat), m_TextureFormat) : 1;
        m_MipCount = mipCount;
        UpdateDeviceSize();
    }
    // Reduces any stored value to 0 or 1, the two values used as a colour-space index.
    m_ColorSpace = m_ColorSpace > 0 ? 1 : 0;

    TransferImageData(transfer);
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    if constexpr (TransferFunction::kIsReading)
    {
        // Streamed pixels must be exactly the images the layout describes.
        const uint64_t expected = uint64_t(uint32_t(m_CompleteImageSize)) * uint64_t(uint32_t(m_ImageCount));
        // Crunch streams are exempt, because their length cannot be worked out from the layout.
        if (!m_StreamData.path.empty() && !IsCrunchTextureFormat(m_TextureFormat) && uint64_t(m_StreamData.size) != expected)
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                "Texture2D '%s': the streamed data (%u bytes) does not match its layout (%llu bytes); it is not loaded", GetName(),
                m_StreamData.size, static_cast<unsigned long long>(expected));
            m_StreamData = StreamingInfo();
        }
        else if (!m_StreamData.path.empty() && !StreamFitsItsFile(m_StreamData, "Texture2D", GetName(), GetInstanceID()))
            m_StreamData = StreamingInfo();
    }
}
TRELM_IMPLEMENT_SERIALIZE(Texture2D)

// ---------------------------------------------------------------- loading and upload

void Texture2D::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // Queued from the loading thread, so reading can begin before AwakeFromLoad waits for the
    // result. Without a stream path this does nothing.
    RequestStreamedUpload(0, true);
}

void Texture2D::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // With this bit set the base class is still woken, but the texture is neither offered to
    // streaming nor uploaded.
    if ((mode & 0x20) != 0)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    // The hook answers with the first level to load; without streaming that is 0, the full
    // texture.
    const int startMip = s_StreamingHooks.addTexture != nullptr ? s_StreamingHooks.addTexture(*this) : 0;
    if (!m_StreamData.path.empty())
    {
        // Streaming takes the texture in at a reduced level: its top levels are not read.
        if (startMip > 0)
            RequestStreamedMipUpload(startMip);
        // Completes whichever request is current: the one from AwakeFromLoadThreaded, or the
        // reduced one that has just replaced it.
        UploadFromStreamData();
        return;
    }
    if (m_TexData != nullptr)
        UploadTexture();
}

bool Texture2D::UploadFromStreamData()
{
    if (m_StreamData.path.empty())
        return false;
    // The unscaled handle is registered when stored and device size differ. Lightmap format 6 has
    // no unscaled copy, so it is left out.
    if ((m_Width != m_GPUWidth || m_Height != m_GPUHeight) && m_LightmapFormat != 6)
        RegisterTextureID(GetUnscaledTextureID(), this);
    const bool uploaded = Super::UploadFromStreamData();
    // The pixels came from the stream file, so the store held just the layout, which the members
    // keep. It is dropped even when the upload failed.
    ReleaseTextureData();
    return uploaded;
}

void Texture2D::FillAsyncUploadRequest(AsyncTextureUploadRequest& request)
{
    const int format = m_TextureFormat < 0 ? 5 : m_TextureFormat;
    const bool crunched = IsCrunchTextureFormat(format);
    // Crunch data is one compressed stream that cannot be entered at a level, so it is read whole
    // with no level skipped here.
    const int skip = crunched ? 0 : ComputeMipsToSkip(request.mipsToSkip, m_Width, m_Height, m_MipCount, false, GetGraphicsCaps().maxTextureSize);
    // The read starts behind the skipped levels. For 256x256 at four bytes a pixel with skip 2,
    // that is 262144 + 65536 = 327680 bytes, and the request becomes 64x64.
    const uint64_t skipped = SharedTextureData::GetMipOffset(m_Width, m_Height, format, skip);
    const int width = std::max(m_Width >> skip, 1);
    const int height = std::max(m_Height >> skip, 1);
    request.format = format;
    request.path = m_StreamData.path;
    request.fileOffset = uint32_t(m_StreamData.offset + skipped);
    request.width = width;
    request.height = height;
    request.imageSize = crunched ? m_StreamData.size : SharedTextureData::GetImageSize(width, height, format, m_MipCount - skip);
    request.imageCount = std::max(m_ImageCount, 0);
    if (m_MipCount > 1)
        request.flags |= kAsyncTextureHasMips;
    // The read stays inside the stored stream, whose offset the file's 32-bit offsets reach.
    if (skipped + request.imageSize * uint64_t(request.imageCount) > m_StreamData.size || uint64_t(m_StreamData.offset) + skipped > UINT32_MAX)
        request.imageSize = 0;

    const int alignment = std::max(GetTextureFormatSizeAlignment(format), 1);
    const bool aligned = m_Width % alignment == 0 && m_Height % alignment == 0;
    // Here the stored size can go to the device as it is, so the texel size follows it.
    if (aligned && (m_IsPowerOfTwo || IsNonPowerOfTwoUsable()))
    {
        m_TexelSizeX = 1.0f / float(std::max(m_Width, 1));
        m_TexelSizeY = 1.0f / float(std::max(m_Height, 1));
    }
    else
    {
        request.flags |= kAsyncTextureConvert;
        const int mips = std::max(m_MipCount - skip, 1);
        const int gpuWidth = std::max(m_GPUWidth >> skip, 1);
        const int gpuHeight = std::max(m_GPUHeight >> skip, 1);
        // Block formats cannot be scaled as blocks, so the scaled set uses format 4; the second
        // set has the same size but keeps the stored format.
        const int deviceFormat = SharedTextureData::IsBlockCompressed(format) ? 4 : format;
        request.deviceSizeImages = AsyncTextureImageSet{nullptr, SharedTextureData::GetImageSize(gpuWidth, gpuHeight, deviceFormat, mips), gpuWidth, gpuHeight, request.imageCount, deviceFormat};
        request.storedSizeImages = AsyncTextureImageSet{nullptr, SharedTextureData::GetImageSize(gpuWidth, gpuHeight, format, mips), gpuWidth, gpuHeight, request.imageCount, format};
        if (m_LightmapFormat == 6)
        {
            // Keeps the full device size in step with the reduced one: a width of 5 with skip 1
            // gives 2 and is noted as 4.
            m_GPUWidth = gpuWidth << skip;
            m_GPUHeight = gpuHeight << skip;
        }
    }
    // The low byte of settings holds the mip count, packed from the full count by
    // FillUploadRequestCommon. It is replaced by the levels that remain: 10 with 2 skipped gives
    // 8.
    request.settings = (request.settings & ~0xFFu) | uint32_t(std::max(m_MipCount - skip, 1));
    const bool sameSize = width == std::max(m_GPUWidth >> skip, 1) && height == std::max(m_GPUHeight >> skip, 1);
    if (!sameSize && m_LightmapFormat != 6)
    {
        request.flags |= kAsyncTextureUnscaledCopy;
        // Noted now, so that ApplySettings and UnloadFromGfxDevice include the second handle.
        m_HasUnscaledCopy = true;
        request.unscaledTextureID = m_UnscaledTexID;
    }
    // One image the device takes as stored: the device may make it itself on a job, in one go
    // or in steps (its two answers). Tools load textures without a device.
    GfxDevice* device = GetUncheckedGfxDevice();
    bool staged = false;
    if (device != nullptr && !crunched && (request.flags & (kAsyncTextureConvert | kAsyncTextureUnscaledCopy)) == 0 && request.imageCount == 1
        && request.imageSize != 0 && device->CanCreateTextureAsync(request.textureID, 2, &staged))
        request.flags |= staged ? kAsyncTextureDeviceCreates | kAsyncTextureStagedCreation : kAsyncTextureDeviceCreates;
    // Set as soon as the request is filled, since UnloadFromGfxDevice uses this flag to decide
    // whether there is a device texture to delete.
    m_IsUploaded.store(true);
}

namespace
{
    // One upload of store's images under texture.
    bool UploadStore(GfxDevice& device, TextureID texture, const SharedTextureData& store, int32_t uploadFlags, const Texture2D& owner, int lightmapFormat, bool padded)
    {
        TextureUploadDesc desc;
        desc.texture = texture;
        desc.data = store.GetData();
        // Leaves out the extra pixel the store keeps behind its images.
        desc.dataSize = store.GetImageSize() * uint64_t(std::max(store.GetImageCount(), 0));
        desc.width = store.GetWidth();
        desc.height = store.GetHeight();
        desc.mipCount = store.GetMipCount();
        desc.format = store.GetFormat();
        desc.forcedFallbackFormat = owner.GetForcedFallbackFormat();
        desc.uploadFlags = uploadFlags;
        desc.lightmapFormat = lightmapFormat;
        desc.colorSpace = owner.GetActiveTextureColorSpace();
        // The store is passed whole; the process-wide limit tells the upload how many top levels
        // to leave out.
        desc.mipsToSkip = Texture::GetMasterTextureLimit();
        desc.padded = padded;
        desc.downscaleFallback = owner.GetDownscaleFallback();
        return UploadTexture2DData(device, desc);
    }
}

bool Texture2D::PrepareDeviceSizedImages(SharedTextureData*& main, SharedTextureData*& unscaled)
{
    // On success each out parameter holds one reference that the caller must release. On failure
    // both are left as they were, and the images built so far are released here.
    SharedTextureData& store = *m_TexData;
    const int format = store.GetFormat();
    const bool compressed = SharedTextureData::IsBlockCompressed(format);
    // PVRTC blocks depend on their neighbours: they cannot be placed in a larger image. Crunch
    // streams are no blocks at all until decompressed.
    if (IsPvrtcTextureFormat(format) || IsCrunchTextureFormat(format))
        return false;
    const int mips = store.GetMipCount();
    const int images = store.GetImageCount();
    // The stored levels in device-sized ones, unscaled: block rows padded, pixels extended.
    SharedTextureData* padded = SharedTextureData::Create(kMemTextureCache, m_GPUWidth, m_GPUHeight, format,
        SharedTextureData::GetImageSize(m_GPUWidth, m_GPUHeight, format, mips), images, mips, SharedTextureData::kAllocateAndFill);
    bool ok = padded != nullptr && padded->HasData();
    for (int image = 0; ok && image < images; ++image)
        for (int mip = 0; ok && mip < mips; ++mip)
        {
            // Sizes are halved per level and never fall below 1. A 100x60 store in a 128x64 device
            // size pairs 50x30 with 64x32 at level 1.
            const int width = std::max(1, store.GetWidth() >> mip), height = std::max(1, store.GetHeight() >> mip);
            const int gpuWidth = std::max(1, m_GPUWidth >> mip), gpuHeight = std::max(1, m_GPUHeight >> mip);
            if (compressed)
            {
                const uint64_t from = uint64_t(image) * store.GetImageSize() + SharedTextureData::GetMipOffset(store.GetWidth(), store.GetHeight(), format, mip);
                const uint64_t to = uint64_t(image) * padded->GetImageSize() + SharedTextureData::GetMipOffset(m_GPUWidth, m_GPUHeight, format, mip);
                // Whole blocks are copied without decoding, so this set keeps its compressed
                // format.
                CopyCompressedImagePadded(format, store.GetData() + from, width, height, padded->GetData() + to, gpuWidth, gpuHeight, true);
                continue;
            }
            ImageReference level;
            // Blit mode 0 copies the pixels unscaled and repeats the last column and row over the
            // rest of the larger level.
            ok = padded->GetImageReference(level, image, mip) && store.ExtractImage(level, 0, true, image);
        }
    if (!ok)
    {
        if (padded != nullptr)
            padded->Release();
        return false;
    }
    if (m_LightmapFormat == 6)
    {
        // Format 6 is never scaled: the padded images become the main texture. The original store
        // takes the other place, with a reference of its own so that the caller can release both
        // alike.
        main = padded;
        unscaled = m_TexData;
        unscaled->AddRef();
        return true;
    }
    // Each device level from the stored level nearest its size, scaled (block formats decoded
    // to RGBA32).
    const int mainFormat = compressed ? 4 : format;
    SharedTextureData* scaled = SharedTextureData::Create(kMemTextureCache, m_GPUWidth, m_GPUHeight, mainFormat,
        SharedTextureData::GetImageSize(m_GPUWidth, m_GPUHeight, mainFormat, mips), images, mips, SharedTextureData::kAllocateAndFill);
    ok = scaled != nullptr && scaled->HasData();
    for (int image = 0; ok && image < images; ++image)
        for (int mip = 0; ok && mip < mips; ++mip)
        {
            ImageReference level;
            // Reads from the store, not from the padded images, so the repeated borders do not get
            // scaled in.
            ok = scaled->GetImageReference(level, image, mip) && store.ExtractImage(level, kImageBlitBoxScale, true, image);
        }
    if (!ok)
    {
        padded->Release();
        if (scaled != nullptr)
            scaled->Release();
        return false;
    }
    main = scaled;
    unscaled = padded;
    return true;
}

void Texture2D::UploadTexture()
{
    if (m_TexData == nullptr)
    {
        if ((m_CreationFlags & kExternalTexture) != 0)
            TRELM_WARNING_OBJECT(GetInstanceID(), "You are trying to upload data for texture created with external texture pointer");
        else
            TRELM_ERROR_OBJECT(GetInstanceID(), "No texture data available to upload");
        return;
    }
    // An empty texture, or a run without a device, is no error: there is simply nothing to upload.
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || !IsGfxDeviceValid())
        return;
    if (!m_TexData->HasData())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "No texture data available to upload");
        return;
    }
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    const int format = m_TexData->GetFormat();
    const int alignment = std::max(GetTextureFormatSizeAlignment(format), 1);
    // Crunch data is decompressed by the upload itself, at its stored size.
    const bool usable = IsCrunchTextureFormat(format)
        || (m_Width % alignment == 0 && m_Height % alignment == 0 && (m_IsPowerOfTwo || IsNonPowerOfTwoUsable()));
    SharedTextureData* main = m_TexData;
    SharedTextureData* unscaled = m_TexData;
    // Main and unscaled are the same store here. Each takes its own reference, so the releases
    // below work the same way on both paths.
    if (usable && m_LightmapFormat != 6)
    {
        main->AddRef();
        unscaled->AddRef();
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
    else if (!PrepareDeviceSizedImages(main, unscaled))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
            "Texture2D '%s' of %dx%d cannot be prepared at its device size %dx%d (its pixels cannot be decoded)", GetName(), m_Width, m_Height, m_GPUWidth, m_GPUHeight);
        return;
    }
    if (m_LightmapFormat == 6)
    {
        // The main images decide the device size, and the texel size has to follow because the
        // padding is part of the texture.
        m_GPUWidth = main->GetWidth();
        m_GPUHeight = main->GetHeight();
        m_TexelSizeX = 1.0f / float(m_GPUWidth);
        m_TexelSizeY = 1.0f / float(m_GPUHeight);
    }

    const int32_t flags = kUploadFlagAlways | (m_IsReadable ? kUploadFlagReadable : 0) | (IsCrunchTextureFormat(format) || (m_CreationFlags & kCrunched) != 0 ? kUploadFlagCrunched : 0)
        | ((m_CreationFlags & kUploadFlag3) != 0 ? kUploadFlagCreation5 : 0);
    GfxDevice& device = GetGfxDevice();
    // Tells the upload that the pixels fill only part of the image, as when a 100x60 store lies in
    // a 128x64 one.
    const bool padded = m_LightmapFormat == 6 && (m_TexData->GetWidth() < main->GetWidth() || m_TexData->GetHeight() < main->GetHeight());
    const bool uploaded = UploadStore(device, m_TexID, *main, flags, *this, m_LightmapFormat, padded);
    // The release that follows may free these bytes, so the device has to be done reading them
    // first.
    WaitForUploadedPixelsRead(device);
    main->Release();
    if (!uploaded)
    {
        unscaled->Release();
        return;
    }
    RegisterTextureID(m_TexID, this);
    m_IsUploaded.store(true);
    m_HasUnscaledCopy = false;
    // At equal sizes the main texture already shows the stored pixels 1:1, and format 6 goes
    // without a second copy.
    if ((m_Width == m_GPUWidth && m_Height == m_GPUHeight) || m_LightmapFormat == 6)
        unscaled->Release();
    else
    {
        // The unscaled copy samples the stored pixels 1:1.
        m_HasUnscaledCopy = true;
        UploadStore(device, m_UnscaledTexID, *unscaled, kUploadFlagAlways, *this, m_LightmapFormat, false);
        WaitForUploadedPixelsRead(device);
        unscaled->Release();
        RegisterTextureID(m_UnscaledTexID, this);
        // The texel size goes by the stored size here, although the main texture has the device
        // size.
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
    // Follows the decision about the unscaled copy, so that the settings reach both handles when
    // there are two.
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    // Drops the CPU copy after a successful upload; a failed one has returned earlier and keeps it
    // for another attempt.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Texture2D::ApplySettings()
{
    if (!IsGfxDeviceValid())
        return;
    const int format = m_TextureFormat < 0 ? 5 : m_TextureFormat;
    m_TextureSettings.ValidateFilterForGraphicsFormat(GetGraphicsFormat(format, false));
    const int colorSpace = GetActiveTextureColorSpace();
    // The base class judges power-of-two by the device size; here the stored size decides.
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, GetShadowSamplingMode(), !m_IsPowerOfTwo);
    if (m_HasUnscaledCopy)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace, GetShadowSamplingMode(), !m_IsPowerOfTwo);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Set before the upload, because UploadTexture reads it at its end and then drops the
        // store. With the pixels gone nothing could restore the texture, so m_CannotReload keeps
        // an unforced unload from deleting it.
        m_IsReadable = false;
        m_CannotReload = true;
    }
    const int format = m_TextureFormat < 0 ? 5 : m_TextureFormat;
    // Block-compressed levels cannot be rebuilt from level 0, so they are uploaded as they stand.
    if (updateMipmaps && !SharedTextureData::IsBlockCompressed(format))
        RebuildMipMapsAndUpload();
    else
        UploadWithoutMipRebuild();
}

void Texture2D::RebuildMipMapsAndUpload()
{
    RebuildMipMap();
    UploadTexture();
}

void Texture2D::RebuildMipMap()
{
    // Without pixels, or with a single level and no mip flag, there is nothing to build.
    if (m_TexData == nullptr || !m_TexData->HasData() || ((m_CreationFlags & kMipChain) == 0 && !HasMipMap()))
        return;
    if (SharedTextureData::IsBlockCompressed(m_TexData->GetFormat()))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // The levels are rewritten in place, so other owners of the store must not share it any
    // longer. The pointers below are taken afterwards because this can replace the store.
    UnshareTextureData();
    const int width = m_TexData->GetWidth();
    const int height = m_TexData->GetHeight();
    const int format = m_TexData->GetFormat();
    // The image routine fills the whole chain: a shorter chain is built aside and its levels
    // copied back, so nothing past the image is written.
    const uint64_t fullSize = SharedTextureData::GetImageSize(width, height, format, FullChain(width, height, format));
    const uint64_t keptSize = SharedTextureData::GetImageSize(width, height, format, m_TexData->GetMipCount());
    dynamic_array<uint8_t> chain(kMemTempAlloc);
    // An 8x8 image at four bytes a pixel takes 256 + 64 + 16 + 4 = 340 bytes for the full chain.
    // With 2 levels kept the store has room for 320, so the chain is built in this buffer; if the
    // full chain is no larger, the buffer stays empty.
    if (fullSize > keptSize)
        chain.resize_uninitialized(size_t(fullSize));
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        uint8_t* pixels = m_TexData->GetData() + uint64_t(image) * m_TexData->GetImageSize();
        if (chain.empty())
        {
            CreateMipMaps(pixels, width, height, 1, format);
            continue;
        }
        // Level 0 is the sole input; the smaller levels are made from it, and the kept ones are
        // copied back over the old.
        std::memcpy(chain.data(), pixels, size_t(SharedTextureData::GetImageSize(width, height, format, 1)));
        CreateMipMaps(chain.data(), width, height, 1, format);
        std::memcpy(pixels, chain.data(), size_t(keptSize));
    }
}

bool Texture2D::UploadImageData(const ImageReference& image, int32_t uploadFlags)
{
    // Meant for textures without a store: the image has to match the size and format exactly,
    // since nothing is converted or scaled here.
    if (m_TexData != nullptr || image.GetImageData() == nullptr || image.GetWidth() != m_Width || image.GetHeight() != m_Height
        || image.GetFormat() != m_TextureFormat || !IsGfxDeviceValid())
        return false;
    // The device takes packed rows: other row strides would skew the pixels.
    const uint64_t rowBytes = GetRowBytesForTextureFormat(image.GetWidth(), image.GetFormat());
    // With 3-byte pixels and a width of 3 a packed row has 9 bytes, so an image whose rows take 12
    // is refused.
    if (SharedTextureData::IsBlockCompressed(image.GetFormat()) || uint64_t(image.GetRowBytes()) != rowBytes)
        return false;
    const uint64_t size = rowBytes * uint64_t(image.GetHeight());
    GfxDevice& device = GetGfxDevice();
    // The first call creates the device texture with one level; later calls overwrite the pixels
    // of the existing one.
    if (!m_IsUploaded.load())
    {
        TextureUploadDesc desc;
        desc.texture = m_TexID;
        desc.data = image.GetImageData();
        desc.dataSize = size;
        desc.width = image.GetWidth();
        desc.height = image.GetHeight();
        desc.mipCount = 1;
        desc.format = image.GetFormat();
        desc.forcedFallbackFormat = m_ForcedFallbackFormat;
        desc.uploadFlags = uploadFlags;
        desc.lightmapFormat = 0;
        desc.colorSpace = GetActiveTextureColorSpace();
        desc.mipsToSkip = GetMasterTextureLimit();
        desc.downscaleFallback = m_DownscaleFallback;
        RegisterTextureID(m_TexID, this);
        // The caller's image may change once this returns.
        const bool uploaded = UploadTexture2DData(device, desc);
        WaitForUploadedPixelsRead(device);
        if (!uploaded)
            return false;
        ApplySettings();
        // Set after success alone, so a failed first upload is tried as a full creation again next
        // time.
        m_IsUploaded.store(true);
        return true;
    }
    // Asks for the sRGB variant when the active colour space is 1; a format without one falls back
    // to its plain variant.
    GraphicsFormat graphics = GetGraphicsFormat(image.GetFormat(), GetActiveTextureColorSpace() == 1);
    if (graphics == kFormatNone)
        graphics = GetGraphicsFormat(image.GetFormat(), false);
    device.UploadTextureSubData2D(m_TexID, image.GetImageData(), size_t(size), 0, 0, 0, image.GetWidth(), image.GetHeight(), int(graphics), uint32_t(uploadFlags));
    WaitForUploadedPixelsRead(device);
    return true;
}

bool Texture2D::ExtractImage(const ImageReference& destination, int blitMode, bool mipForSize, int imageIndex) const
{
    // Without pixels the base class reports the error and returns false.
    if (m_TexData == nullptr || !m_TexData->HasData())
        return Super::ExtractImage(destination, blitMode, mipForSize, imageIndex);
    return m_TexData->ExtractImage(destination, blitMode, mipForSize, imageIndex);
}

bool Texture2D::RequestStreamedMipUpload(int level)
{
    // Brings the level into 0 to m_MipCount: -1 becomes 0, and 12 on a texture with 10 levels
    // becomes 10. The request waits for a pending one before replacing it.
    return RequestStreamedUpload(std::min(std::max(level, 0), m_MipCount), true);
}

bool Texture2D::IsStreamedUploadDone() const
{
    const AsyncUploadManager* manager = GetAsyncUploadManager();
    // No request and no manager both count as done, so a caller polling this does not wait for
    // something that will never finish.
    return m_AsyncUploadHandle.IsNull() || manager == nullptr || manager->IsFenceDone(m_AsyncUploadHandle);
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    if (m_CannotReload && !force)
        return;
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    // Reads and clears the flag in one step, so a repeated unload does not delete the texture
    // twice.
    if (m_IsUploaded.exchange(false))
        device.DeleteTexture(m_TexID);
    else if ((m_CreationFlags & kExternalTexture) != 0)
        device.UnregisterNativeTexture(m_TexID);
    if (m_HasUnscaledCopy)
    {
        device.DeleteTexture(m_UnscaledTexID);
        m_HasUnscaledCopy = false;
    }
}

void Texture2D::UploadToGfxDevice()
{
    // Evaluated from left to right: a texture that cannot be reloaded stops here, and
    // ReloadFromFile returns true when it has taken over the work. What remains has pixels in
    // memory or is readable, and still needs a store to upload from.
    if (m_CannotReload || ReloadFromFile(m_TexData != nullptr && m_TexData->HasData(), m_IsReadable) || m_TexData == nullptr)
        return;
    UploadTexture();
}

bool Texture2D::CanReload() const
{
    // A native texture has no pixels on this side, so nothing could bring it back after an unload.
    if (m_CannotReload || (m_CreationFlags & kExternalTexture) != 0)
        return false;
    // One source is enough: a store in memory, a readable texture, or an object that its file can
    // supply again.
    return m_TexData != nullptr || m_IsReadable || IsPersistentOnDisk();
}
