/*
 * Checks precomputed lighting data once, when it is attached, and sets up the buffers that hold
 * solver input, solver state and output. CpuSystem::Initialise must succeed first, because it
 * fixes the point count that SetAlbedoData and SetSolutionSpace test their arguments against.
 * Input then arrives through SetAlbedoData, results wait in a SolutionSpace's CPU buffers, and
 * CommitOutput copies them into textures when a new result is flagged. Probe sets are built
 * separately, as checked views over a core's entry block that write to an output array supplied by
 * the caller. Large source blocks are referenced, not copied, so their memory must outlive the
 * objects made here.
 */
#include "Platform/Enlighten/Systems.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/GpuTexture.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/KitMath.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/PointVisibility.h"

#include <cmath>
#include <cstring>

namespace Enlighten
{
    namespace
    {
        // Returns a 16-byte aligned array with every float at 0.0, or null when the allocation
        // fails, so callers must test the result.
        float* AllocateFloats(size_t count, const char* name)
        {
            float* p = static_cast<float*>(GEO_ALIGNED_MALLOC(count * sizeof(float), 16, name));
            if (p)
                memset(p, 0, count * sizeof(float));
            return p;
        }
    }

    // --- SolutionSpace ------------------------------------------------------------------------

    SolutionSpace* SolutionSpace::Create(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t irradianceFormat)
    {
        if (!core || (irradianceFormat != kTextureFormatRGB9E5 && irradianceFormat != kTextureFormatRGBM))
            return nullptr;
        // The size is bounded by the weights block, which the reader bounded by the file.
        const int64_t texels = int64_t(core->m_OutputWidth) * int64_t(core->m_OutputHeight);
        // The weights block must hold exactly one record per texel: a 64 by 32 output needs 2048.
        // The remainder test is needed because the division alone would round a partial trailing
        // record away.
        if (core->m_OutputWidth <= 0 || core->m_OutputHeight <= 0 || !core->m_TexelWeights.m_DataStart
            || core->m_TexelWeights.m_Length % int32_t(sizeof(TexelWeights)) != 0 || core->m_TexelWeights.m_Length / int32_t(sizeof(TexelWeights)) != texels)
            return nullptr;
        SolutionSpace* space = GEO_NEW(SolutionSpace, "SolutionSpace");
        if (!space)
            return nullptr;
        space->m_Weights = static_cast<const TexelWeights*>(core->m_TexelWeights.m_DataStart);
        // Either texture may be null; Commit then skips that output.
        space->m_Textures[0] = irradiance;
        space->m_Textures[1] = directionality;
        space->m_Width = core->m_OutputWidth;
        space->m_Height = core->m_OutputHeight;
        space->m_IrradianceFormat = irradianceFormat;
        // Iterates by reference so that each allocation lands in the member itself. If the second
        // one fails, Release runs the destructor, which frees the first.
        for (uint32_t*& result : space->m_Result)
        {
            result = static_cast<uint32_t*>(GEO_ALIGNED_MALLOC(size_t(texels) * 4, 16, "SolutionSpace output"));
            if (!result)
            {
                space->Release();
                return nullptr;
            }
            memset(result, 0, size_t(texels) * 4);
        }
        return space;
    }

    // Destroys the object itself, so the pointer must not be used afterwards. A space accepted by
    // SetSolutionSpace is released by its system instead.
    void SolutionSpace::Release()
    {
        GEO_DELETE(this, "SolutionSpace");
    }

    SolutionSpace::~SolutionSpace()
    {
        for (uint32_t* result : m_Result)
            GEO_ALIGNED_FREE(result, "SolutionSpace output");
    }

