#pragma once
// Image file decoders: PngDecoder (libpng) and JpegDecoder (libjpeg-turbo) over a read
// function. Open reads the header (width and height, 0 x 0 after a failure); ReadPixels decodes
// into a destination of the given TextureFormat. Any library error sets the error flag, after
// which every step does nothing. A decoder lives on the stack of one load; any thread.

#include <cstddef>
#include <cstdint>

// Copies up to count bytes to destination; returns how many it delivered.
typedef size_t (*ImageReadFunction)(void* context, void* destination, size_t count);

// Bytes in memory as a read source.
struct MemoryImageSource
{
    const uint8_t* data = nullptr;
    size_t remaining = 0;

    static size_t Read(void* context, void* destination, size_t count);
};

class ImageDecoder
{
public:
    virtual ~ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Stores the reader and reads the header.
    bool Open(void* readContext, ImageReadFunction read);
    virtual bool ReadHeader() = 0;
    // Rows of rowBytes; flipVertically puts the file's first row last in memory (the texture's
    // bottom row is the image's bottom row).
    virtual bool ReadPixels(uint8_t* destination, int rowBytes, bool flipVertically, int textureFormat) = 0;

    bool HasError() const { return m_Error; }
    // The library callbacks' way to the source.
    size_t ReadSource(void* destination, size_t count) { return m_Read != nullptr ? m_Read(m_ReadContext, destination, count) : 0; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

protected:
    ImageDecoder() = default;
    void Fail()
    {
        m_Error = true;
        m_Width = 0;
        m_Height = 0;
    }

    bool m_Error = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    void* m_ReadContext = nullptr;
    ImageReadFunction m_Read = nullptr;
};

// Targets 4 (RGBA), 5 (ARGB) and 14 (BGRA); opaque files get alpha 255. 16-bit channels are
// stripped to 8, palettes, low-bit grey and transparency chunks expanded, grey made RGB, and a
// file gamma corrected for a screen gamma of 2.0. CRC errors are ignored unless strictCRC.
class PngDecoder : public ImageDecoder
{
public:
    explicit PngDecoder(bool strictCRC = false);
    ~PngDecoder() override;
    bool ReadHeader() override;
    bool ReadPixels(uint8_t* destination, int rowBytes, bool flipVertically, int textureFormat) override;
    // The library's records (only the decoder's source reaches them).
    struct State;

private:
    State* m_State = nullptr;
    bool m_StrictCRC = false;
};

// Targets 3 (RGB), 4 (RGBA), 5 (ARGB), 8 (BGR) and 14 (BGRA), alpha 255. Input that ends early
// reads as if an end-of-image marker followed.
class JpegDecoder : public ImageDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder() override;
    bool ReadHeader() override;
    bool ReadPixels(uint8_t* destination, int rowBytes, bool flipVertically, int textureFormat) override;
    // The library's records (only the decoder's source reaches them).
    struct State;

private:
    State* m_State = nullptr;
};
