// The particle renderer's stored form (version 6) after the renderer base's fields, and the
// upgrades of the older versions in the type-tree-checked read.
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <type_traits>

namespace
{
    constexpr uint32_t kHideInEditorFlags = 0x800000;
    constexpr uint32_t kVectorFlags = 0x200000;

    // The mask of versions up to 2, each bit its ids in order.
    const struct
    {
        uint32_t bit;
        // Where a bit has fewer than three ids, 46, the end marker, fills the rest. A bit's ids
        // are not always ascending: 0x80 gives 14 before 12.
        uint8_t ids[3];
    } kStreamMaskIds[] = {
        {0x1, {0, 46, 46}},   {0x2, {1, 46, 46}},    {0x4, {2, 46, 46}},    {0x8, {3, 46, 46}},    {0x10, {4, 5, 46}},
        {0x20, {5, 8, 9}},    {0x40, {10, 11, 46}},  {0x80, {14, 12, 46}},  {0x100, {16, 15, 46}}, {0x200, {19, 31, 46}},
        {0x400, {21, 22, 46}}, {0x800, {34, 46, 46}}, {0x1000, {38, 46, 46}}, {0x2000, {25, 27, 46}},
    };

    // Joins the ids of each set bit in table order; bits outside the table add nothing. 27 is 0x1,
    // 0x2, 0x8 and 0x10 and gives 0 1 3 4 5. Duplicates stay: 0x30 gives 4 5 5 8 9.
    dynamic_array<uint8_t> StreamsFromMask(uint32_t mask)
    {
        dynamic_array<uint8_t> ids(kMemTempAlloc);
        for (const auto& entry : kStreamMaskIds)
        {
            if ((mask & entry.bit) == 0)
                continue;
            for (uint8_t id : entry.ids)
                if (id != kParticleStreamEndOfStreams)
                    ids.push_back(id);
        }
        return ids;
    }

    // Counts the ids before the marker; the bound is tested first, so the walk stops at the
    // maximum count even without a marker.
    size_t StreamListLength(const uint8_t* list)
    {
        size_t n = 0;
        while (n < size_t(kMaxParticleVertexStreams) && list[n] != kParticleStreamEndOfStreams)
            ++n;
        return n;
    }
}

// Fields are written and read in one order, which is the stored layout for the plain stream read:
// moving a line or dropping an Align breaks data already written.
template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kStoredVersion);
    Super::Transfer(transfer);
    ParticleRendererSettings& s = m_Settings;
    // The values before the read, compared at the end to decide whether the vertex layout is still
    // valid.
    const uint16_t renderMode = s.renderMode;
    const bool instancing = s.enableGPUInstancing;
    transfer.Transfer(s.renderMode, "m_RenderMode");
    transfer.Transfer(s.sortMode, "m_SortMode");
    transfer.Transfer(s.minParticleSize, "m_MinParticleSize");
    transfer.Transfer(s.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(s.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(s.velocityScale, "m_VelocityScale");
    transfer.Transfer(s.lengthScale, "m_LengthScale");
    transfer.Transfer(s.sortingFudge, "m_SortingFudge");
    transfer.Transfer(s.normalDirection, "m_NormalDirection");
    transfer.Transfer(s.shadowBias, "m_ShadowBias");
    transfer.Transfer(s.renderAlignment, "m_RenderAlignment", kHideInEditorFlags);
    transfer.Transfer(s.pivot, "m_Pivot", kVectorFlags);
    transfer.Transfer(s.flip, "m_Flip", kVectorFlags);
    transfer.Transfer(s.useCustomVertexStreams, "m_UseCustomVertexStreams", kHideInEditorFlags);
    transfer.Transfer(s.enableGPUInstancing, "m_EnableGPUInstancing", kHideInEditorFlags);
    transfer.Transfer(s.applyActiveColorSpace, "m_ApplyActiveColorSpace", kHideInEditorFlags);
    transfer.Transfer(s.allowRoll, "m_AllowRoll", kHideInEditorFlags);
    transfer.Align();
    // Held as a vector in the file; in memory at most 46 ids and the end marker. A field the
    // checked read does not find keeps the list as it is.
    dynamic_array<uint8_t> streams(kMemTempAlloc);
    streams.insert(streams.end(), s.vertexStreams, s.vertexStreams + StreamListLength(s.vertexStreams));
    transfer.Transfer(streams, "m_VertexStreams");
    if constexpr (TransferFunction::kIsReading)
        SetVertexStreams(streams.data(), streams.size());
    transfer.Align();
    transfer.Transfer(m_MeshReferences[0], "m_Mesh");
    transfer.Transfer(m_MeshReferences[1], "m_Mesh1");
    transfer.Transfer(m_MeshReferences[2], "m_Mesh2");
    transfer.Transfer(m_MeshReferences[3], "m_Mesh3");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The upgrades run once the fields are in, since some depend on the stored render mode.
        // The tests are cumulative: version 2 data passes through the changes for 5, 4, 3 and 2.
        if (transfer.IsVersionSmallerOrEqual(5))
            s.applyActiveColorSpace = false;
        if (transfer.IsVersionSmallerOrEqual(4))
            s.enableGPUInstancing = false;
        if (transfer.IsVersionSmallerOrEqual(3) && s.renderMode == kParticleRenderMesh)
            s.renderAlignment = kParticleAlignLocal;
        if (transfer.IsVersionSmallerOrEqual(3) && s.renderMode == kParticleRenderStretchedBillboard)
            s.pivot *= 0.5f;
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            // Stays 27 when the data has no mask field, and then gives the same streams as a
            // stored 27.
            int32_t mask = 27;
            transfer.Transfer(mask, "m_VertexStreamMask");
            const dynamic_array<uint8_t> ids = StreamsFromMask(uint32_t(mask));
            SetVertexStreams(ids.data(), ids.size());
            // Version 1 data has the custom flag raised only for a mask that differs from the
            // default 27; version 2 data keeps the flag it read.
            if (transfer.IsVersionSmallerOrEqual(1) && mask != 27)
                s.useCustomVertexStreams = true;
        }
    }
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    if constexpr (TransferFunction::kIsReading)
    {
        // Tested after the upgrades, so instancing switched off for version 4 data also counts as
        // a change.
        if (s.renderMode != renderMode || s.enableGPUInstancing != instancing)
            InvalidateLayout();
    }
}
TRELM_IMPLEMENT_SERIALIZE(ParticleSystemRenderer)
