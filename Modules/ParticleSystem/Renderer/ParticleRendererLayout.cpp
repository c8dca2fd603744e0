// The renderer's vertex layout: the active stream list its settings ask for, walked into the
// fixed channels and the texture-coordinate slots the other streams pack into, the stride and
// per-particle record size, the engine vertex format and the list's hash.
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <xxhash.h>

#include <algorithm>

namespace
{
    constexpr uint32_t kLayoutHashSeed = 0x8f37154b;

    // Components of the ids packed into texture coordinates (0 for the fixed ids 0-3 and past 45).
    uint32_t StreamComponents(uint32_t id)
    {
        if (id >= kParticleStreamTexCoord0 && id <= kParticleStreamTexCoord3)
            return 2;
        if (id < kParticleStreamTexCoord0 || id >= kParticleStreamEndOfStreams)
            return 0;
        return ParticleVertexStreamRecordBytes(id) / 4;
    }

    // The slots the walk closes, each with its float count.
    struct SlotWriter
    {
        VertexFormatAndDimension* formats;
        uint32_t& mask;
        bool custom;
        int slot = 0;

        void Close(uint32_t floats)
        {
            const int channel = kShaderChannelTexCoord0 + std::min(slot, 7);
            formats[channel] = MakeVertexFormatAndDimension(kVertexFormatFloat, floats);
            mask |= 1u << channel;
            ++slot;
        }
        // Closing a full slot: 4 floats with custom streams; else slot 1 takes 4 and the others 2.
        void CloseFull() { Close(custom || slot == 1 ? 4 : 2); }
    };

    // The list the settings ask for into list (zero after the end marker); the stride's start.
    // Instanced meshes keep their own vertices: the list holds what each instance record adds,
    // and uvSets receives the first mesh's uv channel count.
    uint32_t ChooseStreams(const ParticleRendererSettings& settings, bool instanced, uint8_t* list, uint32_t& uvSets)
    {
        std::fill(list, list + kParticleVertexStreamListSize, uint8_t(0));
        size_t n = 0;
        uint32_t strideStart = 0;
        if (settings.useCustomVertexStreams)
        {
            while (n < size_t(kMaxParticleVertexStreams) && settings.vertexStreams[n] != kParticleStreamEndOfStreams)
            {
                list[n] = settings.vertexStreams[n];
                ++n;
            }
        }
        else if (settings.renderMode == kParticleRenderMesh)
        {
            // Drawn by copying the mesh's own channels; without a mesh nothing is drawn.
            if (const Mesh* mesh = settings.meshes[0])
            {
                uint32_t uvChannels = 0;
                for (uint32_t uv = 0; uv < 4; ++uv)
                    if (mesh->HasChannel(kShaderChannelTexCoord0 + int(uv)))
                        uvChannels = uv + 1;
                uvSets = uvChannels;
                if (instanced)
                {
                    for (uint8_t id : {kParticleStreamPosition, kParticleStreamColor, kParticleStreamFrameNumber})
                        list[n++] = id;
                    list[n] = kParticleStreamEndOfStreams;
                    return 0;
                }
                if (uvChannels >= 2)
                    strideStart = 8;
                list[n++] = kParticleStreamPosition;
                if (mesh->HasChannel(kShaderChannelNormal))
                    list[n++] = kParticleStreamNormal;
                if (mesh->HasChannel(kShaderChannelTangent))
                    list[n++] = kParticleStreamTangent;
                list[n++] = kParticleStreamColor;
                for (uint32_t uv = 0; uv < uvChannels; ++uv)
                    list[n++] = uint8_t(kParticleStreamTexCoord0 + uv);
            }
        }
        else
        {
            for (uint8_t id : {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor, kParticleStreamTexCoord0})
                list[n++] = id;
        }
        list[n] = kParticleStreamEndOfStreams;
        return strideStart;
    }
}

void ParticleSystemRenderer::UpdateVertexLayout(bool force)
{
    ParticleRendererLayout& layout = m_Settings.layout;
    if (layout.hash != 0 && !force)
        return;
    const bool custom = m_Settings.useCustomVertexStreams;
    // Instanced, the mesh's own vertices carry position, normal, tangent and uvs; the other
    // streams go to the instance records.
    const bool instanced = m_Settings.renderMode == kParticleRenderMesh && CanUseMeshInstancing();
    uint32_t meshUVSets = 0;
    uint32_t stride = ChooseStreams(m_Settings, instanced, layout.activeStreams, meshUVSets);
    uint32_t record = 0;
    uint32_t uvStreams = 0;
    layout.usesNoiseTotal = 0;
    layout.usesNoiseImpulse = 0;
    VertexFormatAndDimension formats[kShaderChannelCount];
    std::copy(kDefaultVertexChannelFormats, kDefaultVertexChannelFormats + kShaderChannelCount, formats);
    uint32_t mask = 0;
    SlotWriter slots{formats, mask, custom};
    uint32_t open = 0;
    ForEachParticleVertexStream(layout.activeStreams, [&](ParticleSystemVertexStream id) {
        if (id >= kParticleStreamNoiseTotal1 && id <= kParticleStreamNoiseTotal3)
            layout.usesNoiseTotal = 1;
        if (id >= kParticleStreamNoiseImpulse1 && id <= kParticleStreamNoiseImpulse3)
            layout.usesNoiseImpulse = 1;
        if (id <= kParticleStreamColor)
        {
            mask |= 1u << id;
            stride += id == kParticleStreamColor ? 4 : GetVertexDimensionOf(formats[id]) * 4;
            return;
        }
        const uint32_t components = StreamComponents(id);
        const bool uv = id <= kParticleStreamTexCoord3;
        if (instanced && !uv)
            return;
        record += 4 * components;
        if (uv)
            ++uvStreams;
        if (components == 4)
        {
            slots.CloseFull();
            return;
        }
        open += custom ? components : 4;
        if (open >= 4)
        {
            slots.CloseFull();
            open -= 4;
        }
    });
    if (open > 0)
        slots.Close(open);
    layout.stride = uint16_t(stride + record);
    layout.recordSize = uint16_t(record);
    layout.uvStreamCount = uint16_t(instanced && !custom ? meshUVSets : uvStreams);
    layout.meshInstanced = instanced ? 1 : 0;
    layout.channelMask = mask;
    BuildChannelLayout(layout.channels, formats, mask, 0);
    layout.format = GetMeshVertexFormatManager().GetVertexFormat(layout.channels);
    layout.hash = XXH32(layout.activeStreams, kParticleVertexStreamListSize, kLayoutHashSeed);
}
