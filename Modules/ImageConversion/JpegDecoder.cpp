/*
 * Decodes a JPEG through libjpeg in two steps that share one heap-allocated state. ReadHeader must
 * come first: it creates the decompressor, feeds it from the decoder's ReadSource through a 64 KiB
 * buffer, and refuses a size that the remaining bytes cannot describe. ReadPixels then writes the
 * rows straight into the caller's memory, in the channel order of the texture format. A libjpeg
 * error jumps back into the helper that was running, which returns false, and the calling method
 * marks the decoder as failed. The destructor releases the state.
 */
#include "Modules/ImageConversion/ImageDecoder.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg long-jumps out of its errors (through the error manager below): the functions that
// set the jump point hold no object with a destructor.
namespace JpegDecoderDetail
{
    constexpr size_t kSourceBufferSize = 65536;
    // The most 8 x 8 blocks of the full-size component one byte of Huffman-coded scan can hold.
    constexpr uint64_t kMaxBlocksPerScanByte = 8;

    // The libjpeg struct must stay the first member, here and in SourceManager: the callbacks get
    // a pointer to it and cast that to the whole struct.
    struct ErrorManager
    {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

    struct SourceManager
    {
        jpeg_source_mgr manager;
        ImageDecoder* decoder;
        // Room for the end-of-image marker after a short read.
        JOCTET buffer[kSourceBufferSize + 2];
        size_t addedBytes; // 2 once that marker is in the buffer
    };

    // libjpeg does not expect this callback to return, so it leaves by the jump.
    void ErrorExit(j_common_ptr info)
    {
        (*info->err->output_message)(info);
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
    }

    void InitSource(j_decompress_ptr) {}

    boolean FillInputBuffer(j_decompress_ptr info)
    {
        SourceManager* source = reinterpret_cast<SourceManager*>(info->src);
        size_t count = source->decoder->ReadSource(source->buffer, kSourceBufferSize);
        // A short read means the end of the source. With 1000 bytes left, the buffer gets 1002 and
        // libjpeg meets an end marker instead of running dry. After a read of exactly 65536 bytes,
        // the next call delivers the marker alone.
        if (count < kSourceBufferSize)
        {
            source->buffer[count] = 0xFF;
            source->buffer[count + 1] = JPEG_EOI;
            count += 2;
            source->addedBytes = 2;
        }
        source->manager.next_input_byte = source->buffer;
        source->manager.bytes_in_buffer = count;
        return TRUE;
    }

    void SkipInputData(j_decompress_ptr info, long count)
    {
        if (count <= 0)
            return;
        SourceManager* source = reinterpret_cast<SourceManager*>(info->src);
        size_t remaining = size_t(count);
        // Each refill yields at least the two marker bytes, so a skip past the end of the file
        // still finishes.
        while (remaining > source->manager.bytes_in_buffer)
        {
            remaining -= source->manager.bytes_in_buffer;
            FillInputBuffer(info);
        }
        source->manager.next_input_byte += remaining;
        source->manager.bytes_in_buffer -= remaining;
    }

    void TermSource(j_decompress_ptr) {}

