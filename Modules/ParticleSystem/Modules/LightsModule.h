#pragma once
// Lights: real-time lights carried by a share of the particles, every setting from a template
// Light. At emission the module picks the particles that carry one (ratio, random or evenly
// spread); before each update it holds the template's record; after each update it builds one
// light record per lit particle (placed at it, coloured by it, its range and intensity scaled
// by curves over its life, its size and its alpha); light culling then takes at most
// "maxLights" of them for a view. The records are pooled: a record goes back to the pool once
// no renderer holds it any more. No game objects or components are made.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Light;
class ParticleBuffer;
class ParticleSystemModules;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct SharedLightData;
struct LightCullingView;
struct LightCullingCameraData;
struct CustomActiveLights;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

// The random values' salts of the curves.
constexpr uint32_t kLightRangeSalt = 2862651434u;
constexpr uint32_t kLightIntensitySalt = 1532700938u;

class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label);
    ~LightsModule() override;
    LightsModule(const LightsModule&) = delete;
    LightsModule& operator=(const LightsModule&) = delete;
    static const char* GetTypeString() { return "LightsModule"; }
    // Disabled, ratio 0, random, every "affects" on, both curves 1, 20 lights; the accumulator
    // 0, no template, every record freed. The template light stays.
    void Reset() override;

    // No version. After each field, in every kind: the ratio in [0, 1], the curves' constants at
    // least 0, "maxLights" at least 0.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The generator seeded with the system's seed; the accumulator 0.
    void SetSeed(uint32_t seed);
    // Main thread, before an update: a counted reference to the template light's record (none
    // without a light); another light than last time frees every pooled record.
    void UpdateTemplate();
    // Sets or clears the light bit of every particle from first to the end of the store: n new
    // particles from first (the ones past them get none).
    void SelectParticles(ParticleBuffer& particles, size_t first, size_t n);
    // One record per lit particle of [first, end), after RecycleLights. volumeSizes: the
    // particles' 3-D sizes are drawn as meshes, so their size measure is a volume's.
    void UpdateLights(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, const ParticleSystemModules& modules,
                      const ParticleBuffer& particles, size_t first, size_t end, bool volumeSizes);
    // Records no renderer holds back to the pool.
    void RecycleLights();
    // No template, every record dropped (the renderers' references keep theirs alive).
    void ReleaseLights();
    // Light culling's provider for lights of type kind: the active records, oldest first, at
    // most "maxLights" looked at, each one in range and with intensity, culled against the
    // view, appended as an entry holding one reference; count grows by the entries added.
    void AddVisibleLights(const LightCullingView& view, const LightCullingCameraData& camera, CustomActiveLights& list, size_t& count, int kind) const;

    size_t GetActiveCount() const { return m_Active.size(); }
    size_t GetPooledCount() const { return m_Free.size(); }
    const SharedLightData* GetActive(size_t i) const { return m_Active[i]; }
    const SharedLightData* GetTemplate() const { return m_Template; }

    float ratio = 0.0f;
    PPtr<Light> light;
    bool randomDistribution = true;
    bool color = true;     // the particle's colour
    bool range = true;     // size affects range
    bool intensity = true; // alpha affects intensity
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights = 20;

    Random m_Random;

private:
    void FreeLightLists();
    void DropTemplate();

    float m_Accumulator = 0.0f;
    // The last build's records and those renderers still hold, oldest first; the pool.
    dynamic_array<SharedLightData*> m_Active;
    dynamic_array<SharedLightData*> m_Free;
    SharedLightData* m_Template = nullptr;
    int32_t m_TemplateID = 0;
    // The graphics settings' linear intensity, read with the template on the main thread.
    bool m_LinearIntensity = false;
};

extern template void LightsModule::Transfer(SafeBinaryRead&);
extern template void LightsModule::Transfer(BinaryStreamRead&);
extern template void LightsModule::Transfer(BinaryStreamWrite&);
extern template void LightsModule::Transfer(TypeTreeBuilder&);
extern template void LightsModule::Transfer(PPtrRemapper&);
