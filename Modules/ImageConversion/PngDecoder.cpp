/*
 * Turns a PNG stream into rows of four bytes per pixel through libpng. ReadHeader comes first: it
 * creates the libpng structs, reads the chunks before the pixels and refuses dimensions that the
 * source's size cannot account for. ReadPixels then continues on the same structs, so both share
 * m_State, which lives until the destructor. Errors inside libpng come back as a false return from
 * ReadInfo or ReadRows, and the methods turn that into Fail().
 */
#include "Modules/ImageConversion/ImageDecoder.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

#include <csetjmp>

#include <png.h>

// libpng long-jumps out of its errors: the functions that set the jump point hold no object
// with a destructor.
struct PngDecoder::State
{
    png_structp png = nullptr;
    png_infop info = nullptr;
};

namespace PngDecoderDetail
{
    constexpr double kScreenGamma = 2.0;
    // Deflate's largest expansion of one compressed byte.
    constexpr uint64_t kMaxInflatedPerByte = 1032;

    void ReadCallback(png_structp png, png_bytep data, png_size_t length)
    {
        // The io pointer is the decoder that ReadInfo passed to png_set_read_fn. A short read must
        // end in png_error, which jumps away and does not return; otherwise libpng would go on
        // with a partly filled buffer.
        ImageDecoder* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
        if (decoder->ReadSource(data, length) < length)
            png_error(png, "Read Error");
    }

    void QuietCRC(png_structp png, bool strictCRC)
    {
        // When not strict, a chunk with a wrong checksum is used without a warning, critical or
        // ancillary; when strict, libpng's default handling stays.
        if (!strictCRC)
            png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    }

    // *bitsPerPixel: as stored (a palette index is one channel).
    bool ReadInfo(png_structp png, png_infop info, ImageDecoder* decoder, bool strictCRC, png_uint_32* width, png_uint_32* height, int* bitsPerPixel)
    {
        // A later png_error lands here with a nonzero value. Nothing but the return follows, so no
        // local changed since the setjmp is read.
        if (setjmp(png_jmpbuf(png)) != 0)
            return false;
        png_set_read_fn(png, decoder, &ReadCallback);
        QuietCRC(png, strictCRC);
        png_read_info(png, info);
        int bitDepth = 0;
        int colorType = 0;
        if (png_get_IHDR(png, info, width, height, &bitDepth, &colorType, nullptr, nullptr, nullptr) == 0)
            return false;
        *bitsPerPixel = bitDepth * png_get_channels(png, info);
        return true;
    }

    // Rows hold every pixel's bits (interlaced or not, filter bytes aside), and they are all
    // inflated from the file's bytes.
    bool BytesCanHold(uint64_t fileBytes, png_uint_32 width, png_uint_32 height, int bitsPerPixel)
    {
        // For example, 100 x 100 pixels of 32 bits need 40000 bytes: a file of 38 bytes can give
        // at most 39216 and is refused, one of 39 can give 40248 and passes.
        const uint64_t leastRowBytes = uint64_t(width) * height * uint64_t(bitsPerPixel) / 8;
        return leastRowBytes <= fileBytes * kMaxInflatedPerByte;
    }

    bool ReadRows(png_structp png, png_infop info, bool strictCRC, uint8_t* destination, int rowBytes, bool flip, int format)
    {
        // The jump point is set anew because the frame of ReadInfo has returned, and jumping into
        // it would be undefined.
        if (setjmp(png_jmpbuf(png)) != 0)
            return false;
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int bitDepth = 0;
        int colorType = 0;
        png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
        if (bitDepth == 16)
            png_set_strip_16(png);
        if (bitDepth < 8)
            png_set_packing(png);
        QuietCRC(png, strictCRC);
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
            png_set_tRNS_to_alpha(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        // Only files with a gAMA chunk are corrected. A file gamma of 0.5 times the screen gamma
        // of 2.0 is 1, which leaves the values as stored.
        double fileGamma = 0.0;
        if (png_get_gAMA(png, info, &fileGamma) != 0)
            png_set_gamma(png, kScreenGamma, fileGamma);
        if (format == kTexFormatARGB8)
        {
            // The filler is added only to pixels without alpha, giving FF R G B; the alpha swap
            // covers pixels that have their own, turning R G B A into A R G B.
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
        }
        else
        {
            if (format == kTexFormatBGRA8)
                png_set_bgr(png);
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        }
        const int passes = png_set_interlace_handling(png);
        // This must follow the transformations and the interlace call: only afterwards does
        // png_get_rowbytes tell the size of the converted row.
        png_read_update_info(png, info);
        // Whatever the file holds, a row must fit the destination's four bytes per pixel.
        if (png_get_rowbytes(png, info) != png_size_t(width) * 4 || int64_t(width) * 4 > rowBytes)
            return false;
        // An interlaced image takes several passes over the same rows, each adding pixels to what
        // earlier ones left in the destination. Flipped with a height of 3, row 0 goes to offset 2
        // * rowBytes.
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 row = 0; row < height; ++row)
                png_read_row(png, destination + int64_t(flip ? height - 1 - row : row) * rowBytes, nullptr);
        // An error in the chunks behind the pixels still gives false, although the rows are
        // already written.
        png_read_end(png, info);
        return true;
    }
}

PngDecoder::PngDecoder(bool strictCRC) : m_StrictCRC(strictCRC) {}

PngDecoder::~PngDecoder()
{
    if (m_State == nullptr)
        return;
    if (m_State->png != nullptr)
        png_destroy_read_struct(&m_State->png, m_State->info != nullptr ? &m_State->info : nullptr, nullptr);
    TRELM_DELETE(m_State, kMemDefault);
}

bool PngDecoder::ReadHeader()
{
    // One decoder reads one header: a second call fails, even after a successful first.
    if (m_Error || m_State != nullptr)
    {
        Fail();
        return false;
    }
    m_State = TRELM_NEW(State, kMemDefault)();
    if (m_State != nullptr)
        m_State->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A partial failure frees nothing here; the destructor copes with a missing png or info.
    if (m_State == nullptr || m_State->png == nullptr || (m_State->info = png_create_info_struct(m_State->png)) == nullptr)
    {
        Fail();
        return false;
    }
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitsPerPixel = 0;
    if (!PngDecoderDetail::ReadInfo(m_State->png, m_State->info, this, m_StrictCRC, &width, &height, &bitsPerPixel)
        || !PngDecoderDetail::BytesCanHold(m_SourceSize, width, height, bitsPerPixel))
    {
        Fail();
        return false;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

bool PngDecoder::ReadPixels(uint8_t* destination, int rowBytes, bool flipVertically, int textureFormat)
{
    if (m_Error || m_State == nullptr || destination == nullptr)
        return false;
    if ((textureFormat != kTexFormatRGBA8 && textureFormat != kTexFormatARGB8 && textureFormat != kTexFormatBGRA8)
        || !PngDecoderDetail::ReadRows(m_State->png, m_State->info, m_StrictCRC, destination, rowBytes, flipVertically, textureFormat))
    {
        Fail();
        return false;
    }
    return true;
}