    // The JCS_EXT orders are libjpeg-turbo extensions; those with alpha fill it with 255, so no
    // pass over the pixels is needed afterwards.
    bool OutputColorSpace(int format, J_COLOR_SPACE& space, int& components)
    {
        switch (format)
        {
            case kTexFormatRGB8: space = JCS_RGB; components = 3; return true;
            case kTexFormatRGBA8: space = JCS_EXT_RGBA; components = 4; return true;
            case kTexFormatARGB8: space = JCS_EXT_ARGB; components = 4; return true;
            case kTexFormatBGR8: space = JCS_EXT_BGR; components = 3; return true;
            case kTexFormatBGRA8: space = JCS_EXT_BGRA; components = 4; return true;
            default: return false;
        }
    }
}

struct JpegDecoder::State
{
    jpeg_decompress_struct info;
    JpegDecoderDetail::ErrorManager error;
    JpegDecoderDetail::SourceManager source;
    bool created;
};

namespace JpegDecoderDetail
{
    bool ReadHeader(JpegDecoder::State* state, ImageDecoder* decoder);
    bool Decompress(JpegDecoder::State* state, uint8_t* destination, int rowBytes, bool flip, J_COLOR_SPACE space, int components);
}

JpegDecoder::JpegDecoder() = default;

JpegDecoder::~JpegDecoder()
{
    if (m_State == nullptr)
        return;
    // Creation may have failed before libjpeg's struct was set up. If it was set up, its own
    // memory must go before the state that holds it.
    if (m_State->created)
        jpeg_destroy_decompress(&m_State->info);
    TRELM_DELETE(m_State, kMemDefault);
}

bool JpegDecoderDetail::ReadHeader(JpegDecoder::State* state, ImageDecoder* decoder)
{
    // The standard handlers come first because they would overwrite error_exit, and the jump point
    // must be set before the first call that can fail.
    state->info.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = &ErrorExit;
    if (setjmp(state->error.jump) != 0)
        return false;
    jpeg_create_decompress(&state->info);
    state->created = true;
    state->source.decoder = decoder;
    state->source.manager.init_source = &InitSource;
    state->source.manager.fill_input_buffer = &FillInputBuffer;
    state->source.manager.skip_input_data = &SkipInputData;
    state->source.manager.resync_to_restart = &jpeg_resync_to_restart;
    state->source.manager.term_source = &TermSource;
    // Set after creation, which clears the struct except for its error manager.
    state->info.src = &state->source.manager;
    return jpeg_read_header(&state->info, TRUE) == JPEG_HEADER_OK;
}

bool JpegDecoderDetail::Decompress(JpegDecoder::State* state, uint8_t* destination, int rowBytes, bool flip, J_COLOR_SPACE space, int components)
{
    jpeg_decompress_struct& info = state->info;
    // The jump point set in ReadHeader died when that function returned, so this one needs its
    // own.
    if (setjmp(state->error.jump) != 0)
        return false;
    // Must come between reading the header, which picks a default, and starting the decompression.
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    if (info.output_width != info.image_width || info.output_height != info.image_height || info.output_components != components
        || int64_t(info.output_width) * components > rowBytes)
        return false;
    while (info.output_scanline < info.output_height)
    {
        const JDIMENSION row = info.output_scanline;
        // Flipped, row 0 of a 4-row image goes to offset 3 x rowBytes. The 64-bit product keeps
        // large images from overflowing.
        JSAMPROW target = destination + int64_t(flip ? info.output_height - 1 - row : row) * rowBytes;
        if (jpeg_read_scanlines(&info, &target, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool JpegDecoder::ReadHeader()
{
    // A decoder reads one header; a second call fails it.
    if (m_Error || m_State != nullptr)
    {
        Fail();
        return false;
    }
    // The state has to start zeroed: created, bytes_in_buffer and addedBytes are read before this
    // file sets them.
    m_State = TRELM_NEW(State, kMemDefault)();
    if (m_State == nullptr || !JpegDecoderDetail::ReadHeader(m_State, this))
    {
        Fail();
        return false;
    }
    // What follows the header in the source: the bytes not yet delivered and the ones of the
    // file still in the buffer.
    const JpegDecoderDetail::SourceManager& source = m_State->source;
    // The added marker is not file data. A 5000-byte file with a 600-byte header leaves 4402 bytes
    // buffered, so 4400 count and allow 35200 blocks.
    const uint64_t buffered = source.manager.bytes_in_buffer > source.addedBytes ? source.manager.bytes_in_buffer - source.addedBytes : 0;
    const uint64_t scanBytes = m_SourceSize - std::min(m_SourceSize, m_Delivered) + buffered;
    // Partial blocks count as whole ones: 17 x 9 pixels are 3 x 2 blocks.
    const uint64_t blocks = (uint64_t(m_State->info.image_width) + 7) / 8 * ((uint64_t(m_State->info.image_height) + 7) / 8);
    if (blocks > scanBytes * JpegDecoderDetail::kMaxBlocksPerScanByte)
    {
        Fail();
        return false;
    }
    m_Width = m_State->info.image_width;
    m_Height = m_State->info.image_height;
    return true;
}

bool JpegDecoder::ReadPixels(uint8_t* destination, int rowBytes, bool flipVertically, int textureFormat)
{
    // The destination must hold rowBytes for each row of the image. A call without a header or
    // destination returns false without marking the decoder as failed.
    if (m_Error || m_State == nullptr || destination == nullptr)
        return false;
    J_COLOR_SPACE space = JCS_RGB;
    int components = 0;
    if (!JpegDecoderDetail::OutputColorSpace(textureFormat, space, components)
        || !JpegDecoderDetail::Decompress(m_State, destination, rowBytes, flipVertically, space, components))
    {
        Fail();
        return false;
    }
    return true;
}