    // Copies both CPU results to their textures. The two outputs are handled independently, so one
    // that cannot be written does not hold back the other.
    void SolutionSpace::Commit()
    {
        for (int output = 0; output < 2; ++output)
        {
            IGpuTextureUpdater* updater = m_Textures[output] ? m_Textures[output]->GetTextureUpdater() : nullptr;
            // Output 0 uses the irradiance format chosen at creation, while output 1 is always
            // RGBM.
            const int32_t code = output == 0 ? m_IrradianceFormat : kTextureFormatRGBM;
            if (!updater || !updater->IsCpuWritable() || !updater->IsFormat(code))
                continue;
            uint8_t* destination = static_cast<uint8_t*>(updater->GetDataPointer());
            const int32_t pitch = updater->GetRowPitch();
            // Both formats take 4 bytes per texel, so a row of 64 texels needs a pitch of at least
            // 256. A smaller pitch would make rows overlap.
            if (!destination || pitch < m_Width * 4)
                continue;
            updater->BeginUpdate();
            // Rows are copied one by one because the texture's pitch may include padding, whereas
            // the source rows are tightly packed.
            for (int32_t y = 0; y < m_Height; ++y)
                memcpy(destination + size_t(y) * size_t(pitch), m_Result[output] + size_t(y) * size_t(m_Width), size_t(m_Width) * 4);
            updater->EndUpdate();
            // Release ordering makes the copied texels visible to a thread that reads this flag
            // with acquire ordering and sees true.
            m_OutputValid[output].store(true, std::memory_order_release);
        }
        m_NewResult.store(false, std::memory_order_release);
    }

    // --- Systems ------------------------------------------------------------------------------

    void BaseSystem::Release()
    {
        GEO_DELETE(this, "CpuSystem");
    }

    // Frees the two input buffers that CpuSystem::Initialise allocates; the derived destructor
    // frees the rest.
    BaseSystem::~BaseSystem()
    {
        GEO_ALIGNED_FREE(m_Albedo, "system albedo");
        GEO_ALIGNED_FREE(m_Emission, "system emission");
    }

    void BaseSystem::SetAlbedoData(SystemAlbedoData data)
    {
        // Each buffer is judged by itself, and its point count must match exactly. One fitting
        // buffer is enough for the call to proceed, and the other quantity keeps its earlier
        // values.
        const bool albedoFits = data.m_AlbedoBuffer && data.m_AlbedoBuffer->header.pointCount == uint32_t(m_PointCount);
        const bool emissionFits = data.m_EmissiveBuffer && data.m_EmissiveBuffer->header.pointCount == uint32_t(m_PointCount);
        if (!data.m_Apply || !m_Albedo || (!albedoFits && !emissionFits))
        {
            Geo::Report(Geo::Severity::Warning, "SetAlbedoData: buffers do not fit the system's %d points\n", m_PointCount);
            return;
        }
        if (albedoFits)
        {
            const PointColour* colours = GetPointColours(data.m_AlbedoBuffer->header);
            // Three floats are packed per point, so point 5 starts at float 15.
            for (int32_t i = 0; i < m_PointCount; ++i)
                memcpy(m_Albedo + 3 * i, colours[i].rgb, 3 * sizeof(float));
        }
        if (emissionFits)
        {
            const PointColour* colours = GetPointColours(data.m_EmissiveBuffer->header);
            for (int32_t i = 0; i < m_PointCount; ++i)
                memcpy(m_Emission + 3 * i, colours[i].rgb, 3 * sizeof(float));
        }
        // The atomic OR adds this flag without losing others already set, possibly by another
        // thread.
        m_ChangeFlags.fetch_or(kAlbedoChanged, std::memory_order_acq_rel);
        m_NeedsSolve = true;
    }

    CpuSystem::CpuSystem(int32_t)
    {
    }

    CpuSystem::~CpuSystem()
    {
        ReleaseSolutionSpaces();
        GEO_ALIGNED_FREE(m_Direct, "system direct");
        GEO_ALIGNED_FREE(m_Environment, "system environment");
        GEO_ALIGNED_FREE(m_Bounce[0], "system bounce");
        GEO_ALIGNED_FREE(m_Bounce[1], "system bounce");
        GEO_ALIGNED_FREE(m_Incoming, "system incoming");
        GEO_ALIGNED_FREE(m_DirectionTable, "system directions");
        GEO_ALIGNED_FREE(m_SkyVisibility, "system sky visibility");
    }

