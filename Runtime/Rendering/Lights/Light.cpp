/*
 * Implements the light component on top of a SharedLightData record that may be shared, so the
 * record has to be unshared before it is written. The colour and intensity setters store their
 * value, tell the LightManager, and then, if the light survived that, run Precompute, which
 * derives the final colour and refreshes halo and flare from it. Joining and leaving the light
 * list also creates and deletes the halo and flare. Transfer serializes the record under its
 * stored names and lifts older data to the current meaning during a SafeBinaryRead.
 */
#include "Runtime/Rendering/Lights/Light.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Environment/Flares.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Environment/HaloManager.h"
#include "Runtime/Rendering/Lights/LightAnimationBinding.h"
#include "Runtime/Rendering/Lights/RealtimeGILightRecord.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Environment/RenderSettingsHooks.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Culling/StoredCullingMask.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Camera/Light"

TRELM_IMPLEMENT_OBJECT_CLASS(Light)

namespace LightDetail
{
    // "m_Shadows": the matrix before its switch in the stored form.
    struct StoredShadowSettings
    {
        // Held by reference, so a read through this short-lived wrapper lands in the light's own
        // record.
        ShadowSettings& shadows;

        static const char* GetTypeString() { return "ShadowSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(shadows.m_Type, "m_Type");
            transfer.Transfer(shadows.m_Resolution, "m_Resolution");
            transfer.Transfer(shadows.m_CustomResolution, "m_CustomResolution");
            transfer.Transfer(shadows.m_Strength, "m_Strength");
            transfer.Transfer(shadows.m_Bias, "m_Bias");
            transfer.Transfer(shadows.m_NormalBias, "m_NormalBias");
            transfer.Transfer(shadows.m_NearPlane, "m_NearPlane");
            transfer.Transfer(shadows.m_CullingMatrixOverride, "m_CullingMatrixOverride");
            transfer.Transfer(shadows.m_UseCullingMatrixOverride, "m_UseCullingMatrixOverride");
            transfer.Align();
        }
    };

    // The stored form nests these two fields in an object of their own, while LightBakingOutput
    // keeps them flat.
    struct StoredLightmapBakeMode
    {
        LightBakingOutput& output;

        static const char* GetTypeString() { return "LightmapBakeMode"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(output.lightmapBakeType, "lightmapBakeType");
            transfer.Transfer(output.mixedLightingMode, "mixedLightingMode");
        }
    };

    // Version 1 kept one mask of bake flags; the first matching row wins.
    void ApplyLightmapBakeMask(LightBakingOutput& output, int32_t mask)
    {
        // A mixedMode of -1 leaves the output's mixed mode as it was.
        const auto set = [&output](int32_t bakeType, int32_t mixedMode, bool baked) {
            output.lightmapBakeType = bakeType;
            if (mixedMode >= 0)
                output.mixedLightingMode = mixedMode;
            output.isBaked = baked;
        };
        // Bit 17 counts only together with bit 0, so the pair is tested first: 0x20001 gives bake
        // type 1 with mixed mode 0, 0x1 alone gives type 4, baked. Among the other bits the lowest
        // wins: 0x6 gives type 2. Bit 17 alone reaches the last row, type 4 and not baked.
        if ((mask & 1) != 0 && (mask & (1 << 17)) != 0)
            set(1, 0, true);
        else if ((mask & 1) != 0)
            set(4, -1, true);
        else if ((mask & 2) != 0)
            set(2, -1, true);
        else if ((mask & 4) != 0)
            set(1, 1, true);
        else if ((mask & 8) != 0)
            set(1, 2, true);
        else
            set(4, -1, false);
    }

    struct StoredBakingOutput
    {
        LightBakingOutput& output;

