/*
 * Gathers consecutive draws into runs that can go out together, and submits each run as one batch
 * call or as separate draws. ApplyPass chooses the shader variant and records the pass state that
 * Add, Flush and Submit then read, so pending entries must be flushed before another pass is
 * applied. The LOD fade, lightmap and probe states remember what they last wrote and skip repeats;
 * changed values travel through the per-draw sheet, which Add hands over. A node's state therefore
 * has to be set before its entry is added.
 */
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"

#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

namespace RenderNodeBatcherDetail
{
    // Only a starting capacity; longer runs grow the vector.
    constexpr size_t kPendingReserve = 128;
    // The shader's batching-disable setting that still batches nodes without a LOD fade.
    constexpr int kBatchingDisabledForLODFading = 2;

    // Indices looked up by name; sh is the first of seven consecutive vectors. WriteBuiltinVector
    // ignores a negative index.
    struct BuiltinIndices
    {
        int lodFade = BuiltinVectorParamIndex("trelm_LODFade");
        int lightmapST = BuiltinVectorParamIndex("trelm_LightmapST");
        int dynamicLightmapST = BuiltinVectorParamIndex("trelm_DynamicLightmapST");
        int sh = BuiltinVectorParamIndex("trelm_SHAr");
    };

    const BuiltinIndices& Indices()
    {
        // Built on the first call rather than at program start, so the name lookups wait until a
        // batcher needs them.
        static const BuiltinIndices indices;
        return indices;
    }

    const Vector4f kNeutralScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
}

RenderNodeBatcher::RenderNodeBatcher(GfxDevice& device, const RenderNodeQueue& queue, bool dynamicBatching, bool allowInstancing, bool singleDraw)
    : m_Device(device)
    , m_Writer(device, kMemTempAlloc)
    , m_Pending(kMemTempAlloc)
    , m_Queue(queue)
    , m_DynamicBatching(dynamicBatching)
    , m_InstancingPossible(allowInstancing && !singleDraw && (GetInstancingSettings().bits & kInstancingSupported) != 0)
    , m_SingleDraw(singleDraw)
{
    m_Pending.reserve(RenderNodeBatcherDetail::kPendingReserve);
}

// Returns false when the pass could not be applied. m_PassValue is then -1, and Add and Submit
// draw nothing until a later pass succeeds.
bool RenderNodeBatcher::ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, ShaderPass& pass, bool callerBit,
                                  uint32_t nodeFlags)
{
    const bool instanced = m_InstancingPossible && material.m_InstancingEnabled && pass.hasInstancingVariant;
    // Procedural instancing is considered only when ordinary instancing is not, so at most one of
    // the two keywords is on.
    const bool procedural = !instanced && (nodeFlags & kRenderNodeProceduralInstancing) != 0 && pass.hasProceduralInstancingVariant &&
                            (GetInstancingSettings().bits & kInstancingSupported) != 0;
    // Both keywords are set or cleared explicitly because the context outlives the pass, and this
    // must happen before the pass is applied with that context.
    if (instanced)
        context.m_Keywords.Enable(kKeywordInstancingOn);
    else
        context.m_Keywords.Disable(kKeywordInstancingOn);
    if (procedural)
        context.m_Keywords.Enable(kKeywordProceduralInstancingOn);
    else
        context.m_Keywords.Disable(kKeywordProceduralInstancingOn);
    ShaderSubProgram* variants[kShaderStageCount] = {};
    m_PassValue = ApplySharedMaterialPass(material, context, shader, pass, variants);
    const int batching = shader != nullptr && shader->GetShaderImpl() != nullptr ? shader->GetShaderImpl()->batchingMode : 0;
    // Bit 0 is the low bit of the pass value, bit 1 the caller's veto on dynamic batching, bits 2
    // and 3 the shader's batching mode. Pass value 5, callerBit true and mode 2 give 1 + 2 + 8 =
    // 11.
    m_PassFlags = uint8_t((m_PassValue != -1 ? (m_PassValue & 1) : 0) | (callerBit ? 2 : 0) | ((batching & 3) << 2));
    UpdateInstancing(instanced && m_PassValue != -1, variants, material);
    return m_PassValue != -1;
}

