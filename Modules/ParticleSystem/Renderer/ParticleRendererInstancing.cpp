// Mesh particles drawn as GPU instances: whether material 0's shader can draw them so, the
// per-mesh particle counts, the instance record laid out from the active streams, the instance
// buffer the records go to (grown in steps of 32 records, released after a CPU fence) and the
// sheet's uv shift the instanced shaders read.
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshMatrices.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshSet.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Renderer/ParticleGeometryConstants.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
    constexpr uint32_t kInstanceCapacityStep = 32;
    // Shader capability bit of compute shaders: the instance records are read as storage buffers.
    constexpr uint32_t kComputeShaderCaps = 0x4000;
}

bool ParticleSystemRenderer::CanUseMeshInstancing() const
{
    if (!m_Settings.enableGPUInstancing)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.instancingSupport == 0 || (caps.shaderCaps & kComputeShaderCaps) == 0)
        return false;
    if (GetMaterialCount() == 0)
        return false;
    const Material* material = static_cast<Material*>(GetMaterial(0));
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr)
        return false;
    const int32_t active = shader->GetActiveSubShaderIndex();
    if (active < 0 || size_t(active) >= impl->subShaders.size() || impl->subShaders[size_t(active)] == nullptr)
        return false;
    for (const ShaderPass* pass : impl->subShaders[size_t(active)]->passes)
        if (pass != nullptr && pass->hasProceduralInstancingVariant)
            return true;
    return false;
}

void ParticleSystemRenderer::PrepareMeshInstancing(ParticleMeshSet& set, const ParticleSystem& system, const ParticleGeometryConstants& constants,
                                                   ParticleRendererSettings& settings)
{
    const ParticleBuffer& particles = system.GetParticles();
    const size_t n = particles.GetParticleCount();
    if (set.meshCount == 1)
        set.meshes[0].particleCount = uint32_t(n);
    else
        for (size_t i = 0; i < n; ++i)
            ++set.meshes[PickParticleMesh(set.meshCount, particles, i)].particleCount;

    // The record: the vertex matrix for the position, the colour, then every stream the mesh's
    // own vertices do not carry.
    uint32_t stride = 0, record = 0;
    ForEachParticleVertexStream(m_Settings.layout.activeStreams, [&](ParticleSystemVertexStream id) {
        if (id == kParticleStreamPosition)
            stride += 48;
        else if (id == kParticleStreamColor)
            stride += 4;
        else if (id != kParticleStreamNormal && id != kParticleStreamTangent && (id < kParticleStreamTexCoord0 || id > kParticleStreamTexCoord3))
        {
            stride += ParticleVertexStreamRecordBytes(id);
            record += ParticleVertexStreamRecordBytes(id);
        }
    });

    if (m_InstanceBuffer != nullptr && (m_InstanceBuffer->GetCount() < n || m_InstanceBuffer->GetStride() != stride))
        ReleaseMeshInstanceBuffer();
    if (m_InstanceBuffer == nullptr && stride != 0)
    {
        const uint64_t capacity = (uint64_t(n) + kInstanceCapacityStep - 1) / kInstanceCapacityStep * kInstanceCapacityStep;
        m_InstanceBuffer = TRELM_NEW(ComputeBuffer, kMemParticles)(capacity, stride, 0, 0);
    }
    set.instanceStride = m_InstanceBuffer != nullptr ? uint32_t(m_InstanceBuffer->GetStride()) : 0;
    settings.layout.recordSize = uint16_t(record);
    const Mesh* first = m_Settings.meshes[0];
    set.meshHasColors = first != nullptr && first->HasChannel(kShaderChannelColor) ? 1 : 0;

    const UVModule& sheet = system.GetModules().uv;
    if (sheet.enabled && (constants.flags & kParticleAnimatedUVs) != 0)
    {
        const float tilesX = float(constants.GetTilesX()), tilesY = float(constants.GetTilesY());
        const bool shifted = (constants.GetUVChannelMask() & 1u) != 0 && m_Settings.layout.uvStreamCount != 0;
        set.uvShift = Vector4f(shifted ? 1.0f : 0.0f, tilesX, tilesX != 0.0f ? 1.0f / tilesX : 0.0f, tilesY != 0.0f ? 1.0f / tilesY : 0.0f);
    }
    else
        set.uvShift = Vector4f(0.0f, 1.0f, 1.0f, 1.0f);
}

void ParticleSystemRenderer::ReleaseMeshInstanceBuffer()
{
    if (m_InstanceBuffer == nullptr)
        return;
    if (IsGfxDeviceValid())
    {
        GfxDevice& device = GetGfxDevice();
        // A fill not yet drawn copies into the buffer when its slot ends: it ends first (a slot
        // of an earlier numbering round was ended when the round closed).
        if (m_DrawData.instanceFillJob >= 0 && m_DrawData.instanceFillRound == GetGeometryJobTasks().GetNumberingRound())
            device.EndGeometryJob(m_DrawData.instanceFillJob);
        m_DrawData.instanceFillJob = -1;
        // The render thread may still read the buffer: it passes every earlier command first.
        device.WaitOnCPUFence(device.InsertCPUFence());
    }
    TRELM_DELETE(m_InstanceBuffer, kMemParticles);
    m_InstanceBuffer = nullptr;
}
