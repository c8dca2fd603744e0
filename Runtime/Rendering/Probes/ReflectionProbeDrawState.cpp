/*
 * Chooses the pair of reflection probes for a render node and writes it to the device and batcher
 * when it changes. GetNodeReflectionProbeData returns either the snapshot's default pair or one
 * sampled from the node's candidate list. ReflectionProbeDrawState remembers the last pair
 * written, so Differs can tell the draw loop whether Set has work to do. Its constructor saves the
 * two cube map bindings and its destructor restores them, so it should live exactly as long as the
 * loop it serves.
 */
#include "Runtime/Rendering/Probes/ReflectionProbeDrawState.h"

#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cstring>
#include <limits>

namespace ReflectionProbeDrawStateDetail
{
    constexpr int32_t kCubeDimension = 4;

    // Index 0 or 1 in each array is the slot of the sample that it serves.
    struct Names
    {
        // Built-in texture slots of the device (the shaders read them from there).
        int texture[2];
        int hdr[2], boxMin[2], boxMax[2], position[2];
    };

    int TextureSlot(const char* name)
    {
        // Stays -1 if the lookup doesn't fill it in; users of the slot test for >= 0 before
        // touching the device.
        int position = -1;
        FindBuiltinTextureParam(name, &position);
        return position;
    }

    const Names& GetNames()
    {
        // Looked up once, on first use. Initialization of a local static is thread-safe, so render
        // jobs can share the table.
        static const Names names = {
            { TextureSlot("trelm_SpecCube0"), TextureSlot("trelm_SpecCube1") },
            { BuiltinVectorParamIndex("trelm_SpecCube0_HDR"), BuiltinVectorParamIndex("trelm_SpecCube1_HDR") },
            { BuiltinVectorParamIndex("trelm_SpecCube0_BoxMin"), BuiltinVectorParamIndex("trelm_SpecCube1_BoxMin") },
            { BuiltinVectorParamIndex("trelm_SpecCube0_BoxMax"), BuiltinVectorParamIndex("trelm_SpecCube1_BoxMax") },
            { BuiltinVectorParamIndex("trelm_SpecCube0_ProbePosition"), BuiltinVectorParamIndex("trelm_SpecCube1_ProbePosition") },
        };
        return names;
    }
}

ReflectionProbeSample GetDefaultReflectionProbeSample()
{
    ReflectionProbeSample sample;
    const ReflectionProbes* probes = GetReflectionProbes();
    for (int s = 0; s < 2; ++s)
    {
        ReflectionProbeSlot& slot = sample.slots[s];
        const float infinity = std::numeric_limits<float>::infinity();
        // Used when there are no probes: around a finite centre the box then reaches from minus to
        // plus infinity and so has no edges. The default data replaces it otherwise.
        slot.extents = Vector3f(infinity, infinity, infinity);
        if (probes != nullptr)
        {
            const DefaultReflectionProbeData& data = probes->GetDefaultData()[s];
            slot.center = data.bounds.GetCenter();
            slot.extents = data.bounds.GetExtent();
            slot.texture = data.data.textureID;
            slot.hdrDecodeValues = data.data.hdrDecodeValues;
        }
        else
            slot.texture = GetBlackCubeTextureID();
    }
    sample.blend = 1.0f;
    return sample;
}

const ReflectionProbeSample& GetNodeReflectionProbeData(const RenderSceneSnapshot& snapshot, const RenderNode& node, uint32_t nodeIndex,
                                                        ReflectionProbeSample& out)
{
    const PerObjectReflectionProbeCullingOutput& lists = snapshot.perObjectReflectionProbes;
    // Returning the snapshot's own record, not a copy, keeps its address, which lets Differs
    // recognize a fixed sample without comparing bytes.
    if (NodeTakesDefaultReflectionProbes(node, nodeIndex, lists.nodeProbeOffsets.size()))
        return snapshot.defaultReflectionProbes;
    ReflectionProbeRenderer renderer;
    renderer.bounds = node.reflectionProbeBounds;
    renderer.usage = (node.rendererFlags >> BaseRenderer::kReflectionProbeShift) & 3u;
    renderer.preselectedProbe = int16_t(node.probeIndices[2]);
    renderer.preselectedImportance = int16_t(node.probeIndices[3]);
    // Neighbouring offsets bound a node's candidates. With offsets {0, 2, 5}, node 1 reads 3
    // candidates starting at index 2, and node 2 has no end offset, so it was given the default
    // above. Equal offsets mean an empty list.
    const int32_t first = lists.nodeProbeOffsets[nodeIndex];
    const int32_t end = lists.nodeProbeOffsets[nodeIndex + 1];
    SampleReflectionProbesForRenderer(snapshot.defaultReflectionProbes, snapshot.reflectionProbes.data(), renderer,
                                      lists.probeCandidateIndices.data() + first, end - first, out);
    return out;
}