void RenderNodeBatcher::UpdateInstancing(bool instanced, ShaderSubProgram* const* variants, const SharedMaterialData& material)
{
    if (!instanced)
    {
        if (m_PassInstanced || m_Instancing.IsUsable())
            m_Instancing.Reset();
        // Forgetting the programs makes the next instanced pass differ from this list, so the
        // batcher that was just reset is set up again.
        std::fill(std::begin(m_InstancingPrograms), std::end(m_InstancingPrograms), nullptr);
        m_PassInstanced = false;
        return;
    }
    const GpuProgramParameters* programs[kInstancingStageCount] = {};
    for (int stage = 0; stage < kInstancingStageCount && stage < kShaderStageCount; ++stage)
        programs[stage] = variants[stage] != nullptr ? &variants[stage]->GetParameters() : nullptr;
    // The layout depends on the programs alone, so consecutive passes with the same parameter
    // pointers keep it and change just the material.
    if (!std::equal(std::begin(programs), std::end(programs), std::begin(m_InstancingPrograms)))
    {
        m_Instancing.SetupFromPrograms(programs);
        std::copy(std::begin(programs), std::end(programs), std::begin(m_InstancingPrograms));
    }
    // The batcher holds a reference on the material whose values fill absent properties.
    m_Instancing.SetSharedMaterialData(const_cast<SharedMaterialData*>(&material));
    // A variant without an instancing buffer draws as a plain one.
    m_PassInstanced = m_Instancing.IsUsable();
}

void RenderNodeBatcher::HandOverSheet()
{
    DynamicPropertySheet& sheet = m_Writer.GetSheet();
    if (!sheet.HasDynamicProperties() && sheet.GetEntryCount() == 0)
        return;
    // The built-ins are in the device's values already; own entries go to the device.
    if (sheet.GetEntryCount() > 0)
        m_Device.SetShaderProperties(sheet);
    // Emptied so that the next draw does not hand over the same entries again.
    sheet.ClearAll();
}

void RenderNodeBatcher::Add(const DrawEntry& entry)
{
    if (m_PassValue == -1)
    {
        // Values written for a pass that failed must not reach the draws of the next one.
        m_Writer.GetSheet().ClearAll();
        return;
    }
    // Most draws leave the per-draw sheet empty.
    const DynamicPropertySheet& sheet = m_Writer.GetSheet();
    // This runs before any Flush below, so whoever writes new values must first flush the entries
    // that need the old ones, as the LOD fade and lightmap states do.
    if (sheet.HasDynamicProperties() || sheet.GetEntryCount() != 0)
        HandOverSheet();
    const RenderNode& node = m_Queue.GetNode(entry.nodeIndex);
    // Submit takes the batch function from the first entry alone, so every entry of a run has to
    // agree on these four words.
    if (node.draw != m_KeyDraw || node.batchDraw != m_KeyBatchDraw || node.drawFlags != m_KeyFlags || node.drawKey != m_KeyBatching)
    {
        Flush();
        m_KeyDraw = node.draw;
        m_KeyBatchDraw = node.batchDraw;
        m_KeyFlags = node.drawFlags;
        m_KeyBatching = node.drawKey;
    }
    if (m_PassInstanced && !m_Instancing.IsPropertyBlockCompatible(RenderNode::CustomPropertiesFor(node, entry.subMesh)))
    {
        // A block instances cannot carry (textures, arrays, kinds the layout reads otherwise)
        // is set on the device for an instanced draw of its own.
        Flush();
        RenderNode::ApplyCustomProperties(m_Device, node, entry.subMesh);
        // With instancing on, even this lone entry goes through batchDraw when the node has one.
        Submit(&entry, 1);
        return;
    }
    const int batchingDisabled = (m_PassFlags >> 2) & 3;
    // Mode 2 refuses a node with lodFade 0.5 but accepts one with 0; modes 1 and 3 refuse both.
    const bool shaderRefuses = batchingDisabled != 0 && !(batchingDisabled == RenderNodeBatcherDetail::kBatchingDisabledForLODFading && node.lodFade == 0.0f);
    // An instanced pass ignores the node's batching bit and the shader's refusal; these matter
    // only to plain batching. The Flush inside keeps the earlier entries ahead of this one.
    if (m_SingleDraw || (!m_PassInstanced && ((m_PassFlags & 1) == 0 || (node.drawFlags & 1) == 0 || shaderRefuses)))
    {
        Flush();
        Submit(&entry, 1);
        return;
    }
    // Nothing is drawn yet: the entry waits for a changed key, a changed state or the caller's own
    // Flush.
    m_Pending.push_back(entry);
}

