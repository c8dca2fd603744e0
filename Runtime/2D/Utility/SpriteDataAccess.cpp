/*
 * Writes one channel of caller-supplied vertex data into a sprite mesh. SetChannelData checks the
 * channel, has EnsureStandardChannels bring the vertex layout to the default format for it, then
 * lets CopyElements write the values in place. That order matters, because the copy assumes the
 * default element sizes and asks for the destination stride only after any layout change. The
 * vertex count never changes here: surplus source elements are ignored, and vertices beyond a
 * short source are not written.
 */
#include "Runtime/2D/Utility/SpriteDataAccess.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/2D/Common/SpriteDataAccess"

namespace SpriteDataAccess
{
    namespace
    {
        // Makes the channels of mask present in their standard formats, keeping the others.
        void EnsureStandardChannels(VertexData& data, uint32_t mask)
        {
            VertexFormatAndDimension formats[kShaderChannelCount];
            bool changed = false;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                const bool wanted = (mask & (1u << c)) != 0;
                // Only a present channel outside the mask keeps its own format; wanted and absent
                // ones get the default entry.
                formats[c] = data.HasChannel(c) && !wanted ? data.GetChannel(c).GetFormatAndDimension() : kDefaultVertexChannelFormats[c];
                if (wanted && (!data.HasChannel(c) || data.GetChannel(c).GetFormatAndDimension() != kDefaultVertexChannelFormats[c]))
                    changed = true;
            }
            // Skipped when the layout already fits, so repeated writes to a channel don't rebuild
            // the vertex data.
            if (changed)
                data.Resize(data.GetVertexCount(), data.GetChannelMask() | mask, ChannelOrder::Identity(), formats);
        }

        void CopyElements(VertexData& data, int channel, const uint8_t* source, size_t sourceStride, size_t elementSize, size_t count)
        {
            uint32_t stride = 0;
            uint8_t* destination = data.GetChannelDataStrided(channel, 0, stride);
            if (destination == nullptr)
                return;
            for (size_t i = 0; i < count; ++i, destination += stride, source += sourceStride)
                memcpy(destination, source, elementSize);
        }
    }

    void SetChannelData(SharedMeshData& mesh, int channel, const void* source, size_t elementCount)
    {
        if (channel < kShaderChannelVertex || channel > kShaderChannelBlendWeights)
        {
            TRELM_ERROR_AT_LINE(210, 0, "Trying to write to an invalid channel from Sprite");
            return;
        }
        VertexData& data = mesh.GetVertexData();
        const uint8_t* bytes = static_cast<const uint8_t*>(source);
        if (channel == kShaderChannelBlendWeights)
        {
            // Weights and indices arrive interleaved, so both channels must exist before either is
            // copied.
            EnsureStandardChannels(data, (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices));
            const size_t count = std::min<size_t>(elementCount, data.GetVertexCount());
            CopyElements(data, kShaderChannelBlendWeights, bytes, sizeof(BoneWeights4), 4 * sizeof(float), count);
            // Indices start 16 bytes into each source element, after four floats.
            CopyElements(data, kShaderChannelBlendIndices, bytes + 4 * sizeof(float), sizeof(BoneWeights4), 4 * sizeof(int32_t), count);
            return;
        }
        EnsureStandardChannels(data, 1u << channel);
        // Bytes per element in a tightly packed source: 10 texture coordinates span 80 bytes.
        const size_t elementSize = channel == kShaderChannelTangent ? 16 : channel == kShaderChannelColor ? 4 : channel >= kShaderChannelTexCoord0 ? 8 : 12;
        CopyElements(data, channel, bytes, elementSize, elementSize, std::min<size_t>(elementCount, data.GetVertexCount()));
    }
}
