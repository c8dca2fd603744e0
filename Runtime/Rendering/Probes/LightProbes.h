#pragma once
// LightProbes: a scene's baked light probes (class 258), the asset its lightmap settings name.
// Per probe a position, baked L2 spherical harmonics, a hull ray and the occlusion of up to four
// mixed lights; the volume between the probes is cut into tetrahedra (inner cells) and the
// space outside their hull into outer cells, each a hull triangle extruded along its corners'
// hull rays. Probe sets name runs of probes by a 128-bit id for the realtime GI. The data
// builder bakes and tetrahedralises; the runtime only reads. A load whose corner, neighbour or
// probe-set indices fall outside their arrays keeps no cells (one error), so every search
// answers "not found". Main thread, except the searches and samples (any thread, read-only).

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct LightProbeTetrahedron
{
    // Probe indices of the corners; a negative fourth marks an outer cell over the first three
    // (-1: its extrusion condition is a monic cubic, other negatives a quadratic).
    int32_t indices[4];
    // The cell across the face opposite each corner.
    int32_t neighbors[4];
    // 3 x 4, column-major. Inner cell: the first three columns map (position - corner 3) to the
    // first three weights. Outer cell: rows times position plus column 4 are the polynomial's
    // coefficients.
    float matrix[12];

    static const char* GetTypeString() { return "Tetrahedron"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Up to four mixed lights seen from one probe: their baked light indices (-1 none), how much
// of each is visible, and each one's shadow-mask channel (-1 none).
struct LightProbeOcclusion
{
    int32_t m_ProbeOcclusionLightIndex[4];
    float m_Occlusion[4];
    int8_t m_OcclusionMaskChannel[4];

    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A run of probes the realtime GI knows by its id.
struct LightProbeSetInfo
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;  // first probe
    int32_t m_Count = 0;

    static const char* GetTypeString() { return "LightProbeSetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The weights of a cell's four corners (the fourth 0 in an outer cell).
struct LightProbeWeights
{
    float weights[4];
};

struct LightProbeData
{
    dynamic_array<LightProbeTetrahedron> m_Tetrahedra{ kMemRenderer };
    dynamic_array<Vector3f> m_HullRays{ kMemRenderer };
    dynamic_array<LightProbeSetInfo> m_ProbeSets{ kMemRenderer };
    dynamic_array<Vector3f> m_Positions{ kMemRenderer };

    int GetProbeCount() const { return int(m_Positions.size()); }
    // Walks from the hint (a cell index; reset to 0 when outside the cells) towards the cell
    // holding position, at most one step per cell. Afterwards the hint names the last cell
    // visited and weights are its corners' weights; true when all four are >= 0 (false also
    // for a walk that oscillated or ran out of steps, and without cells).
    bool FindTetrahedron(const Vector3f& position, int& hint, LightProbeWeights& weights) const;

    static const char* GetTypeString() { return "LightProbeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The realtime GI's probe results for one probe data set.
struct LightProbesRealtimeData
{
    Hash128 probeDataID;
    const SphericalHarmonicsL2* coefficients = nullptr;
    uint32_t count = 0;
};

// Probe-set id -> first probe, for the realtime GI's lookups.
struct ProbeSetIndex
{
    Hash128 hash;
    int32_t baseIndex;
};

class LightProbes : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
    TRELM_DECLARE_SERIALIZE(LightProbes)
public:
    static constexpr int32_t kClassID = 258;

    explicit LightProbes(MemLabelId label);
    static void RegisterClass(const char* module);

    const LightProbeData& GetData() const { return m_Data; }
    int GetProbeCount() const { return m_Data.GetProbeCount(); }
    int GetTetrahedronCount() const { return int(m_Data.m_Tetrahedra.size()); }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    const dynamic_array<LightProbeOcclusion>& GetBakedLightOcclusion() const { return m_BakedLightOcclusion; }
    const Hash128& GetProbeDataID() const { return m_ProbeDataID; }

    // The additional (realtime) coefficients, one per probe, or null; and their weight.
    const SphericalHarmonicsL2* GetAdditionalCoefficients() const { return m_AdditionalCoefficients; }
    uint32_t GetAdditionalCoefficientCount() const { return m_AdditionalCount; }
    float GetAdditionalWeight() const { return m_AdditionalWeight; }
    void SetAdditionalWeight(float weight) { m_AdditionalWeight = weight; }

    // The realtime GI's results for these probes (matched by probe data id; null data matches
    // probes without an id): stored, then the light-probes-changed callbacks run. A mismatch
    // changes nothing. The data must outlive its use here.
    void SetRealtimeData(const LightProbesRealtimeData* data);
    // The same without an id: taken when the count is the probe count; null detaches them.
    bool SetRealtimeCoefficients(const SphericalHarmonicsL2* coefficients, uint32_t count);

    // For the data builder and tests: replaces the data, checked as a load is.
    void SetData(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& coefficients, const dynamic_array<LightProbeOcclusion>& occlusion);

protected:
    ~LightProbes() override {}

private:
    // Every corner, neighbour and probe-set index inside its array; otherwise one error and no
    // cells.
    void ValidateLoadedData();

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion;
    Hash128 m_ProbeDataID;
    const SphericalHarmonicsL2* m_AdditionalCoefficients = nullptr;
    uint32_t m_AdditionalCount = 0;
    float m_AdditionalWeight = 1.0f;
};

// The active lightmap settings' light probes; null without settings or probes.
LightProbes* GetSceneLightProbes();

// One entry per probe set of the probes, in their order.
void BuildProbeSetIndexList(const LightProbes& probes, dynamic_array<ProbeSetIndex>& out);
// The set's first probe, -1 when the list does not hold it.
int32_t FindProbeSetBaseIndex(const dynamic_array<ProbeSetIndex>& list, const Hash128& hash);

// The probe sets sorted by id for bisection.
class LightProbeSetLookup
{
public:
    void Rebuild(const LightProbeData& data);
    // The set's first probe, -1 when absent.
    int32_t Find(const Hash128& hash) const;

private:
    dynamic_array<ProbeSetIndex> m_Sorted{ kMemRenderer };
};
