#pragma once
// The reflection-probe pair of each draw: the probes a render node blends (from the snapshot's
// culled probes and per-object lists, else the default reflection) and the per-draw state that
// writes "trelm_SpecCube0"/"1" with their "_HDR", "_BoxMin", "_BoxMax" and "_ProbePosition" only
// when the pair changes (the cube maps are the device's built-in textures). Render jobs: each reads the
// snapshot and writes its own batcher's device.

#include "Runtime/Rendering/Probes/ReflectionProbeSelection.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"

#include <cstddef>

struct RenderSceneSnapshot;
class RenderNodeBatcher;

// The default reflection as both slots of a sample (the sky where no probe applies).
ReflectionProbeSample GetDefaultReflectionProbeSample();
// Whether the node takes the snapshot's default pair: it blends no probes, or the per-object
// lists (listEnd offsets) have none for it. Inline: the draw loop asks it of every item.
inline bool NodeTakesDefaultReflectionProbes(const RenderNode& node, uint32_t nodeIndex, size_t listEnd)
{
    return ((node.rendererFlags >> BaseRenderer::kReflectionProbeShift) & 3u) == 0 || size_t(nodeIndex) + 1 >= listEnd;
}
// The node's pair: a node that blends probes picks from its per-object list (which may be
// empty) into out, which is returned; every other node, and every node without lists, takes
// the snapshot's default, returned itself (out left as it was).
const ReflectionProbeSample& GetNodeReflectionProbeData(const RenderSceneSnapshot& snapshot, const RenderNode& node, uint32_t nodeIndex,
                                                        ReflectionProbeSample& out);

class ReflectionProbeDrawState
{
public:
    // The device's two built-in cube maps are put back as they were when the state goes.
    // fixedSample, when given, is a record that does not change while the state lives (the
    // snapshot's default pair): passed again right after it was set, it differs without a
    // comparison of its bytes.
    explicit ReflectionProbeDrawState(RenderNodeBatcher& batcher, const ReflectionProbeSample* fixedSample = nullptr);
    ~ReflectionProbeDrawState();
    ReflectionProbeDrawState(const ReflectionProbeDrawState&) = delete;
    ReflectionProbeDrawState& operator=(const ReflectionProbeDrawState&) = delete;
    // True when the pair differs from the last written: the caller flushes its batch and
    // applies the pass again after Set, so the textures bind.
    bool Differs(const ReflectionProbeSample& sample) const;
    void Set(const ReflectionProbeSample& sample);

private:
    RenderNodeBatcher& m_Batcher;
    ShaderTextureRecord m_Saved[2] = {};
    ReflectionProbeSample m_Last;
    const ReflectionProbeSample* m_Fixed;
    bool m_HasValue = false;
    bool m_LastIsFixed = false;
};