        static const char* GetTypeString() { return "LightBakingOutput"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // This version belongs to the nested object and counts separately from the light's
            // kVersion.
            transfer.SetVersion(2);
            transfer.Transfer(output.probeOcclusionLightIndex, "probeOcclusionLightIndex");
            transfer.Transfer(output.occlusionMaskChannel, "occlusionMaskChannel");
            StoredLightmapBakeMode mode{ output };
            transfer.Transfer(mode, "lightmapBakeMode");
            transfer.Transfer(output.isBaked, "isBaked");
            transfer.Align();
            if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            {
                if (transfer.IsVersionSmallerOrEqual(1))
                {
                    // The indices go back to -1 and the mask decides the rest.
                    // ApplyLightmapBakeMask sets bake type and baked flag in every row, so of the
                    // values read above only mixedLightingMode can remain, on rows that pass -1.
                    output.probeOcclusionLightIndex = -1;
                    output.occlusionMaskChannel = -1;
                    output.lightmapBakeType = 4;
                    output.isBaked = false;
                    int32_t mask = 0;
                    transfer.Transfer(mask, "lightmapBakeMask");
                    ApplyLightmapBakeMask(output, mask);
                }
            }
        }
    };

    // The stored version is at most version: only the checked read meets older data.
    template<class TransferFunction>
    bool StoredAtMost(TransferFunction& transfer, int version)
    {
        // For the other transfer types this is a constant false: they take the branch of the
        // current format and need no IsVersionSmallerOrEqual to compile.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            return transfer.IsVersionSmallerOrEqual(version);
        else
            return false;
    }

    bool LightsUseLinearIntensity()
    {
        // Without graphics settings the intensity counts as not linear.
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        return settings != nullptr && settings->GetLightsUseLinearIntensity();
    }

    void RefreshHalo(LightListEntry& entry)
    {
        // The hook is handed a list entry, and one that is not a Light is passed over.
        if (Light* light = dynamic_cast<Light*>(&entry))
            light->UpdateHalo();
    }

    void RefreshFlare(LightListEntry& entry)
    {
        if (Light* light = dynamic_cast<Light*>(&entry))
            light->UpdateFlare();
    }

    // The layers a light's flare rays pass through: 1 and 2.
    constexpr uint32_t kFlareIgnoredLayers = 6;

    // The per-light constant colour, in gamma space for the halo and flare colours.
    ColorRGBAf GammaLightColor(const SharedLightData& data)
    {
        // Precalc must have run since the last change of colour or intensity, or halo and flare
        // are drawn in the old colour.
        const Vector4f& constant = data.m_ShaderConstants.color;
        ColorRGBAf color(constant.x, constant.y, constant.z, constant.w);
        // Only the three colour channels are converted; alpha is passed on unchanged.
        if (GetActiveColorSpace() == ColorSpace::Linear)
            color = ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
        return color;
    }

}

using namespace LightDetail;

void Light::RegisterClass(const char* module)
{
    TypeRegistration registration = MakeObjectTypeRegistration<Light>("Light", "", module, kClassID);
    registration.postInitCallback = [] {
        // Lets data that stored the bounce intensity under its other name still reach the field.
        RegisterAllowNameConversion("Light", "m_IndirectIntensity", "m_BounceIntensity");
        RegisterAllowNameConversion("Light", "m_Color", "m_ColorFilter");
    };
    registration.initCallback = &RegisterLightAnimationBindings;
    registration.cleanupCallback = &UnregisterLightAnimationBindings;
    GetTypeManager().RegisterType(registration);
    // The current hooks are fetched, changed and set again, so that the other members already
    // installed are kept; a fresh struct would clear them.
    RenderSettingsHooks hooks = GetRenderSettingsHooks();
    hooks.refreshHalo = &RefreshHalo;
    hooks.refreshFlare = &RefreshFlare;
    SetRenderSettingsHooks(hooks);
    GraphicsSettings::SetRefreshAllLightsFunction(&Light::RefreshAllLights);
}

// The flag arrives as an argument and is passed straight on, so the result does not depend on what
// GraphicsSettings returns at that moment.
void Light::RefreshAllLights(bool useLinearIntensity)
{
    // Works from instance IDs, not pointers: each is resolved just before use, and one that no
    // longer leads to a light is skipped.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(Light::GetTypeStatic(), ids);
    for (int32_t id : ids)
        if (Light* light = dynamic_cast<Light*>(Object::IDToPointer(id)))
            light->RecalculateFinalColor(useLinearIntensity);
}

// The light owns one reference to the record, given back in CleanupOnUnregister or, failing that,
// in the destructor.
Light::Light(MemLabelId label)
    : Behaviour(label)
    , m_SharedData(SharedLightData::Create(label))
{
}