void RenderNodeBatcher::Flush()
{
    if (m_Pending.empty())
        return;
    // The run is drawn with the pass current now, not the one it was added under. After a failed
    // pass Submit returns early and the entries are dropped.
    Submit(m_Pending.data(), m_Pending.size());
    m_Pending.clear();
}

void RenderNodeBatcher::Submit(const DrawEntry* entries, size_t count)
{
    if (m_PassValue == -1)
        return;
    const RenderNode& first = m_Queue.GetNode(entries[0].nodeIndex);
    // A single entry takes this path only when instanced. Several entries without a batch function
    // fall through to the loop and are drawn one by one.
    if ((count > 1 || m_PassInstanced) && first.batchDraw != nullptr)
    {
        RenderNodeBatch batch;
        batch.entries = entries;
        batch.count = uint32_t(count);
        batch.instancing = m_PassInstanced ? &m_Instancing : nullptr;
        batch.dynamicBatching = m_DynamicBatching && (m_PassFlags & 2) == 0;
        first.batchDraw(m_Queue, batch, uint32_t(m_PassValue));
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const RenderNode& node = m_Queue.GetNode(entries[i].nodeIndex);
        if (node.draw == nullptr)
            continue;
        // The device holds one world matrix, so it is set again before each separate draw.
        m_Device.SetWorldMatrixAndType(node.worldMatrix, int(node.transformType));
        node.draw(m_Queue, entries[i].nodeIndex, uint32_t(m_PassValue), entries[i].subMesh);
    }
}

// Applies the pass and draws one entry at once, going round the pending list. Flush first, since
// the pass applied here replaces the one pending entries were gathered for.
void RenderNodeBatcher::DrawSingle(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, ShaderPass& pass, const DrawEntry& entry)
{
    if (!ApplyPass(context, material, shader, pass, false, m_Queue.GetNode(entry.nodeIndex).drawFlags))
    {
        m_Writer.GetSheet().ClearAll();
        return;
    }
    HandOverSheet();
    Submit(&entry, 1);
}

void RenderNodeBatcher::WriteBuiltinVector(int index, const Vector4f& value)
{
    if (index >= 0)
        m_Writer.SetBuiltinVector(index, value);
}

// x is the exact magnitude, y the same rounded down to sixteenths and capped at 15/16. A fade of
// 0.3 gives y = 4/16 = 0.25, and 1.0 gives 0.9375 rather than 1. The sign is lost, so SetOther
// compares it separately.
Vector4f LODFadeState::Encode(float fade)
{
    const float magnitude = std::fabs(fade);
    const float quantised = std::min(std::floor(16.0f * magnitude), 15.0f) / 16.0f;
    return Vector4f(magnitude, quantised, 0.0f, 0.0f);
}

