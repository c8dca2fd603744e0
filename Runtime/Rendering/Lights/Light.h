#pragma once
// Light (class 108): the component that makes its game object emit light. Its whole parameter
// set lives in a counted SharedLightData record that culling, shadow and render jobs hold while
// they run; every change goes through UnshareLightData, which replaces a record somebody else
// holds by a private copy, so a job never sees its record change. While enabled and active the
// light is in the light manager's list (it is its LightListEntry), keeps a halo entry while
// "m_DrawHalo" is set and a flare slot while "m_Flare" resolves. Main thread only; every call out (the manager's listeners) may destroy
// the light, and the light checks that it still exists before it goes on.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PendingAssetClasses.h"

struct SharedLightData;

class RenderingCommandBuffer;

class Light final : public Behaviour, public LightListEntry
{
    TRELM_DECLARE_OBJECT_CLASS(Light, Behaviour)
    TRELM_DECLARE_SERIALIZE(Light)
public:
    static constexpr int32_t kClassID = 108;
    static constexpr int16_t kVersion = 9;

    explicit Light(MemLabelId label);

    // Registers the class with its two stored-name conversions ("m_IndirectIntensity" reads as
    // "m_BounceIntensity", "m_Color" as "m_ColorFilter"), the render settings' halo refresh and
    // the graphics settings' refresh of every light.
    static void RegisterClass(const char* module);

    // --- Life cycle ---------------------------------------------------------------------------
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Leaving the registry: drops the light's reference on its record (holders on other
    // threads keep theirs and free it with the last one).
    void CleanupOnUnregister() override;

    // --- The record -----------------------------------------------------------------------------
    // Read-only: a caller that keeps it past the current call (a job) takes a reference.
    const SharedLightData& GetLightData() const { return *m_SharedData; }
    // The record made private to the light, for a writer of several fields (valid until the
    // next unshare); the writer then notifies and precomputes, as the setters do.
    SharedLightData& GetWritableLightData();
    // Makes the record private to the light: a copy when anybody else holds it.
    void UnshareLightData();
    void NotifyChanged();
    // Command buffers at the light's events (LightEvent) with a pass mask (the shadow-map pass
    // bits); each attachment holds a reference and lives in the light's own record.
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer, uint32_t passMask = ~0u);
    void RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffers(int event);
    void RemoveAllCommandBuffers();
    // Derived values of the record, then the halo.
    void Precompute();
    // Final colour (and what derives from it) with the given linear-intensity flag.
    void RecalculateFinalColor(bool linearIntensity);
    // RecalculateFinalColor of every loaded light, listed or not: the graphics settings' refresh
    // when their linear-intensity switch changes.
    static void RefreshAllLights(bool useLinearIntensity);

    // --- Parameters (each unshares, writes, notifies and precomputes) --------------------------
    // A value that is not finite is refused (the old one kept) with a warning naming the light.
    const ColorRGBAf& GetColor() const;
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const;
    // Negative values store 0.
    void SetIntensity(float intensity);
    float GetShadowStrength() const;
    // Stored as given: the caller keeps it in 0..1 (the script API clamps with a warning).
    void SetShadowStrength(float strength);

    // --- Transform ------------------------------------------------------------------------------
    // Brings the record's matrices up to date before they are read.
    void UpdateTransformIfChanged();
    void OnTransformChanged();

    // --- Halo -----------------------------------------------------------------------------------
    // Creates, updates or deletes the halo entry as "m_DrawHalo", the light's state and the
    // halo manager allow; 0 while there is none.
    void UpdateHalo();
    int32_t GetHaloHandle() const { return m_HaloHandle; }

    // --- Flare ----------------------------------------------------------------------------------
    // Takes, updates or frees the flare slot as "m_Flare" (through FindFlareAsset), the light's
    // state and the flare manager allow; -1 while there is none.
    void UpdateFlare();
    int GetFlareHandle() const { return m_FlareHandle; }
    const PPtr<Flare>& GetFlare() const { return m_Flare; }
    // Stores the reference and updates the flare slot.
    void SetFlare(const PPtr<Flare>& flare);

    // --- LightListEntry -------------------------------------------------------------------------
    Transform* GetLightTransform() override;
    void RecalculateTransformData() override { OnTransformChanged(); }
    Light* AsLight() override { return this; }

protected:
    ~Light() override;

private:
    // After the fields: what older versions stored otherwise.
    void UpgradeOlderVersions(SafeBinaryRead& transfer);
    void CopyTransformMatrices();
    void DeleteHalo();
    void DeleteFlare();
    // Points the record at the GI runtime manager's current falloff table, unsharing it first
    // when that changes it.
    void RefreshFalloffTable();
    // Warns, naming the light, when one of the count values is not finite.
    bool RefuseNotFinite(const char* what, const float* values, size_t count) const;

    SharedLightData* m_SharedData;
    PPtr<Flare> m_Flare;
    int32_t m_HaloHandle = 0;
    int m_FlareHandle = -1;
};