    // Validates everything before allocating, and sets m_Points only on success. That pointer
    // therefore marks an initialised system: a second call is refused, and SetSolutionSpace
    // refuses to run before it is set.
    bool CpuSystem::Initialise(const InputWorkspace* workspace, const void* visibilityData)
    {
        if (!workspace || !visibilityData || m_Points)
            return false;
        const int32_t count = GetNumberOfPointsInInputWorkspace(workspace);
        if (count <= 0 || workspace->m_Points.m_Length != count * int32_t(sizeof(InputPoint)))
            return false;
        // Visibility data: its size was checked against its header when read; here every
        // offset and point index is bounded before a pass trusts them.
        const VisibilityHeader* header = static_cast<const VisibilityHeader*>(visibilityData);
        const uint32_t directions = header->directionCount;
        if (directions > kMaxVisibilityDirections)
            return false;
        // The layout is header, pointCount + 1 offsets, the pairs, then one distance per point and
        // direction. With 2 points and 4 directions, offsets take 12 bytes and distances 32. The
        // sum is done in 64 bits so that large counts cannot wrap and match byteSize by accident.
        const uint64_t expected = sizeof(VisibilityHeader) + (uint64_t(header->pointCount) + 1) * 4 + uint64_t(header->pairCount) * sizeof(FormFactorPair) +
                                  uint64_t(header->pointCount) * directions * 4;
        if (header->pointCount != uint32_t(count) || header->byteSize != expected)
            return false;
        const uint32_t* offsets = reinterpret_cast<const uint32_t*>(header + 1);
        const FormFactorPair* pairs = reinterpret_cast<const FormFactorPair*>(offsets + count + 1);
        // Point i owns pairs offsets[i] up to, but excluding, offsets[i + 1]. Fixing both ends and
        // requiring non-decreasing values in between keeps every range inside the pair array.
        // Offsets 0, 3, 3, 5 are valid and leave the second point without pairs.
        if (offsets[0] != 0 || offsets[count] != header->pairCount)
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (offsets[i + 1] < offsets[i])
                return false;
        for (uint32_t p = 0; p < header->pairCount; ++p)
            if (pairs[p].point >= uint32_t(count) || !std::isfinite(pairs[p].formFactor))
                return false;
        // A distance is 0 or more, +inf where open; NaN is none of them.
        const float* distances = reinterpret_cast<const float*>(pairs + header->pairCount);
        for (uint64_t k = 0; k < uint64_t(count) * directions; ++k)
            if (!(distances[k] >= 0.0f))
                return false;

        m_Albedo = AllocateFloats(size_t(count) * 3, "system albedo");
        m_Emission = AllocateFloats(size_t(count) * 3, "system emission");
        m_Direct = AllocateFloats(size_t(count) * 4, "system direct");
        m_Environment = AllocateFloats(size_t(count) * 3, "system environment");
        m_Bounce[0] = AllocateFloats(size_t(count) * 3, "system bounce");
        m_Bounce[1] = AllocateFloats(size_t(count) * 3, "system bounce");
        m_Incoming = AllocateFloats(size_t(count) * 3, "system incoming");
        m_SkyVisibility = AllocateFloats(size_t(count), "system sky visibility");
        // The three extra floats keep the request above zero bytes when there are no directions.
        m_DirectionTable = AllocateFloats(size_t(directions) * 3 + 3, "system directions");
        if (!m_Albedo || !m_Emission || !m_Direct || !m_Environment || !m_Bounce[0] || !m_Bounce[1] || !m_Incoming || !m_SkyVisibility || !m_DirectionTable)
            return false;
        for (uint32_t k = 0; k < directions; ++k)
            VisibilityDirection(k, directions, m_DirectionTable + 3 * k);
        const InputPoint* records = static_cast<const InputPoint*>(workspace->m_Points.m_DataStart);
        // Sky visibility depends only on the stored distances and the point's normal, so it is
        // computed once here. Each point's distances form a consecutive run of directionCount
        // values.
        for (int32_t i = 0; i < count; ++i)
            m_SkyVisibility[i] = SkyVisibility(m_DirectionTable, distances + size_t(i) * directions, directions, records[i].normal);
        m_DirectionCount = directions;
        // The distances, offsets and pairs remain inside the caller's visibility block, and
        // m_Points inside the workspace, so both must stay alive and unchanged while the system
        // uses them.
        m_Distances = distances;
        m_Guid = workspace->m_SystemId;
        m_Points = static_cast<const uint8_t*>(workspace->m_Points.m_DataStart);
        m_PairOffsets = offsets;
        m_Pairs = pairs;
        m_PointCount = count;
        return true;
    }

