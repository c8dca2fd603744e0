/*
 * Stores, checks and hands out a scene's baked light probes, and holds a borrowed pointer to
 * realtime coefficients beside them. Both ways in, a reading Transfer and SetData, end in
 * ValidateLoadedData, so the kept cells and probe sets index only inside their arrays. The two
 * realtime setters swap pointer and count together and then run the light-probes-changed
 * callbacks. Probe sets can be looked up by id through a plain list in stored order or through a
 * sorted copy that is bisected.
 */
#include "Runtime/Rendering/Probes/LightProbes.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Serialize/Hash128SerializeTraits.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Camera/LightProbes"

TRELM_IMPLEMENT_OBJECT_CLASS(LightProbes)

namespace
{
    const char* const kCornerNames[4] = { "index0", "index1", "index2", "index3" };
    const char* const kNeighborNames[4] = { "neighbor0", "neighbor1", "neighbor2", "neighbor3" };
    // The names run down the columns because the matrix is column-major: matrix[1] is m10 (row 1,
    // column 0) and matrix[9] is m03.
    const char* const kMatrixNames[12] = { "m00", "m10", "m20", "m01", "m11", "m21", "m02", "m12", "m22", "m03", "m13", "m23" };
    const char* const kLightIndexNames[4] = { "lightIndex0", "lightIndex1", "lightIndex2", "lightIndex3" };
    const char* const kOcclusionNames[4] = { "occlusion0", "occlusion1", "occlusion2", "occlusion3" };
    const char* const kChannelNames[4] = { "channel0", "channel1", "channel2", "channel3" };

    bool InRange(int32_t index, size_t count)
    {
        return index >= 0 && size_t(index) < count;
    }

    bool IsConsistent(const LightProbeData& data)
    {
        const size_t probes = data.m_Positions.size();
        const size_t cells = data.m_Tetrahedra.size();
        for (const LightProbeTetrahedron& cell : data.m_Tetrahedra)
        {
            // A negative fourth index is no error but the mark of an outer cell, so only three
            // corners are checked then: { 0, 1, 2, -1 } passes with three probes, while { -7, 1,
            // 2, 3 } counts as an inner cell and fails at its first corner.
            const bool outer = cell.indices[3] < 0;
            for (int k = 0; k < (outer ? 3 : 4); ++k)
                if (!InRange(cell.indices[k], probes))
                    return false;
            // An outer cell extrudes its corners along their hull rays.
            if (outer)
                for (int k = 0; k < 3; ++k)
                    if (!InRange(cell.indices[k], data.m_HullRays.size()))
                        return false;
            // All four neighbours must name a cell, in outer cells too; -1 for "none" is refused,
            // so a walk can follow any neighbour without a test of its own.
            for (int32_t neighbor : cell.neighbors)
                if (!InRange(neighbor, cells))
                    return false;
        }
        // The sum is taken in 64 bits because two large int32 values would overflow. A run may end
        // exactly at the probe count: offset 2 with count 2 fits four probes, count 3 makes 5 and
        // is refused.
        for (const LightProbeSetInfo& set : data.m_ProbeSets)
            if (set.m_Offset < 0 || set.m_Count < 0 || int64_t(set.m_Offset) + set.m_Count > int64_t(probes))
                return false;
        return true;
    }
}

template<class TransferFunction>
void LightProbeTetrahedron::Transfer(TransferFunction& transfer)
{
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kCornerNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighborNames[i]);
    for (int i = 0; i < 12; ++i)
        transfer.Transfer(matrix[i], kMatrixNames[i]);
}

template<class TransferFunction>
void LightProbeOcclusion::Transfer(TransferFunction& transfer)
{
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(m_ProbeOcclusionLightIndex[i], kLightIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(m_Occlusion[i], kOcclusionNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(m_OcclusionMaskChannel[i], kChannelNames[i]);
}

template<class TransferFunction>
void LightProbeSetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Count, "m_Count");
}

template<class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Transfer(m_HullRays, "m_HullRays");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions");
}

void LightProbes::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<LightProbes>("LightProbes", "", module, kClassID));
}

LightProbes::LightProbes(MemLabelId label)
    : NamedObject(label)
    , m_BakedCoefficients(label)
    , m_BakedLightOcclusion(label)
{
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    transfer.Transfer(m_BakedLightOcclusion, "m_BakedLightOcclusion");
    transfer.Transfer(m_ProbeDataID, "m_ProbeDataID");
    // Compiled only for the transfers that read; writing leaves the realtime pointer and the cells
    // alone. The check comes after m_Data is read in full, since cells are judged against the
    // positions and hull rays.
    if constexpr (TransferFunction::kIsReading)
    {
        // Realtime results belong to the data they were computed for.
        m_AdditionalCoefficients = nullptr;
        m_AdditionalCount = 0;
        ValidateLoadedData();
    }
}
TRELM_IMPLEMENT_SERIALIZE(LightProbes)