Light::~Light()
{
    // Only a light destroyed without leaving the registry still holds its record.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

void Light::CleanupOnUnregister()
{
    Super::CleanupOnUnregister();
    // No command buffer can be attached to the record's light events yet: nothing to empty.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    // Null marks the reference as given back, so the destructor does not release it twice. The
    // getters read the record without a check and must not be called from here on.
    m_SharedData = nullptr;
}

void Light::UnshareLightData()
{
    // The result may be another record, so a pointer or reference taken from m_SharedData earlier
    // must not be used for writing afterwards. The :: is needed because the member of the same
    // name hides the free function.
    m_SharedData = ::UnshareLightData(m_SharedData);
}

// Fetch the reference anew for each change; keeping it would bypass the unshare once the record is
// shared again.
SharedLightData& Light::GetWritableLightData()
{
    UnshareLightData();
    return *m_SharedData;
}

void Light::NotifyChanged()
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->NotifyLightChanged(*this);
}

Transform* Light::GetLightTransform()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

// Writes into the record without unsharing it, so callers do that first. A light with no game
// object or transform keeps its previous matrices.
void Light::CopyTransformMatrices()
{
    Transform* transform = GetLightTransform();
    if (transform == nullptr)
        return;
    Matrix4x4f localToWorld, worldToLocal;
    transform->GetLocalToWorldMatrixNoScale(localToWorld);
    transform->GetWorldToLocalMatrixNoScale(worldToLocal);
    m_SharedData->SetTransform(localToWorld, worldToLocal);
}

void Light::Reset()
{
    Super::Reset();
    UnshareLightData();
    m_SharedData->Reset();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    // The check repairs values in place, hence the unshare before it, and returns the names of
    // what it repaired, empty if there was nothing.
    const core::string notFinite = m_SharedData->CheckConsistency();
    if (!notFinite.empty())
        TRELM_WARNING_OBJECT(GetInstanceID(), "Light '%s': the %s read was not finite and was made finite (NaN 0, an infinity %g).", GetName(),
                             notFinite.c_str(), double(kMaxFiniteLightValue));
}

// True means the setter must return without storing anything. One bad value refuses the whole set:
// a colour of (1, NaN, 0, 1) changes no channel.
bool Light::RefuseNotFinite(const char* what, const float* values, size_t count) const
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
        {
            TRELM_WARNING_OBJECT(GetInstanceID(), "Light '%s': the %s given is not finite and was ignored.", GetName(), what);
            return true;
        }
    return false;
}

void Light::Precompute()
{
    UnshareLightData();
    m_SharedData->m_HasCookie = m_SharedData->m_Cookie.Get() != nullptr;
    // Precalc comes before the halo and flare updates because both take their colour from the
    // shader constants.
    m_SharedData->Precalc(LightsUseLinearIntensity());
    UpdateHalo();
    UpdateFlare();
}

void Light::AwakeFromLoad(int mode)
{
    // Saved up front, since a destroyed light could no longer be asked for its ID.
    const int32_t self = GetInstanceID();
    Super::AwakeFromLoad(mode);
    // Joining the light list tells the listeners, which may destroy the light.
    if (!Object::StillExists(self, this))
        return;
    UnshareLightData();
    m_SharedData->m_OwnerInstanceID = self;
    // An inactive or disabled light needs no matrices yet: AddToManager copies them when it joins
    // the list.
    if ((mode & 1) == 0 && GetEnabled() && IsActive())
        CopyTransformMatrices();
    Precompute();
    m_SharedData->UpdateCookieDescription();
    // Comes last: nothing touches the light after the listeners have run, so no further existence
    // check is needed.
    NotifyChanged();
}

void Light::AddToManager()
{
    UnshareLightData();
    // Copied before AddLight, so that listeners told of the new light find its current matrices.
    CopyTransformMatrices();
    const int32_t self = GetInstanceID();
    LightManager& manager = GetLightManager();
    // The guard keeps a light that is already listed from being added again.
    if (!IsListed())
        manager.AddLight(*this);
    if (!Object::StillExists(self, this))
        return;
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    const int32_t self = GetInstanceID();
    if (IsListed())
        GetLightManager().RemoveLight(*this);
    if (!Object::StillExists(self, this))
        return;
    // Runs for an unlisted light too; both calls do nothing when there is no handle.
    DeleteHalo();
    DeleteFlare();
}

