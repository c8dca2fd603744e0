/*
 * Each encoder converts the image to 8-bit or float pixels, then hands them to libpng, libjpeg,
 * tinyexr or the TGA loop. PNG, JPEG and TGA bytes leave piece by piece through an
 * ImageWriteFunction, while an EXR file arrives as one block and is appended whole. The encoders
 * that fill a byte array note its size first, and Finish cuts back to that size after a failure. A
 * refused write becomes a library error and a long jump for PNG and JPEG, and a plain false for
 * TGA.
 */
#include "Modules/ImageConversion/ImageConversionCore.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tinyexr.h>

// The library calls below long-jump out of their error paths: the functions that set the jump
// point hold no object with a destructor, and allocate what they need before it.
namespace ImageConversionCore
{
    // Spares the many small writes of a PNG from growing a short array again and again.
    constexpr size_t kInitialReserve = 4096;
    // Bytes libjpeg gathers before a write: a 70000-byte file goes out as one write of 65535 and a
    // last one of 4465.
    constexpr size_t kJpegBufferSize = 65535;
    constexpr MemLabelId kJpegBufferLabel = { kMemMallocFreeId };

    struct PngSink
    {
        void* output;
        ImageWriteFunction write;
    };

    // The callback has no return value, so a refused write is reported through png_error, which
    // never returns: it jumps to the setjmp in WritePngFile.
    void PngWrite(png_structp png, png_bytep data, png_size_t length)
    {
        const PngSink* sink = static_cast<const PngSink*>(png_get_io_ptr(png));
        if (!sink->write(sink->output, data, length))
            png_error(png, "Write Error");
    }

    // PngWrite holds nothing back, so there is nothing to flush. The function still has to be
    // given, because libpng replaces a null one with its own, which expects a FILE.
    void PngFlush(png_structp) {}

    struct JpegError
    {
        // Must stay the first member: libjpeg keeps only a pointer to it, and JpegErrorExit casts
        // that pointer back to JpegError.
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

    // Takes the place of libjpeg's default handler, which ends the process. The library does not
    // expect error_exit to return, hence the jump to CompressJpeg.
    void JpegErrorExit(j_common_ptr info)
    {
        (*info->err->output_message)(info);
        std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
    }

    struct JpegDestination
    {
        // First member for the same reason as in JpegError: the callbacks cast info->dest back to
        // JpegDestination.
        jpeg_destination_mgr manager;
        uint8_t* buffer;
        void* output;
        ImageWriteFunction write;
    };

    // Called from jpeg_start_compress, before the first byte is stored.
    void JpegInitDestination(j_compress_ptr info)
    {
        JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
        destination->manager.next_output_byte = destination->buffer;
        destination->manager.free_in_buffer = kJpegBufferSize;
    }

    // libjpeg calls this when the buffer is full. The whole buffer is written whatever
    // free_in_buffer says, since the library does not keep that field current for this call.
    // Returning TRUE means the buffer is free again; FALSE would suspend the compressor.
    boolean JpegEmptyOutputBuffer(j_compress_ptr info)
    {
        JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
        if (!destination->write(destination->output, destination->buffer, kJpegBufferSize))
            ERREXIT(info, JERR_FILE_WRITE);
        destination->manager.next_output_byte = destination->buffer;
        destination->manager.free_in_buffer = kJpegBufferSize;
        return TRUE;
    }

    // Called from jpeg_finish_compress with the last, partly filled buffer: 65000 bytes free means
    // 535 to write. A refusal here still jumps out and fails the encode.
    void JpegTermDestination(j_compress_ptr info)
    {
        JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
        const size_t used = kJpegBufferSize - destination->manager.free_in_buffer;
        if (used > 0 && !destination->write(destination->output, destination->buffer, used))
            ERREXIT(info, JERR_FILE_WRITE);
    }