void LightProbes::ValidateLoadedData()
{
    if (IsConsistent(m_Data))
        return;
    TRELM_ERROR_OBJECT(GetInstanceID(), "The light probes '%s' hold a cell or probe set whose indices lie outside their probes or cells; they load without cells.", GetName());
    // All cells go, not just the bad one: neighbours are positions in this array, so removing a
    // single cell would shift what the others refer to. Positions, hull rays and baked arrays
    // stay, and GetProbeCount still gives the stored number.
    m_Data.m_Tetrahedra.clear();
    m_Data.m_ProbeSets.clear();
}

void LightProbes::SetData(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& coefficients, const dynamic_array<LightProbeOcclusion>& occlusion)
{
    m_Data.m_Tetrahedra.assign(data.m_Tetrahedra);
    m_Data.m_HullRays.assign(data.m_HullRays);
    m_Data.m_ProbeSets.assign(data.m_ProbeSets);
    m_Data.m_Positions.assign(data.m_Positions);
    m_BakedCoefficients.assign(coefficients);
    m_BakedLightOcclusion.assign(occlusion);
    ValidateLoadedData();
}

void LightProbes::SetRealtimeData(const LightProbesRealtimeData* data)
{
    // Null data stands for the default id, so it detaches only from probes whose own id is the
    // default one; for others it counts as a mismatch. SetRealtimeCoefficients with null detaches
    // whatever the id.
    const Hash128 id = data != nullptr ? data->probeDataID : Hash128();
    if (id != m_ProbeDataID)
        return;
    m_AdditionalCoefficients = data != nullptr ? data->coefficients : nullptr;
    // Null coefficients force the count to 0, so pointer and count never disagree. Both are set
    // before the callbacks run, so a listener that reads them gets the new pair.
    m_AdditionalCount = data != nullptr && data->coefficients != nullptr ? data->count : 0;
    GlobalCallbacks::Get().LightProbesChanged().Invoke();
}

bool LightProbes::SetRealtimeCoefficients(const SphericalHarmonicsL2* coefficients, uint32_t count)
{
    // Null always detaches: the owner of the array is letting go of it.
    const bool matches = coefficients == nullptr || count == uint32_t(GetProbeCount());
    // With four probes a count of 3 ends here: the earlier array stays attached and no callback
    // runs.
    if (!matches)
        return false;
    m_AdditionalCoefficients = coefficients;
    m_AdditionalCount = coefficients != nullptr ? count : 0;
    GlobalCallbacks::Get().LightProbesChanged().Invoke();
    return true;
}

LightProbes* GetSceneLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

void BuildProbeSetIndexList(const LightProbes& probes, dynamic_array<ProbeSetIndex>& out)
{
    out.clear();
    for (const LightProbeSetInfo& set : probes.GetData().m_ProbeSets)
        out.push_back({ set.m_Hash, set.m_Offset });
}

// A linear search in list order; if two entries share an id, the first one wins.
int32_t FindProbeSetBaseIndex(const dynamic_array<ProbeSetIndex>& list, const Hash128& hash)
{
    for (const ProbeSetIndex& entry : list)
        if (entry.hash == hash)
            return entry.baseIndex;
    return -1;
}

namespace
{
    // A strict order over both halves, the first deciding unless equal. Rebuild sorts and Find
    // bisects with it, so the two must keep using the same one.
    bool HashLess(const Hash128& a, const Hash128& b)
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
}

// Copies ids and offsets, so the lookup does not follow later changes to data; it has to be
// rebuilt after them. The sort is not stable, so sets with equal ids end up in no particular
// order.
void LightProbeSetLookup::Rebuild(const LightProbeData& data)
{
    m_Sorted.clear();
    for (const LightProbeSetInfo& set : data.m_ProbeSets)
        m_Sorted.push_back({ set.m_Hash, set.m_Offset });
    std::sort(m_Sorted.begin(), m_Sorted.end(), [](const ProbeSetIndex& a, const ProbeSetIndex& b) { return HashLess(a.hash, b.hash); });
}

int32_t LightProbeSetLookup::Find(const Hash128& hash) const
{
    const auto it = std::lower_bound(m_Sorted.begin(), m_Sorted.end(), hash, [](const ProbeSetIndex& entry, const Hash128& key) { return HashLess(entry.hash, key); });
    // lower_bound gives the first entry not less than the key, which may be a different id or the
    // end. Among (2,1), (5,1), (9,1) the key (5,0) lands on (5,1) and only the equality test turns
    // that into -1.
    return it != m_Sorted.end() && it->hash == hash ? it->baseIndex : -1;
}