void LODFadeState::SetOther(float fade)
{
    if (m_HasValue && std::signbit(fade) == std::signbit(m_Last))
    {
        // Non-negative fades count as equal within one sixteenth: after 0.50, a fade of 0.55
        // writes nothing and draws with 0.50. m_Last stays at the written value, so small steps
        // cannot add up unnoticed.
        const bool unchanged = fade < 0.0f ? std::fabs(m_Last - fade) <= 1e-6f : Encode(fade).y == Encode(m_Last).y;
        if (unchanged)
            return;
    }
    m_HasValue = true;
    m_Last = fade;
    // Pending entries belong to the old fade and must go out before it is overwritten.
    m_Batcher.Flush();
    m_Batcher.WriteBuiltinVector(RenderNodeBatcherDetail::Indices().lodFade, Encode(fade));
}

LightmapSTState::LightmapSTState(RenderNodeBatcher& batcher)
    : m_Batcher(batcher)
{
    const RenderNodeBatcherDetail::BuiltinIndices& indices = RenderNodeBatcherDetail::Indices();
    // Written straight to the device without a flush, so create this state before adding entries.
    batcher.GetDevice().SetBuiltinVector(indices.lightmapST, RenderNodeBatcherDetail::kNeutralScaleOffset);
    batcher.GetDevice().SetBuiltinVector(indices.dynamicLightmapST, RenderNodeBatcherDetail::kNeutralScaleOffset);
}

void LightmapSTState::SetOther(const RenderNode& node)
{
    const RenderNodeBatcherDetail::BuiltinIndices& indices = RenderNodeBatcherDetail::Indices();
    if (!IsLightmapped(node))
    {
        // A row of nodes without lightmaps writes the neutral values once and can stay in one run.
        // A lightmapped node flushes and writes on each call, with no comparison.
        if (m_Neutral)
            return;
        m_Neutral = true;
        m_Batcher.Flush();
        m_Batcher.WriteBuiltinVector(indices.lightmapST, RenderNodeBatcherDetail::kNeutralScaleOffset);
        m_Batcher.WriteBuiltinVector(indices.dynamicLightmapST, RenderNodeBatcherDetail::kNeutralScaleOffset);
        return;
    }
    m_Neutral = false;
    m_Batcher.Flush();
    m_Batcher.WriteBuiltinVector(indices.lightmapST, node.lightmapST);
    m_Batcher.WriteBuiltinVector(indices.dynamicLightmapST, node.lightmapSTDynamic);
}

SHProbeState::SHProbeState(RenderNodeBatcher& batcher, ShaderPassContext& context)
    : m_Batcher(batcher)
    , m_Context(context)
    , m_Last(kDefaultSHShaderConstants)
{
    const int first = RenderNodeBatcherDetail::Indices().sh;
    for (int i = 0; i < 7 && first >= 0; ++i)
        batcher.GetDevice().SetBuiltinVector(first + i, kDefaultSHShaderConstants.vectors[i]);
    // The keyword starts off, matching the default constants just written.
    context.m_Keywords.Disable(kKeywordLightProbeSH);
}

void SHProbeState::SetOther(const SHShaderConstants& constants, bool usesProbes)
{
    const bool fromDefault = &constants == &kDefaultSHShaderConstants;
    // The address test spares the byte comparison when the shared defaults follow themselves. The
    // comparison is bitwise, so 0.0 against -0.0 counts as a change and merely causes another
    // write.
    if (usesProbes == m_LastUsesProbes && ((fromDefault && m_LastFromDefault) || std::memcmp(&constants, &m_Last, sizeof(constants)) == 0))
        return;
    m_Last = constants;
    m_LastFromDefault = fromDefault;
    m_LastUsesProbes = usesProbes;
    // This changes only the context; the variant follows when ApplyPass next uses it.
    if (usesProbes)
        m_Context.m_Keywords.Enable(kKeywordLightProbeSH);
    else
        m_Context.m_Keywords.Disable(kKeywordLightProbeSH);
    const int first = RenderNodeBatcherDetail::Indices().sh;
    for (int i = 0; i < 7 && first >= 0; ++i)
        m_Batcher.WriteBuiltinVector(first + i, constants.vectors[i]);
}