void Light::UpdateTransformIfChanged()
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr || manager->IsLightTransformUnchanged(*this))
        return;
    // The call names no light, so it is not limited to this one; the test above avoids it while
    // this light's transform is unchanged.
    manager->UpdateChangedLights();
}

void Light::OnTransformChanged()
{
    UnshareLightData();
    // The matrices go first, so that Precalc works on a record that already has the new transform.
    CopyTransformMatrices();
    m_SharedData->Precalc(LightsUseLinearIntensity());
}

// The shader constants carry the final colour: they are refreshed with it.
void Light::RecalculateFinalColor(bool linearIntensity)
{
    UnshareLightData();
    m_SharedData->Precalc(linearIntensity);
}

const ColorRGBAf& Light::GetColor() const
{
    return m_SharedData->m_Color;
}

void Light::SetColor(const ColorRGBAf& color)
{
    const float channels[] = { color.r, color.g, color.b, color.a };
    if (RefuseNotFinite("colour", channels, 4))
        return;
    UnshareLightData();
    m_SharedData->m_Color = color;
    // Listeners reached through NotifyChanged may destroy the light, so its ID is taken before the
    // call and Precompute runs only if the light is still there.
    const int32_t self = GetInstanceID();
    NotifyChanged();
    if (Object::StillExists(self, this))
        Precompute();
}

float Light::GetIntensity() const
{
    return m_SharedData->m_Intensity;
}

void Light::SetIntensity(float intensity)
{
    if (RefuseNotFinite("intensity", &intensity, 1))
        return;
    UnshareLightData();
    // A negative intensity becomes 0. The finite check has to stay in front: std::max(NaN, 0.0f)
    // returns its first argument, the NaN.
    m_SharedData->m_Intensity = std::max(intensity, 0.0f);
    const int32_t self = GetInstanceID();
    NotifyChanged();
    if (Object::StillExists(self, this))
        Precompute();
}

float Light::GetShadowStrength() const
{
    return m_SharedData->m_Shadows.m_Strength;
}

void Light::SetShadowStrength(float strength)
{
    UnshareLightData();
    m_SharedData->m_Shadows.m_Strength = strength;
    // Halo and flare do not use the shadow strength, so there is no Precompute, and with nothing
    // after the call no existence check either.
    NotifyChanged();
}

void Light::DeleteHalo()
{
    if (m_HaloHandle == 0)
        return;
    if (HaloManager* halos = GetHaloManagerPtr())
        halos->DeleteHalo(m_HaloHandle);
    // Handle 0 means no halo. It is cleared even if the manager is gone, so that a later
    // UpdateHalo asks for a new one.
    m_HaloHandle = 0;
}

void Light::UpdateHalo()
{
    GameObject* gameObject = GetGameObjectPtr();
    const bool wanted = m_SharedData->m_DrawHalo && gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!wanted)
    {
        DeleteHalo();
        return;
    }
    HaloManager* halos = GetHaloManagerPtr();
    const RenderSettings* settings = GetRenderSettings();
    // With nothing to draw through, a halo that already exists is left as it is.
    if (halos == nullptr || settings == nullptr)
        return;
    const float strength = settings->GetHaloStrength();
    if (m_HaloHandle == 0)
        m_HaloHandle = halos->AddHalo();
    // AddHalo can fail and return 0; the next update then tries again.
    if (m_HaloHandle == 0)
        return;
    ColorRGBAf color = GammaLightColor(*m_SharedData);
    // The colour is in gamma space by now, so the strength is converted as well before it scales
    // all four channels.
    const float scale = LinearToGammaSpace(strength);
    color = ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
    const bool area = m_SharedData->m_Type == kLightRectangle || m_SharedData->m_Type == kLightDisc;
    // An area light's halo grows with its longer side, the others' with their range. At strength
    // 0.5 a 4 by 1 rectangle gives a size of 2, a light of range 10 a size of 5.
    const float reach = area ? std::max(m_SharedData->m_AreaSize.x, m_SharedData->m_AreaSize.y) : m_SharedData->m_Range;
    halos->UpdateHalo(m_HaloHandle, GetLightTransform(), ToColorRGBA32(color), gameObject->GetLayerMask(), this, strength * reach);
}