ReflectionProbeDrawState::ReflectionProbeDrawState(RenderNodeBatcher& batcher, const ReflectionProbeSample* fixedSample)
    : m_Batcher(batcher)
    , m_Fixed(fixedSample)
{
    const ReflectionProbeDrawStateDetail::Names& names = ReflectionProbeDrawStateDetail::GetNames();
    for (int s = 0; s < 2; ++s)
        if (names.texture[s] >= 0)
            m_Saved[s] = batcher.GetDevice().GetBuiltinState().textures[names.texture[s]];
}

ReflectionProbeDrawState::~ReflectionProbeDrawState()
{
    // The loop's last pair would stay bound for every later draw of the device.
    const ReflectionProbeDrawStateDetail::Names& names = ReflectionProbeDrawStateDetail::GetNames();
    // Without a Set nothing was bound, so nothing is restored. The vectors keep their last written
    // values.
    for (int s = 0; s < 2 && m_HasValue; ++s)
        if (names.texture[s] >= 0)
            m_Batcher.GetDevice().SetBuiltinTexture(names.texture[s], m_Saved[s].textureID, m_Saved[s].dimension);
}

bool ReflectionProbeDrawState::Differs(const ReflectionProbeSample& sample) const
{
    // Holds because the fixed record doesn't change while this object lives; the same address then
    // means the same content.
    if (m_HasValue && m_LastIsFixed && &sample == m_Fixed)
        return false;
    // m_Last has no meaning until the first Set. The comparison is bitwise, so 0.0 and -0.0 count
    // as different, which costs a redundant write but never misses a change.
    return !m_HasValue || std::memcmp(&sample, &m_Last, sizeof(sample)) != 0;
}

void ReflectionProbeDrawState::Set(const ReflectionProbeSample& sample)
{
    using namespace ReflectionProbeDrawStateDetail;
    if (!Differs(sample))
        return;
    // Copied, because the caller may reuse the same buffer for the next node's sample.
    m_Last = sample;
    m_HasValue = true;
    // Compares addresses, not content: an equal sample stored elsewhere goes through the byte
    // comparison next time.
    m_LastIsFixed = &sample == m_Fixed;
    const Names& names = GetNames();
    for (int s = 0; s < 2; ++s)
    {
        const ReflectionProbeSlot& slot = sample.slots[s];
        if (names.texture[s] >= 0)
            m_Batcher.GetDevice().SetBuiltinTexture(names.texture[s], int32_t(slot.texture), kCubeDimension);
        const Vector3f low = slot.center - slot.extents;
        const Vector3f high = slot.center + slot.extents;
        m_Batcher.WriteBuiltinVector(names.hdr[s], slot.hdrDecodeValues);
        // The blend factor travels in the w of the first slot's minimum. Centre (0, 5, 0), extents
        // (10, 5, 10) and blend 0.75 give a minimum of (-10, 0, -10, 0.75) and a maximum of (10,
        // 10, 10, 1).
        m_Batcher.WriteBuiltinVector(names.boxMin[s], Vector4f(low.x, low.y, low.z, s == 0 ? sample.blend : 1.0f));
        m_Batcher.WriteBuiltinVector(names.boxMax[s], Vector4f(high.x, high.y, high.z, 1.0f));
        // The w component carries the slot's box projection value.
        m_Batcher.WriteBuiltinVector(names.position[s], Vector4f(slot.position.x, slot.position.y, slot.position.z, slot.boxProjection));
    }
}