    // Takes ownership only when it returns true; after a refusal the caller still has to release
    // the space.
    bool CpuSystem::SetSolutionSpace(SolutionSpace* space)
    {
        if (!space || !m_Points || m_SolutionSpaceCount == kMaxSolutionSpaces)
            return false;
        const TexelWeights* weights = space->GetTexelWeights();
        const int64_t texels = int64_t(space->GetWidth()) * space->GetHeight();
        for (int64_t t = 0; t < texels; ++t)
            for (int k = 0; k < 4; ++k)
                if (weights[t].point[k] >= m_PointCount || weights[t].point[k] < -1 || !std::isfinite(weights[t].weight[k]))
                    return false;
        m_SolutionSpaces[m_SolutionSpaceCount++] = space;
        m_NeedsSolve = true;
        return true;
    }

    void CpuSystem::ReleaseSolutionSpaces()
    {
        for (int i = 0; i < m_SolutionSpaceCount; ++i)
            m_SolutionSpaces[i]->Release();
        // Resetting the count makes the released pointers unreachable and lets new spaces be
        // attached.
        m_SolutionSpaceCount = 0;
    }

    // Does nothing when the first space is absent or has no new result, so it can be called
    // repeatedly without copying again.
    void CpuSystem::CommitOutput()
    {
        SolutionSpace* space = GetSolutionSpace(0);
        if (space && space->HasNewResult())
            space->Commit();
    }

    // --- Probe sets ---------------------------------------------------------------------------

    BaseProbeSet* BaseProbeSet::Create(const RadProbeSetCore* core, const float* positions, float* output)
    {
        if (!core || !output || core->m_ProbeCount <= 0 || !core->m_Entries.m_DataStart)
            return nullptr;
        const uint32_t probes = uint32_t(core->m_ProbeCount);
        // The offset table is padded to a multiple of 16 bytes before the entries begin. Four
        // probes need 5 offsets, or 20 bytes, which rounds up to 32.
        const uint64_t offsetBytes = ((uint64_t(probes) + 1) * 4 + 15) & ~uint64_t(15);
        const uint64_t length = uint64_t(core->m_Entries.m_Length);
        if (length < offsetBytes)
            return nullptr;
        const uint32_t* offsets = static_cast<const uint32_t*>(core->m_Entries.m_DataStart);
        const uint64_t entryCount = (length - offsetBytes) / sizeof(ProbeEntry);
        // Multiplying back rejects a block with leftover bytes, and the last offset must equal the
        // number of entries that really fit.
        if (offsetBytes + entryCount * sizeof(ProbeEntry) != length || offsets[0] != 0 || offsets[probes] != entryCount)
            return nullptr;
        for (uint32_t i = 0; i < probes; ++i)
            if (offsets[i + 1] < offsets[i])
                return nullptr;
        // Each system id takes 16 bytes. Without an id table the count is 0, so a set with any
        // entries is refused below.
        const uint32_t systemCount = core->m_Systems.m_DataStart ? uint32_t(core->m_Systems.m_Length) / 16u : 0u;
        const uint8_t* entries = static_cast<const uint8_t*>(core->m_Entries.m_DataStart) + offsetBytes;
        for (uint64_t e = 0; e < entryCount; ++e)
        {
            ProbeEntry entry;
            // Copying to a local avoids assuming that the entry is suitably aligned in the byte
            // block.
            memcpy(&entry, entries + e * sizeof(ProbeEntry), sizeof(entry));
            if (entry.system >= systemCount || !std::isfinite(entry.solidAngle))
                return nullptr;
        }
        BaseProbeSet* set = GEO_NEW(BaseProbeSet, "BaseProbeSet");
        if (!set)
            return nullptr;
        set->m_Guid = core->m_ProbeSetId;
        set->m_EntryOffsets = offsets;
        set->m_Entries = entries;
        set->m_Systems = static_cast<const Geo::GeoGuid*>(core->m_Systems.m_DataStart);
        set->m_SystemCount = systemCount;
        set->m_ProbeCount = core->m_ProbeCount;
        set->m_Positions = positions;
        set->m_Output = output;
        // The output array must have room for kSHFloatCount floats per probe. Clearing it gives
        // readers zeros until results are written.
        memset(output, 0, size_t(probes) * kSHFloatCount * sizeof(float));
        return set;
    }

    void BaseProbeSet::Release()
    {
        GEO_DELETE(this, "BaseProbeSet");
    }

    BaseProbeSet::~BaseProbeSet() = default;
}