    bool CompressJpeg(const uint8_t* pixels, int width, int height, int rowBytes, int quality, JpegDestination* destination)
    {
        jpeg_compress_struct info;
        JpegError error;
        // Leaves info.mem null, so jpeg_destroy_compress has nothing to release if creation itself
        // fails.
        std::memset(&info, 0, sizeof(info));
        info.err = jpeg_std_error(&error.manager);
        // After jpeg_std_error, which fills in all handlers and would overwrite this one.
        error.manager.error_exit = &JpegErrorExit;
        // The jump point comes before jpeg_create_compress, because that call can already raise an
        // error.
        if (setjmp(error.jump) != 0)
        {
            jpeg_destroy_compress(&info);
            return false;
        }
        jpeg_create_compress(&info);
        destination->manager.init_destination = &JpegInitDestination;
        destination->manager.empty_output_buffer = &JpegEmptyOutputBuffer;
        destination->manager.term_destination = &JpegTermDestination;
        info.dest = &destination->manager;
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // Needs in_color_space set, from which it picks the file's colour space; it also loads
        // default quantization tables, which the quality call then replaces.
        jpeg_set_defaults(&info);
        // FALSE lets quantization steps exceed 255 at low qualities instead of capping them at the
        // baseline limit.
        jpeg_set_quality(&info, quality, FALSE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            // jpeg_write_scanlines advances next_scanline, so with height 11 scanline 0 reads
            // memory row 10 and scanline 10 reads row 0. The cast only satisfies the library's
            // signature: the pixels are read, not changed.
            JSAMPROW row = const_cast<JSAMPROW>(pixels + int64_t(height - 1 - int(info.next_scanline)) * rowBytes);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        return true;
    }

    // The image converted to RGB8 or RGBA8; no data when the image has none.
    void ConvertTo(const ImageReference& image, int format, Image& converted)
    {
        converted.Resize(image.GetWidth(), image.GetHeight(), format);
        BlitImage(converted, image, kImageBlitCopy);
    }

    void ReserveInitial(dynamic_array<uint8_t>& output)
    {
        if (output.capacity() < kInitialReserve)
            output.reserve(kInitialReserve, true);
    }

    // Keeps the bytes only when the encoder succeeded and wrote some.
    bool Finish(dynamic_array<uint8_t>& output, size_t before, bool succeeded)
    {
        if (succeeded && output.size() > before)
            return true;
        // A failed encoder may have appended some pieces already, such as a PNG signature before a
        // refused row. Bytes the caller had in the array before the encode stay.
        output.resize_uninitialized(before);
        return false;
    }

    // Several compression bits may be set together; 12 (RLE and PIZ) gives RLE.
    int ExrCompression(int flags)
    {
        if ((flags & kEXRFlagZip) != 0)
            return TINYEXR_COMPRESSIONTYPE_ZIP;
        if ((flags & kEXRFlagRle) != 0)
            return TINYEXR_COMPRESSIONTYPE_RLE;
        if ((flags & kEXRFlagPiz) != 0)
            return TINYEXR_COMPRESSIONTYPE_PIZ;
        return TINYEXR_COMPRESSIONTYPE_NONE;
    }
}

bool AppendToByteArray(void* output, const void* bytes, size_t count)
{
    dynamic_array<uint8_t>& array = *static_cast<dynamic_array<uint8_t>*>(output);
    const size_t before = array.size();
    const size_t needed = before + count;
    // Growing by half keeps repeated small appends cheap: at capacity 4096, a need of 4100
    // reserves 6144. When the reserve fails the array keeps its size and contents.
    if (needed > array.capacity() && !array.reserve(std::max(needed, array.capacity() + array.capacity() / 2), true))
        return false;
    array.resize_uninitialized(needed);
    if (count > 0)
        std::memcpy(array.data() + before, bytes, count);
    return true;
}

bool WritePngFile(const uint8_t* pixels, int width, int height, int rowBytes, int channels, void* output, ImageWriteFunction write)
{
    using namespace ImageConversionCore;
    if ((channels != 3 && channels != 4) || pixels == nullptr || width <= 0 || height <= 0)
        return false;
    // libpng keeps the address of this local, which is enough because the png struct is destroyed
    // before the function returns.
    PngSink sink = { output, write };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Errors in the calls below land here. Both pointers were set before the setjmp and not
    // changed since, so they still hold their values after the jump.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, &PngWrite, &PngFlush);
    // PNG is lossless, so the level trades only file size against time; 1 is zlib's fastest
    // compressing level.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, pixels + int64_t(row) * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WriteTgaFile(const uint8_t* pixels, int width, int height, int rowBytes, int channels, void* output, ImageWriteFunction write)
{
    // The header stores each side in 16 bits, so a side above 65535 is refused instead of being
    // cut.
    if ((channels != 3 && channels != 4) || pixels == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    uint8_t header[18] = {};
    // Image type 2 is uncompressed true colour. The sizes that follow are little-endian: a width
    // of 300 is stored as 44, 1.
    header[2] = 2;
    header[12] = uint8_t(width & 0xFF);
    header[13] = uint8_t(width >> 8);
    header[14] = uint8_t(height & 0xFF);
    header[15] = uint8_t(height >> 8);
    header[16] = uint8_t(channels * 8);
    if (!write(output, header, sizeof(header)))
        return false;
    const size_t rowSize = size_t(width) * channels;
    // Holds one file row, since the source is read-only, has red first and may have padding up to
    // rowBytes; the file wants blue first and no padding.
    dynamic_array<uint8_t> row(rowSize, kMemTempAlloc);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* source = pixels + int64_t(y) * rowBytes;
        for (size_t i = 0; i < rowSize; i += channels)
        {
            row[i] = source[i + 2];
            row[i + 1] = source[i + 1];
            row[i + 2] = source[i];
            if (channels == 4)
                row[i + 3] = source[i + 3];
        }
        if (!write(output, row.data(), rowSize))
            return false;
    }
    return true;
}

bool EncodePngOrTga(const ImageReference& image, dynamic_array<uint8_t>& output, ImageFileWriter writer)
{
    using namespace ImageConversionCore;
    // Decides both the converted format and the channel count given to the writer; the two must
    // agree, or the writer would step through the pixels at the wrong stride.
    const bool alpha = HasAlphaTextureFormat(image.GetFormat());
    Image converted(kMemTempAlloc);
    ConvertTo(image, alpha ? kTexFormatRGBA8 : kTexFormatRGB8, converted);
    if (converted.GetImageData() == nullptr)
        return false;
    const size_t before = output.size();
    ReserveInitial(output);
    const bool written = writer(converted.GetImageData(), converted.GetWidth(), converted.GetHeight(), converted.GetRowBytes(), alpha ? 4 : 3,
        &output, &AppendToByteArray);
    return Finish(output, before, written);
}

// Bytes the destination took before a failure are not recalled here; EncodeJpg removes them from
// its array through Finish.
bool EncodeJpgTo(const ImageReference& image, int quality, void* output, ImageWriteFunction write)
{
    using namespace ImageConversionCore;
    Image converted(kMemTempAlloc);
    ConvertTo(image, kTexFormatRGB8, converted);
    if (converted.GetImageData() == nullptr)
        return false;
    JpegDestination destination = {};
    destination.buffer = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kJpegBufferLabel, kJpegBufferSize, 16));
    destination.output = output;
    destination.write = write;
    if (destination.buffer == nullptr)
        return false;
    // CompressJpeg turns a long jump into an ordinary false, so the buffer is freed and converted
    // destroyed on both outcomes.
    const bool compressed = CompressJpeg(converted.GetImageData(), converted.GetWidth(), converted.GetHeight(), converted.GetRowBytes(), quality, &destination);
    TRELM_FREE(kJpegBufferLabel, destination.buffer);
    return compressed;
}

bool EncodeJpg(const ImageReference& image, dynamic_array<uint8_t>& output, int quality)
{
    const size_t before = output.size();
    const bool compressed = EncodeJpgTo(image, quality, &output, &AppendToByteArray);
    return ImageConversionCore::Finish(output, before, compressed);
}

bool EncodeExr(const ImageReference& image, dynamic_array<uint8_t>& output, int flags)
{
    using namespace ImageConversionCore;
    const bool alpha = HasAlphaTextureFormat(image.GetFormat());
    const int floatFormat = alpha ? kTexFormatRGBA32Float : kTexFormatRGB32Float;
    Image converted(kMemTempAlloc);
    // Float images are read in place. Others are converted first, and converted is declared
    // outside the branch because floats refers to it until the planes are filled.
    ImageReference floats = image;
    if (image.GetFormat() != kTexFormatRGBA32Float && image.GetFormat() != kTexFormatRGB32Float)
    {
        ConvertTo(image, floatFormat, converted);
        floats = converted;
    }
    if (floats.GetImageData() == nullptr)
        return false;
    // sourceChannels is the step between source pixels, channels the number of planes in the file.
    const int sourceChannels = floats.GetFormat() == kTexFormatRGBA32Float ? 4 : 3;
    const int channels = alpha ? 4 : 3;
    const int width = floats.GetWidth();
    const int height = floats.GetHeight();
    const size_t pixelCount = size_t(width) * height;

    // One plane per file channel: A (with alpha), B, G, R; each from the last row up.
    dynamic_array<float> planes(pixelCount * channels, kMemTempAlloc);
    if (planes.size() != pixelCount * channels)
        return false;
    // Source channel for each plane: 3, 2, 1, 0 for A, B, G, R, or 2, 1, 0 for B, G, R, where the
    // fourth entry is not read.
    const int sourceChannelOfFileChannel[4] = { alpha ? 3 : 2, alpha ? 2 : 1, alpha ? 1 : 0, 0 };
    size_t index = 0;
    for (int row = height - 1; row >= 0; --row)
    {
        // In a 2 x 2 image with alpha, the first pixel of memory row 1 gets index 0, and its red
        // value goes to plane 3, at planes[3 * 4 + 0].
        const float* source = reinterpret_cast<const float*>(floats.GetRowPtr(row));
        for (int x = 0; x < width; ++x, ++index)
            for (int c = 0; c < channels; ++c)
                planes[size_t(c) * pixelCount + index] = source[x * sourceChannels + sourceChannelOfFileChannel[c]];
    }

    // EXR lists channels alphabetically. The order must match sourceChannelOfFileChannel, or the
    // colours would be stored under wrong names.
    static const char* const kNames[2][4] = { { "B", "G", "R", "" }, { "A", "B", "G", "R" } };
    EXRChannelInfo channelInfo[4] = {};
    int pixelTypes[4];
    int requestedTypes[4];
    unsigned char* images[4];
    for (int c = 0; c < channels; ++c)
    {
        std::snprintf(channelInfo[c].name, sizeof(channelInfo[c].name), "%s", kNames[alpha ? 1 : 0][c]);
        // The type of the planes in memory. The requested type is what the file stores, and
        // tinyexr converts floats to halves while saving.
        pixelTypes[c] = TINYEXR_PIXELTYPE_FLOAT;
        requestedTypes[c] = (flags & kEXRFlagFloat) != 0 ? TINYEXR_PIXELTYPE_FLOAT : TINYEXR_PIXELTYPE_HALF;
        images[c] = reinterpret_cast<unsigned char*>(planes.data() + size_t(c) * pixelCount);
    }
    EXRHeader header;
    InitEXRHeader(&header);
    header.num_channels = channels;
    // The header and image only borrow local arrays, so they are not passed to tinyexr's free
    // functions, which would free those arrays.
    header.channels = channelInfo;
    header.pixel_types = pixelTypes;
    header.requested_pixel_types = requestedTypes;
    header.compression_type = ExrCompression(flags);
    EXRImage exrImage;
    InitEXRImage(&exrImage);
    exrImage.images = images;
    exrImage.width = width;
    exrImage.height = height;
    exrImage.num_channels = channels;

    unsigned char* memory = nullptr;
    const char* error = nullptr;
    const size_t size = SaveEXRImageToMemory(&exrImage, &header, &memory, &error);
    if (error != nullptr)
        FreeEXRErrorMessage(error);
    const size_t before = output.size();
    const bool appended = size > 0 && memory != nullptr && AppendToByteArray(&output, memory, size);
    // tinyexr allocates the file with malloc. After a failure the pointer may still be null, which
    // free accepts.
    std::free(memory);
    return Finish(output, before, appended);
}
