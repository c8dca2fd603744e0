#include "Runtime/2D/Utility/SpriteUtility.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"

namespace SpriteUtility
{
    void SetMeshVertexCount(SharedMeshData& mesh, uint32_t count)
    {
        // Always float positions and coordinates: the sprite writers store floats, so a stored
        // narrower format is converted rather than written over.
        VertexFormatAndDimension formats[kShaderChannelCount];
        for (int c = 0; c < kShaderChannelCount; ++c)
            formats[c] = kDefaultVertexChannelFormats[c];
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        mesh.GetVertexData().Resize(count, mask, ChannelOrder::Identity(), formats);
    }

    void SetMeshIndexCount(SharedMeshData& mesh, uint32_t count)
    {
        mesh.indexFormat = kIndexFormat16;
        mesh.indexBuffer.resize_zeroed(size_t(count) * sizeof(uint16_t));
    }
}
