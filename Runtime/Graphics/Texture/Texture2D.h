#pragma once
// Texture2D: the 2-D texture asset. Its pixels (one or more images, each with its mip chain)
// live in a shared, copy-on-write SharedTextureData; it loads and saves its stored form
// (version 2), validates and (re)creates its storage, uploads to the device, and keeps or drops
// the CPU copy by readability. Pixels kept in a resource file ("m_StreamData") arrive through
// the asynchronous upload. Main thread.
// Pixel access: Texture2DPixelAccess.h. Crunched pixels are decompressed by the asynchronous
// upload (AsyncUploadTexture.cpp); the streaming manager reaches textures through
// TextureStreamingHooks.h.

#include "Runtime/Graphics/Texture/Texture.h"

class ImageReference;

class Texture2D : public Texture
{
    TRELM_DECLARE_OBJECT_CLASS(Texture2D, Texture)
    TRELM_DECLARE_SERIALIZE(Texture2D)
public:
    static constexpr int32_t kClassID = 28;
    static constexpr int kMaxSize = 16384;

    // Creation flags.
    static constexpr uint32_t kMipChain = 1 << 0;
    static constexpr uint32_t kNoFill = 1 << 2;
    static constexpr uint32_t kKeepDeviceTexture = 1 << 3;
    static constexpr uint32_t kExternalTexture = 1 << 4;
    static constexpr uint32_t kUploadFlag3 = 1 << 5;
    static constexpr uint32_t kCrunched = 1 << 6;

    explicit Texture2D(MemLabelId label);

    static void RegisterClass();

    // --- Object overrides ---
    void CleanupOnUnregister() override;
    void AwakeFromLoad(int mode) override;
    // Queues the streamed pixels (the after-load step of a loaded texture).
    void AwakeFromLoadThreaded() override;
    void Reset() override;

    // --- Texture overrides ---
    void ApplySettings() override;
    TextureID GetUnscaledTextureID() const override { return m_HasUnscaledCopy ? m_UnscaledTexID : m_TexID; }
    int GetGPUWidth() const override { return m_GPUWidth; }
    int GetGPUHeight() const override { return m_GPUHeight; }
    bool IsNonPowerOfTwoUsable() const override;
    bool CanReload() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return m_TextureDimension; }
    void FillAsyncUploadRequest(AsyncTextureUploadRequest& request) override;
    bool UploadFromStreamData() override;
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(const ImageReference& destination, int blitMode, bool mipForSize, int imageIndex) const override;

    // --- Texture2D operations ---
    virtual void UploadTexture();
    virtual int GetTextureFormat() const { return m_TextureFormat; }
    // Creates or re-creates the storage (mipCount -1: one level, or the full chain with
    // kMipChain). False, with one error naming the values, when the size or format is refused;
    // the texture is unchanged then.
    virtual bool InitTexture(int width, int height, int format, uint32_t flags, int imageCount, int mipCount, void* nativeTexture);
    // InitTexture with the TextureFormat of the graphics format (row 0 past the table), then the
    // stored colour space from its sRGB flag (not applied).
    bool InitTextureFromGraphicsFormat(int width, int height, uint32_t graphicsFormat, uint32_t flags, int imageCount, int mipCount, void* nativeTexture);
    // Replaces the device pixels of a texture that keeps no CPU copy with one level of tightly
    // packed rows of the texture's size and format. False (nothing uploaded) with a CPU copy,
    // for another size, format or row layout, or when the upload fails.
    virtual bool UploadImageData(const ImageReference& image, int32_t uploadFlags);
    virtual void RebuildMipMapsAndUpload();
    virtual void UploadWithoutMipRebuild() { UploadTexture(); }
    // Rebuilds every image's mip chain from its level 0 (logged and skipped for block formats).
    virtual void RebuildMipMap();

    // Uploads the CPU copy, rebuilding the mips first when asked (never for block formats);
    // makeNoLongerReadable drops the CPU copy after the upload.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // Makes the store this texture's own (a copy when others share it).
    void UnshareTextureData();
    // Level mip of image imageIndex for writing: the store is made this texture's own first.
    // False without a CPU copy or for block-compressed pixels.
    bool GetImageReference(ImageReference& out, int imageIndex, int mip);
    // False when another store of a different layout is offered; else the store is shared.
    bool SetSharedTextureData(SharedTextureData* store);
    void ReleaseTextureData();
    SharedTextureData* GetSharedTextureData() const { return m_TexData; }
    int GetImageCount() const;
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // A texture whose CPU copy scripts dropped cannot be reloaded from its data.
    void SetCannotReload(bool cannotReload) { m_CannotReload = cannotReload; }
    bool IsUploaded() const { return m_IsUploaded.load(); }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    uint32_t GetCreationFlags() const { return m_CreationFlags; }

    // Streamed mips: re-queues the streamed upload skipping min(level, mip count) top levels
    // (a negative level as 0); false without streamed pixels.
    bool RequestStreamedMipUpload(int level);
    // True without a pending request, else whether the upload manager finished it.
    bool IsStreamedUploadDone() const;
    // The texture streaming manager's record of the texture (-1: none; below -1 its place in
    // the list of textures that are not streamed).
    void SetStreamingIndex(int index) { m_StreamingIndex = index; }
    int GetStreamingIndex() const { return m_StreamingIndex; }
    // "m_StreamingMipmaps" and "m_StreamingMipmapsPriority": whether streaming may drop the
    // texture's top levels, and its priority (higher keeps detail longer).
    bool IsStreamingMipmaps() const { return m_StreamingMipmaps; }
    int GetStreamingMipmapsPriority() const { return m_StreamingMipmapsPriority; }
    void SetStreamingMipmaps(bool streamed, int priority)
    {
        m_StreamingMipmaps = streamed;
        m_StreamingMipmapsPriority = priority;
    }

    // The size raised to a multiple of the format's size alignment and, for mipmapped
    // textures on a device without full non-power-of-two support, to a power of two.
    static int GetTextureSizeForDevice(int size, bool mipmapped, int format);

protected:
    ~Texture2D() override;

private:
    void Recreate(int width, int height, int format, uint64_t imageSize, uint32_t flags, int imageCount, int mipCount);
    // The device-sized images of a texture the device cannot take at its stored size: main
    // scaled to the device size (RGBA32 for block formats), unscaled the stored pixels placed
    // in device-sized images (for lightmap format 6, main is that and unscaled the store).
    // One reference each for the caller; false when the pixels cannot be decoded.
    bool PrepareDeviceSizedImages(SharedTextureData*& main, SharedTextureData*& unscaled);
    // After a read: the store from the stored layout, sized against the stored byte count.
    template<class TransferFunction>
    void TransferImageData(TransferFunction& transfer);
    void UpdateDeviceSize();

protected:
    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_IsPowerOfTwo = true;
    std::atomic<bool> m_IsUploaded{false};
    bool m_HasUnscaledCopy = false;
    bool m_IsReadable = true;
    bool m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0;
    bool m_CannotReload = false;
    TextureID m_UnscaledTexID = 0;
    int32_t m_StreamingIndex = -1;
};
