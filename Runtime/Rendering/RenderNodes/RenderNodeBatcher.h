#pragma once
// RenderNodeBatcher: how the render loops draw render nodes. It remembers the applied pass,
// gathers consecutive draws of nodes with the same draw callbacks and words into a pending
// batch, and flushes when something a batch cannot span changes. A flushed run goes to the
// renderer kind's batch callback (instanced through the pass's instancing batcher when the
// material and pass allow it, dynamically batched where the player allows it); a single draw
// without instancing goes to the node's own draw callback. Beside it, the per-draw built-in
// values: each keeps the last value it sent and writes only on change, into the device's
// built-in values and the batcher's per-draw sheet. One batcher per thread.

#include "Runtime/Rendering/RenderNodes/DynamicPropertySheet.h"
#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstdint>

class GfxDevice;
class RenderNodeQueue;
class Shader;
class ShaderPass;
class ShaderSubProgram;
class SharedMaterialData;
struct ShaderPassContext;

// Keyword bits of the built-in keyword set the batcher and its values set.
constexpr int kKeywordLightProbeSH = 16;
constexpr int kKeywordLODFadeCrossfade = 24;
constexpr int kKeywordInstancingOn = 25;
constexpr int kKeywordProceduralInstancingOn = 26;

class RenderNodeBatcher
{
public:
    typedef RenderNodeDrawEntry DrawEntry;

    // Instancing also needs the device's support and single-draw mode off.
    RenderNodeBatcher(GfxDevice& device, const RenderNodeQueue& queue, bool dynamicBatching, bool allowInstancing, bool singleDraw);

    // Applies the pass with the material; false (and no pass remembered) when it did not apply.
    // nodeFlags: the drawn nodes' flag word, whose procedural-instancing bit asks for the pass's
    // procedural variant (where the material's own instancing does not apply).
    bool ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, ShaderPass& pass, bool callerBit,
                   uint32_t nodeFlags = 0);
    void Add(const DrawEntry& entry);
    // Room for count pending draws, so that a long batch does not grow entry by entry.
    void ReservePending(size_t count) { m_Pending.reserve(count); }
    void Flush();
    // Applies the pass and draws the node alone at once.
    void DrawSingle(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, ShaderPass& pass, const DrawEntry& entry);
    void Finish() { Flush(); }

    // A per-draw built-in vector: the device's value and the sheet's dynamic entry.
    void WriteBuiltinVector(int index, const Vector4f& value);
    GfxDevice& GetDevice() { return m_Device; }
    bool HasAppliedPass() const { return m_PassValue != -1; }
    // The applied pass's channel mask, which node draws take.
    uint32_t GetAppliedChannels() const { return uint32_t(m_PassValue); }
    size_t GetPendingCount() const { return m_Pending.size(); }
    const DynamicPropertySheet& GetSheet() const { return m_Writer.GetSheet(); }
    // Whether the applied pass draws instanced.
    bool IsPassInstanced() const { return m_PassInstanced; }

private:
    void Submit(const DrawEntry* entries, size_t count);
    void HandOverSheet();
    // Sets the instancing batcher up from the applied variants (kept while they stay the same),
    // or resets it when the pass does not draw instanced.
    void UpdateInstancing(bool instanced, ShaderSubProgram* const* variants, const SharedMaterialData& material);

    GfxDevice& m_Device;
    BuiltinOverrideWriter m_Writer;
    dynamic_array<DrawEntry> m_Pending;
    const RenderNodeQueue& m_Queue;
    bool m_DynamicBatching;
    bool m_InstancingPossible;
    bool m_SingleDraw;
    bool m_PassInstanced = false;
    InstancingBatcher m_Instancing;
    // The programs the instancing batcher was set up from.
    const GpuProgramParameters* m_InstancingPrograms[kInstancingStageCount] = {};
    // The pending batch's keys.
    RenderNodeDrawFunction* m_KeyDraw = nullptr;
    RenderNodeBatchDrawFunction* m_KeyBatchDraw = nullptr;
    uint32_t m_KeyFlags = 0;
    uint32_t m_KeyBatching = 0;
    int32_t m_PassValue = -1;
    // Bit 0 pass batchable, bit 1 caller bit, bits 2-3 the shader's batching-disable setting.
    uint8_t m_PassFlags = 0;
};

// "trelm_LODFade" = (|f|, q, 0, 0), q the fade in sixteenths; written only when the sign or
// (for positive fades) the sixteenth changes, or a negative fade moves by more than 1e-6.
class LODFadeState
{
public:
    explicit LODFadeState(RenderNodeBatcher& batcher) : m_Batcher(batcher) {}
    // Inline for the fade of the node before (most nodes: none), the answer for nearly every draw.
    void Set(float fade)
    {
        if (!m_HasValue || fade != m_Last || std::signbit(fade) != std::signbit(m_Last))
            SetOther(fade);
    }
    static Vector4f Encode(float fade);

private:
    void SetOther(float fade);

    RenderNodeBatcher& m_Batcher;
    bool m_HasValue = false;
    float m_Last = 0.0f;
};

// "trelm_LightmapST" and "trelm_DynamicLightmapST": a lightmapped node's own, else (1, 1, 0, 0)
// once until a lightmapped node comes.
class LightmapSTState
{
public:
    explicit LightmapSTState(RenderNodeBatcher& batcher);
    // Inline while unlightmapped nodes follow each other.
    void Set(const RenderNode& node)
    {
        if (!m_Neutral || IsLightmapped(node))
            SetOther(node);
    }

private:
    static bool IsLightmapped(const RenderNode& node)
    {
        return (node.lightmapIndex < 0xFFFE || node.lightmapIndexDynamic < 0xFFFE) && node.subMeshCount == 0;
    }
    void SetOther(const RenderNode& node);

    RenderNodeBatcher& m_Batcher;
    bool m_Neutral = true;
};

// The seven "trelm_SHAr" .. "trelm_SHC" vectors and keyword 16, written only when they differ
// from the last written.
class SHProbeState
{
public:
    SHProbeState(RenderNodeBatcher& batcher, ShaderPassContext& context);
    // Inline for the default constants again (every unlit node).
    void Set(const SHShaderConstants& constants, bool usesProbes)
    {
        if (usesProbes != m_LastUsesProbes || &constants != &kDefaultSHShaderConstants || !m_LastFromDefault)
            SetOther(constants, usesProbes);
    }

private:
    void SetOther(const SHShaderConstants& constants, bool usesProbes);

    RenderNodeBatcher& m_Batcher;
    ShaderPassContext& m_Context;
    SHShaderConstants m_Last;
    bool m_LastUsesProbes = false;
    // m_Last came from kDefaultSHShaderConstants itself (which never changes): passing it again
    // needs no comparison.
    bool m_LastFromDefault = true;
};
