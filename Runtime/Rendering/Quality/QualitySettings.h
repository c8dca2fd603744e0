#pragma once
// QualitySettings: the quality levels and the level in force, the global manager of slot 11
// (stored as "QualitySettings" version 5 of "QualitySetting" version 2 levels, older versions
// read through their conversions). At wake-up the level comes from the preference
// "TrelmGraphicsQuality" when there is one, clamped to the list, and ApplySettings pushes its
// texture, level-of-detail and streaming values to the systems that keep them (through the
// appliers they install). Every other value is read where it is needed from the current level.
// Main thread.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct QualitySetting
{
    QualitySetting();

    core::string name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 0.33333334f;
    Vector3f shadowCascade4Split;
    int32_t shadowmaskMode = 0;
    int32_t skinWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    bool streamingMipmapsActive = false;
    bool streamingMipmapsAddAllCameras = true;
    float streamingMipmapsMemoryBudget = 512.0f;
    int32_t streamingMipmapsRenderersPerFrame = 512;
    int32_t streamingMipmapsMaxLevelReduction = 2;
    int32_t streamingMipmapsMaxFileIORequests = 1024;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 16;
    bool asyncUploadPersistentBuffer = true;
    float resolutionScalingFixedDPIFactor = 1.0f;

    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The ranges of CheckConsistency.
    void Clamp();
};

// Where ApplySettings pushes the current level; each system installs its own calls (a null
// call: the system is not there). Main thread.
struct QualitySettingsAppliers
{
    void (*setAnisotropicFiltering)(int mode) = nullptr;
    void (*setMasterTextureLimit)(int limit, bool reload) = nullptr;
    void (*setLODBias)(float bias) = nullptr;
    void (*setMaximumLODLevel)(int level) = nullptr;
    // The level's "skinWeights": the bones a skinned vertex may take.
    void (*setSkinWeights)(int bones) = nullptr;
    void (*setStreamingActive)(bool active) = nullptr;
    void (*setStreamingMemoryBudget)(float megabytes) = nullptr;
    int (*getStreamingRenderersPerFrame)() = nullptr;
    void (*setStreamingRenderersPerFrame)(int count) = nullptr;
    // The display asks for its resolution again (anti-aliasing or vertical sync changed).
    void (*reapplyDisplaySettings)() = nullptr;
};
void SetQualitySettingsAppliers(const QualitySettingsAppliers& appliers);
const QualitySettingsAppliers& GetQualitySettingsAppliers();

class QualitySettings : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(QualitySettings)
public:
    static constexpr int32_t kClassID = 47;
    // The preference that holds the player's chosen level.
    static constexpr const char* kPreferenceKey = "TrelmGraphicsQuality";

    explicit QualitySettings(MemLabelId label);

    static void RegisterClass(const char* module);
    // "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
    static void BuildDefaultLevels(dynamic_array<QualitySetting>& levels);

    // The six built-in levels; the current one "Ultra".
    void Reset() override;
    // An empty list gets the built-in "High" level; every level and the index are clamped.
    void CheckConsistency() override;
    // The preference (clamped) picks the level, then ApplySettings(-1, false).
    void AwakeFromLoad(int mode) override;

    // Pushes the current level to the appliers; with compare, a level whose anti-aliasing or
    // vertical sync differs from level previous also reapplies the display settings.
    void ApplySettings(int previous, bool compare);

    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    const dynamic_array<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    dynamic_array<QualitySetting>& GetLevels() { return m_QualitySettings; }
    void SetCurrentIndexForTests(int index) { m_CurrentQuality = index; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    // At least 0.
    void SetShadowDistance(float distance);

protected:
    ~QualitySettings() override;

private:
    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
};

// Manager slot 11; the pointer is null before the managers are loaded.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();

// The readers of the current level. Without quality settings: the safe default noted.
// Per-pixel lights of the forward loop (0).
int GetQualityPixelLightCount();
// False when the level's shadows are 0 (false).
bool GetQualityShadowsEnabled();
// The rendering surface's samples: the level's anti-aliasing clamped to 1..4 (defaultValue).
int GetQualitySurfaceAntiAliasing(int defaultValue);
