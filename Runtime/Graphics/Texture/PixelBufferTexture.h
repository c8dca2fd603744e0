#pragma once
// PixelBufferTexture: what the 3-D texture, the 2-D texture array and the cube-map array share:
// pixels in a GraphicsFormat held in one plain CPU buffer (mip levels, slices or faces back to
// back, as each class lays them out), uploaded as one device texture, kept or dropped by
// readability, and stored as a typeless block or as a stream in a resource file. A stored layout
// whose pixel bytes are not exactly what its sizes, format and mip count give loads without
// pixels, with one error naming the texture. Main thread.

#include "Runtime/Graphics/Texture/Texture.h"

#include <cstdint>

class PixelBufferTexture : public Texture
{
public:
    explicit PixelBufferTexture(MemLabelId label) : Texture(label) {}

    // --- Object overrides ---
    // Deletes the device copy, then the base clean-up.
    void CleanupOnUnregister() override;
    // Uploads (streamed pixels first) unless mode is 4 alone and there are no pixels.
    void AwakeFromLoad(int mode) override;
    // Queues the streamed pixels.
    void AwakeFromLoadThreaded() override;
    void Reset() override;
    size_t GetExtraMemorySize() const override { return size_t(m_DataSize); }

    // --- Texture overrides ---
    // Point filtering when the device cannot filter the format.
    void ApplySettings() override;
    bool CanReload() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    // The top level of the first slice (or face).
    bool ExtractImage(const ImageReference& destination, int blitMode, bool mipForSize, int imageIndex) const override;

    // --- Pixel buffer ---
    virtual void UploadTexture() = 0;
    virtual void RebuildMipMap() = 0;
    // Rebuilds the mips when asked, then uploads.
    void Apply(bool updateMipmaps);
    // Frees the CPU buffer and the device copy.
    void DeleteImageData();
    // A layout within the stored form's own limits, whatever this device holds (the data
    // builder's textures): pixels zeroed. False, with the texture unchanged, outside them.
    bool InitStoredLayout(int width, int height, int depth, uint32_t graphicsFormat, int mipCount);

    uint32_t GetGraphicsFormat() const { return m_Format; }
    uint8_t* GetImageData() { return m_Data; }
    const uint8_t* GetImageData() const { return m_Data; }
    uint64_t GetImageDataSize() const { return m_DataSize; }
    // Bytes of one slice (2-D arrays) or face (cube-map arrays) with its mip chain.
    uint64_t GetSliceDataSize() const { return m_SliceDataSize; }
    bool IsUploaded() const { return m_TextureUploaded; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

protected:
    ~PixelBufferTexture() override;

    // The class's name in messages ("Texture3D").
    virtual const char* GetKindName() const = 0;
    // The bytes the current sizes, format and mip count give; 0 when they are out of the
    // class's range (a stored layout then loads without pixels).
    virtual uint64_t ComputeExpectedDataSize() const = 0;

    // A new buffer of size bytes (plus padding) filled with fill, replacing the current one;
    // false (nothing changed) when it cannot be allocated.
    bool ReplaceData(uint64_t size, uint64_t padding, uint8_t fill);
    // The common end of an upload: the texture registered under its handle, settings and name
    // applied, the CPU copy dropped when not readable.
    void FinishUpload();
    // The error-free part of making a layout: sizes, format, colour space from the format, mip
    // count, slice size and texel sizes taken as given.
    void AdoptLayout(int width, int height, int depth, uint32_t graphicsFormat, int mipCount, uint64_t sliceSize);
    // The bytes of one slice or face of a total of size bytes (0 for a volume).
    uint64_t SliceSizeOf(uint64_t size) const;
    // The format and sizes every array layout checks against the device's limit; false, with one
    // error naming shownName, for an invalid format or a width or height outside 1..that limit.
    bool CheckArrayFormatAndSize(const char* shownName, uint32_t graphicsFormat, int width, int height) const;
    // False when there is nothing to rebuild; also, with compressedError logged, for a block format.
    bool CanRebuildMips(const char* compressedError) const;
    // The streamed-upload fields every kind fills alike; uncompressedSize: the pixels' bytes for
    // the request's mip count.
    void FillStreamedUploadRequest(AsyncTextureUploadRequest& request, uint64_t uncompressedSize);
    // Regenerates the mips of each of count slices of width x height (m_SliceDataSize apart)
    // from its top level, within the levels the texture keeps.
    void RebuildSliceMips(int count, int width, int height);
    // The stored form's common tail, from "m_DataSize" on: the settings, readability, then the
    // pixel block and stream. storedFormat: the "m_Format" transferred before it.
    template<class TransferFunction>
    void TransferDataSizeAndPixels(TransferFunction& transfer, int32_t storedFormat, bool storedAsTextureFormat);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // Depth, slice count, or cube-map count.
    int32_t m_Depth = 0;
    uint32_t m_Format = 0;
    uint8_t* m_Data = nullptr;
    uint64_t m_DataSize = 0;
    uint64_t m_SliceDataSize = 0;
    bool m_TextureUploaded = false;
    bool m_IsReadable = true;

private:
    // After reading the stored format: a version-1 TextureFormat becomes its GraphicsFormat,
    // then the format follows the colour space (sRGB in linear projects for colour space 1).
    void FixFormatAfterRead(bool storedAsTextureFormat);
    // "m_DataSize" as written: the pixels' size, or the stream's for streamed pixels.
    uint32_t GetStoredDataSize() const { return m_Data != nullptr ? uint32_t(m_DataSize) : (m_StreamData.path.empty() ? 0 : m_StreamData.size); }
    // The stored pixel block and stream. storedDataSize: the "m_DataSize" read before them.
    template<class TransferFunction>
    void TransferPixelData(TransferFunction& transfer, uint32_t storedDataSize);
};
