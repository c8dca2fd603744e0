/*
 * Makes and frees the cache's declarations under one memory label, and turns a draw's vertex
 * streams into attribute state on the device's ApiGLES. The binding loop keeps a bit mask of the
 * attributes it set, and a second loop disables from that mask what an earlier draw may have left
 * on.
 */
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/Console.h"

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    return TRELM_NEW(VertexDeclarationGLES, kMemGfxDevice)(channels);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    if (declaration != nullptr)
        TRELM_DELETE(static_cast<VertexDeclarationGLES*>(declaration), kMemGfxDevice);
}

void BindVertexAttributes(GfxDeviceGLES& device, uint32_t channelMask, const VertexChannelsInfo& channels,
    const VertexStreamSource* streams, int streamCount, int firstVertex, int extraStreamSize)
{
    ApiGLES& api = device.GetApi();
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
    uint32_t used = 0;
    int attribute = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const VertexChannelDesc& desc = channels.channels[channel];
        const int stream = desc.stream;
        const bool present = channels.IsPresent(channel);
        if (present && stream <= streamCount && !(stream == streamCount && extraStreamSize == 0))
        {
            GfxBuffer* buffer = nullptr;
            uint32_t stride = 0;
            uint32_t streamOffset = 0;
            // The extra stream has no entry in streams, so this test comes before the array is
            // indexed; its stream offset stays 0.
            if (stream == streamCount)
            {
                int extraStride = 0;
                buffer = device.GetDynamicBuffer(0, extraStreamSize, &extraStride);
                stride = uint32_t(extraStride);
            }
            else if (streams != nullptr)
            {
                buffer = streams[stream].buffer;
                stride = streams[stream].stride;
                streamOffset = streams[stream].offset;
            }
            // A stream without a buffer or data buffer sets no bit in used, so its attribute is
            // disabled below, except attribute 0.
            DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
            if (data != nullptr)
            {
                if (attribute < maxAttributes)
                {
                    // Stream offset 256, channel offset 12, first vertex 10 and stride 32 give 256
                    // + 12 + 320 = 588. The 64-bit product keeps large draws from overflowing.
                    const uint64_t offset = uint64_t(streamOffset) + desc.offset + uint64_t(int64_t(firstVertex) * stride);
                    api.SetVertexAttrib(attribute, data->GetName(), desc.format, desc.dimension & 0xF, stride, offset);
                    used |= 1u << attribute;
                }
                else
                    printf_console("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", attribute, maxAttributes);
            }
        }
        // Counts skipped channels too: mask 0b1011 gives channels 0, 1 and 3 the attributes 0, 1
        // and 2, even when channel 1 has no data.
        ++attribute;
    }
    // The limit of 32 keeps the shift within the width of used.
    for (int i = 1; i < maxAttributes && i < 32; ++i)
        if ((used & (1u << i)) == 0)
            api.DisableVertexAttrib(i);
}
