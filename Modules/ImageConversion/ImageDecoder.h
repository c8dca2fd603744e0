#pragma once
// Image file decoders: PngDecoder (libpng) and JpegDecoder (libjpeg-turbo) over a read
// function. Open reads the header (width and height, 0 x 0 after a failure); ReadPixels decodes
// into a destination of the given TextureFormat. Any library error sets the error flag, after
// which every step does nothing. A decoder lives on the stack of one load; any thread.
//
// The header's size is outside data: Open refuses a size that more pixels than the source's
// bytes can describe (each decoder states its bound), before anything is sized for it.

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

    // Stores the reader and reads the header; sourceSize: the bytes the reader can deliver.
    bool Open(void* readContext, ImageReadFunction read, uint64_t sourceSize);
    virtual bool ReadHeader() = 0;
    // Rows of rowBytes; flipVertically puts the file's first row last in memory (the texture's
    // bottom row is the image's bottom row).
    virtual bool ReadPixels(uint8_t* destination, int rowBytes, bool flipVertically, int textureFormat) = 0;

    bool HasError() const { return m_Error; }
    // The library callbacks' way to the source.
    size_t ReadSource(void* destination, size_t count);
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
    uint64_t m_SourceSize = 0;
    uint64_t m_Delivered = 0; // bytes the reader has delivered so far
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    void* m_ReadContext = nullptr;
    ImageReadFunction m_Read = nullptr;
};

// Targets 4 (RGBA), 5 (ARGB) and 14 (BGRA); opaque files get alpha 255. 16-bit channels are
// stripped to 8, palettes, low-bit grey and transparency chunks expanded, grey made RGB, and a
// file gamma corrected for a screen gamma of 2.0. CRC errors are ignored unless strictCRC.
// Bound: deflate inflates a byte to at most 1032, so a file of n bytes holds at most 1032 n bytes
// of rows; the header's pixels at its bits per pixel must fit in them (at 1 bit a pixel, 8256
// pixels a file byte).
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
// Bound: a Huffman-coded scan spends at least one bit on each 8 x 8 block of the full-size
// component (a DC code), so the bytes after the header hold at most 8 blocks a byte (512 pixels);
// a file cut short decodes when what is left of its scan could cover the whole image at that
// rate. Arithmetic-coded scans can spend less and are held to the same bound.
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