void Light::SetFlare(const PPtr<Flare>& flare)
{
    // The flare is a member of the light and not part of the shared record, so nothing needs
    // unsharing.
    m_Flare = flare;
    UpdateFlare();
}

void Light::DeleteFlare()
{
    // A flare's empty handle is -1, not 0 as for the halo.
    if (m_FlareHandle == -1)
        return;
    if (FlareManager* flares = GetFlareManagerPtr())
        flares->DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::UpdateFlare()
{
    GameObject* gameObject = GetGameObjectPtr();
    const int32_t assetID = m_Flare.GetInstanceID();
    // A reference that leads to no flare asset counts as unwanted, so clearing the flare also
    // deletes a slot in use.
    const bool wanted = FindFlareAsset(assetID) != nullptr && gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!wanted)
    {
        DeleteFlare();
        return;
    }
    FlareManager* flares = GetFlareManagerPtr();
    const RenderSettings* settings = GetRenderSettings();
    if (flares == nullptr || settings == nullptr)
        return;
    // The slot's transform is read where the light's matrices are.
    UpdateTransformIfChanged();
    if (m_FlareHandle == -1)
        m_FlareHandle = flares->AddFlare(1);
    flares->UpdateFlare(m_FlareHandle, assetID, GetLightTransform(), m_SharedData->m_Type == kLightDirectional, GammaLightColor(*m_SharedData),
                        gameObject->GetLayerMask(), kFlareIgnoredLayers, settings->GetFlareStrength(), settings->GetFlareFadeSpeed());
}

void Light::RefreshFalloffTable()
{
    RealtimeGIFalloffSource* manager = GetRealtimeGIFalloffSource();
    // Equal tables return before the unshare, so a record that is up to date stays shared. Without
    // a source the present table is kept.
    if (manager == nullptr || manager->GetDefaultFalloffTable() == m_SharedData->m_RealtimeGILight.GetFalloffTable())
        return;
    UnshareLightData();
    m_SharedData->m_RealtimeGILight.UpdateFalloffTable();
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    // Only the reads, and a remap that stores references, write into the record.
    if constexpr (TransferFunction::kIsReading)
        UnshareLightData();
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        if (transfer.IsWritingBack())
            UnshareLightData();
    }
    // Taken only after the unshares above, which may have replaced the record.
    SharedLightData* data = m_SharedData;
    transfer.Transfer(data->m_Type, "m_Type");
    transfer.Transfer(data->m_Color, "m_Color");
    transfer.Transfer(data->m_Intensity, "m_Intensity");
    transfer.Transfer(data->m_Range, "m_Range");
    transfer.Transfer(data->m_SpotAngle, "m_SpotAngle");
    // The inner angle is derived from the outer one, so m_SpotAngle has to be read first. The same
    // goes for the cookie size below: a spot angle of 30 gives 60.
    if (StoredAtMost(transfer, 8))
        data->m_InnerSpotAngle = DefaultInnerSpotAngle(data->m_SpotAngle);
    else
        transfer.Transfer(data->m_InnerSpotAngle, "m_InnerSpotAngle");
    if (StoredAtMost(transfer, 2))
        data->m_CookieSize = 2.0f * data->m_SpotAngle;
    else
        transfer.Transfer(data->m_CookieSize, "m_CookieSize");
    StoredShadowSettings shadows{ data->m_Shadows };
    transfer.Transfer(shadows, "m_Shadows");
    transfer.Transfer(data->m_Cookie, "m_Cookie");
    transfer.Transfer(data->m_DrawHalo, "m_DrawHalo");
    transfer.Align();
    StoredBakingOutput bakingOutput{ data->m_BakingOutput };
    transfer.Transfer(bakingOutput, "m_BakingOutput");
    if (StoredAtMost(transfer, 6))
    {
        LightBakingOutput& output = data->m_BakingOutput;
        bool lightmapped = output.isBaked;
        transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
        output.probeOcclusionLightIndex = -1;
        output.occlusionMaskChannel = -1;
        // Up to version 6 one flag decides the result: true gives bake type 2, baked, with the
        // mixed mode kept; false gives type 4, not baked, with mixed mode 2.
        output.lightmapBakeType = lightmapped ? 2 : 4;
        if (!lightmapped)
            output.mixedLightingMode = 2;
        output.isBaked = lightmapped;
    }
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(data->m_RenderMode, "m_RenderMode");
    StoredCullingMask cullingMask{ reinterpret_cast<uint32_t&>(data->m_CullingMask) };
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(data->m_RenderingLayerMask, "m_RenderingLayerMask");
    transfer.Transfer(data->m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(data->m_LightShadowCasterMode, "m_LightShadowCasterMode");
    transfer.Transfer(data->m_AreaSize, "m_AreaSize");
    transfer.Transfer(data->m_BounceIntensity, "m_BounceIntensity");
    // Every kind: a write or a type-tree walk unshares only when the table really changes.
    RefreshFalloffTable();
    // RefreshFalloffTable may have put another record in place; through the old pointer the
    // remaining fields would go to the wrong one.
    data = m_SharedData;
    transfer.Transfer(data->m_ColorTemperature, "m_ColorTemperature");
    transfer.Transfer(data->m_UseColorTemperature, "m_UseColorTemperature");
    transfer.Align();
    transfer.Transfer(data->m_BoundingSphereOverride, "m_BoundingSphereOverride");
    transfer.Transfer(data->m_UseBoundingSphereOverride, "m_UseBoundingSphereOverride");
    transfer.Align();
    // Runs after all fields are read, because the upgrade combines intensity, type and area size.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        UpgradeOlderVersions(transfer);
}
TRELM_IMPLEMENT_SERIALIZE(Light)

void Light::UpgradeOlderVersions(SafeBinaryRead& transfer)
{
    SharedLightData& data = *m_SharedData;
    // The steps build on each other and their order matters: version 5 data passes through all
    // three, and the range of a rectangle light is computed from the intensity already doubled
    // here. A stored 0.5 becomes 1.
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        data.m_Intensity *= 2.0f;
        if (GetActiveColorSpace() == ColorSpace::Linear)
            data.m_Intensity = LinearToGammaSpace(data.m_Intensity);
    }
    if (transfer.IsVersionSmallerOrEqual(7))
    {
        data.m_ColorTemperature = 6570.0f;
        data.m_UseColorTemperature = false;
    }
    // Rectangle lights once reached as far as their intensity lit.
    if (transfer.IsVersionSmallerOrEqual(8) && data.m_Type == kLightRectangle)
    {
        // Zero is handled apart, because the root would be taken of -1. For intensity 0.5 and a 2
        // by 1 area the range is sqrt(100 - 1) * 2 * 0.5, about 9.95.
        if (data.m_Intensity == 0.0f)
            data.m_Range = 0.0f;
        else
            data.m_Range = std::sqrt(data.m_Intensity / 0.005f - 1.0f) * std::max(data.m_AreaSize.x, data.m_AreaSize.y) * 0.5f;
    }
}

void Light::AddCommandBuffer(int event, RenderingCommandBuffer* buffer, uint32_t passMask)
{
    // The buffers live in the record, so without the unshare this one would also be added for
    // every other holder of it.
    UnshareLightData();
    m_SharedData->m_CommandBuffers.AddCommandBuffer(event, buffer, passMask);
}

void Light::RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    UnshareLightData();
    m_SharedData->m_CommandBuffers.RemoveCommandBuffer(event, buffer);
}

void Light::RemoveCommandBuffers(int event)
{
    // Clears one event's buffers and leaves those of other events, unlike RemoveAllCommandBuffers.
    UnshareLightData();
    m_SharedData->m_CommandBuffers.RemoveCommandBuffers(event);
}

void Light::RemoveAllCommandBuffers()
{
    // Unshared first here too, or the other holders of the record would lose their buffers as
    // well.
    UnshareLightData();
    m_SharedData->m_CommandBuffers.RemoveAllCommandBuffers();
}
