/*
 * Implements the reflection probe component: it keeps the settings in range, enters and leaves the
 * ReflectionProbes manager, chooses the texture to show, creates render targets and stores the
 * fields. A realtime probe queues its refreshes from AwakeFromLoad or AddToManager, depending on
 * its refresh mode, and GetTexture shows the realtime texture only once it is marked valid. Calls
 * into the manager can run script events that destroy the probe, so the life cycle methods keep
 * the instance ID and look it up again before touching members. m_DataIndex ties the probe to its
 * data record, which must be updated when the realtime texture goes away.
 */
#include "Runtime/Rendering/Probes/ReflectionProbe.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/Rendering/Culling/StoredCullingMask.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Image/TextureDecodeValues.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <limits>
#include <type_traits>

#define TRELM_LOG_SOURCE "./Runtime/Camera/ReflectionProbes"

TRELM_IMPLEMENT_OBJECT_CLASS(ReflectionProbe)

namespace ReflectionProbeDetail
{
    constexpr uint32_t kHideAndDontSave = 61;
    constexpr int kFilterTrilinear = 2;
    constexpr int kRefreshAllFaces = 63;
}

// The default HDR format must be valid, non-zero and a float format; a device offering anything
// else is treated as having no HDR, and UsesHDR then selects the LDR path.
bool DeviceHasHDRRenderFormat()
{
    const uint32_t format = GetGraphicsCaps().defaultHDRFormat;
    return IsValidGraphicsFormat(format) && format != 0 && IsFloatFormat(format);
}

Vector4f ComputeProbeHDRDecodeValues(const Texture* texture, float intensity)
{
    // Without a texture the intensity is not applied.
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false);
    const int colorSpace = GetActiveColorSpace() == ColorSpace::Linear ? 1 : 0;
    // A texture counts as linear encoded only when the project runs in linear space and the
    // texture's stored colour space is non-zero; in gamma space it is always false.
    const bool linearEncoded = colorSpace == 1 && texture->GetStoredColorSpace() != 0;
    return GetTextureDecodeValuesWithIntensity(texture->GetLightmapFormat(), linearEncoded, colorSpace, intensity);
}

Texture* GetProbeTextureOrBlackCube(const PPtr<Texture>& texture, bool& usedBlackCube)
{
    // The reference is resolved here, so one whose object cannot be found also ends at the black
    // cube. The flag is written on both paths and needs no initial value from the caller.
    if (Texture* resolved = texture)
    {
        usedBlackCube = false;
        return resolved;
    }
    usedBlackCube = true;
    return GetBlackCubeTexture();
}

void ReflectionProbe::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<ReflectionProbe>("ReflectionProbe", "", module, kClassID));
}

ReflectionProbe::ReflectionProbe(MemLabelId label)
    : Behaviour(label)
{
    ApplyResetDefaults();
}

ReflectionProbe::~ReflectionProbe() = default;

void ReflectionProbe::CleanupOnUnregister()
{
    // Unlike ReleaseRealtimeTexture, this leaves the manager's data record alone. The reference is
    // cleared so that nothing resolves it to the destroyed texture.
    Object::DestroyObject(GetRealtimeTexture());
    m_RealtimeTexture = PPtr<RenderTexture>();
    Super::CleanupOnUnregister();
}

// Shared by the constructor and Reset. The plain stored fields have no initialisers in the class,
// so a new one needs its default here or it starts out indeterminate. The baked and custom texture
// references are not touched.
void ReflectionProbe::ApplyResetDefaults()
{
    m_Type = kTypeCube;
    m_Mode = kModeBaked;
    m_RefreshMode = kRefreshOnAwake;
    m_TimeSlicingMode = kSliceAllFacesAtOnce;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_CullingMask = 0xFFFFFFFFu;
    m_ClearFlags = 1;
    // Byte values scaled to 0..1, about (0.192, 0.302, 0.475), with zero alpha.
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    // A run-time field, not a stored one: Reset also makes the probe forget its current render ID.
    m_RenderID = -1;
}

void ReflectionProbe::Reset()
{
    Super::Reset();
    ApplyResetDefaults();
}

void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    // This lower bound is below the 16 of GetMinResolution: a stored 8 passes here and is raised
    // only when CreateRealtimeRenderTexture makes the texture.
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    // NaN fails every comparison below and is replaced like an out-of-range value; so is an
    // infinite near plane, which leaves no far plane behind it.
    if (!(m_NearClip > 0.01f) || !std::isfinite(m_NearClip))
        m_NearClip = 0.01f;
    // An infinite distance passes this test and is kept.
    if (!(m_ShadowDistance > 0.0f))
        m_ShadowDistance = 0.0f;
    // Uses the near plane corrected above, so the order matters. Near 0.3 with far 0.1 gives a far
    // plane of about 0.30001.
    if (!(m_FarClip > m_NearClip + 0.00001f))
        m_FarClip = m_NearClip + 0.00001f;
    // Far from the origin the step vanishes in rounding: the capture needs a far plane behind
    // the near one.
    if (!(m_FarClip > m_NearClip))
        m_FarClip = std::nextafter(m_NearClip, std::numeric_limits<float>::infinity());
    if (!(m_IntensityMultiplier >= 0.0f))
        m_IntensityMultiplier = 0.0f;
    if (!(m_BlendDistance >= 0.0f))
        m_BlendDistance = 0.0f;
    if (m_Importance < 0)
        m_Importance = 0;
}

void ReflectionProbe::AwakeFromLoad(int mode)
{
    // Registering may run the script layer's probe event, which may destroy the probe.
    const int32_t self = GetInstanceID();
    Super::AwakeFromLoad(mode);
    // Compares the pointer only, without reading a member, because the object may already be gone.
    if (Object::IDToPointer(self) != this)
        return;
    if (m_Mode != kModeRealtime)
        return;
    // Only refresh on awake is queued here; refresh every frame starts in AddToManager, and a
    // probe refreshed by scripting is queued by neither.
    if (m_RefreshMode == kRefreshOnAwake)
    {
        if (ReflectionProbes* probes = GetReflectionProbes())
            probes->ScheduleUpdate(ReflectionProbeUpdate::kFullRefresh, *this, ReflectionProbeDetail::kRefreshAllFaces);
    }
    // Clears the stored flag itself, so later loads of this object do not warn again. Baked and
    // custom probes returned above and keep their flag, though UsesHDR still reports false for
    // them on such a device.
    if (m_HDR && !DeviceHasHDRRenderFormat())
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "HDR Render Texture not supported, disabling HDR on reflection probe.");
        m_HDR = false;
    }
}

void ReflectionProbe::AddToManager()
{
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return;
    const int32_t self = GetInstanceID();
    probes->AddProbe(self);
    // The script event may have destroyed the probe.
    if (Object::IDToPointer(self) != this)
        return;
    // The script event may also have disabled the probe while leaving it alive, so its
    // registration is tested again before queueing.
    if (m_Mode == kModeRealtime && m_RefreshMode == kRefreshEveryFrame && probes->IsRegistered(this))
        probes->ScheduleUpdate(ReflectionProbeUpdate::kFullRefresh, *this, ReflectionProbeDetail::kRefreshAllFaces);
}

void ReflectionProbe::RemoveFromManager()
{
    const int32_t self = GetInstanceID();
    // A probe being destroyed has left the registry already; one the script event destroys
    // has released everything on the way.
    const bool registered = Object::IDToPointer(self) == this;
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->RemoveProbe(self);
    // Not registered before: release. Registered before and still found: release. Registered
    // before but no longer found: leave the object alone.
    if (!registered || Object::IDToPointer(self) == this)
        ReleaseRealtimeTexture();
}

void ReflectionProbe::ReleaseRealtimeTexture()
{
    Object::DestroyObject(GetRealtimeTexture());
    m_RealtimeTextureValid = false;
    m_RealtimeTexture = PPtr<RenderTexture>();
    m_RenderResources = nullptr;
    // An index of -1 means the probe has no data record. The realtime reference and its valid flag
    // are already cleared, so GetTexturePtr now yields what the probe falls back to, such as the
    // baked texture in realtime mode.
    if (m_DataIndex != -1)
    {
        if (ReflectionProbes* probes = GetReflectionProbes())
            probes->UpdateProbeTextureEntry(*this, GetTexturePtr());
    }
}

RenderTexture* ReflectionProbe::GetRealtimeTexture() const
{
    return m_RealtimeTexture;
}

void ReflectionProbe::SetRealtimeTexture(RenderTexture* texture)
{
    m_RealtimeTexture = texture;
}

RenderTexture* ReflectionProbe::GetTargetTexture() const
{
    return m_TargetTexture;
}

int32_t ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
        case kModeBaked:
            return m_BakedTexture.GetInstanceID();
        case kModeCustom:
            return m_CustomBakedTexture.GetInstanceID();
        case kModeRealtime:
            // A target texture set from outside takes precedence over the probe's own realtime
            // texture.
            if (RenderTexture* target = GetTargetTexture())
                return target->GetInstanceID();
            // The texture exists before it has usable content, so the valid flag is needed as
            // well; until then the baked texture stands in.
            if (RenderTexture* realtime = GetRealtimeTexture(); realtime != nullptr && m_RealtimeTextureValid)
                return realtime->GetInstanceID();
            return m_BakedTexture.GetInstanceID();
        default:
            TRELM_ERROR_OBJECT(GetInstanceID(), "Unknown probe mode: %d", m_Mode);
            return 0;
    }
}

Texture* ReflectionProbe::GetTexturePtr() const
{
    const int32_t id = GetTexture();
    // The cast gives null when the ID belongs to an object that is not a texture, and ID 0 skips
    // the lookup.
    return id != 0 ? dynamic_cast<Texture*>(Object::IDToPointer(id)) : nullptr;
}

bool ReflectionProbe::UsesHDR() const
{
    return m_HDR && DeviceHasHDRRenderFormat();
}

Vector4f ReflectionProbe::GetTextureHDRDecodeValues() const
{
    return ComputeProbeHDRDecodeValues(GetTexturePtr(), m_IntensityMultiplier);
}

Vector3f ReflectionProbe::GetBoxCenter() const
{
    // Without a game object or transform the box is centred on the offset alone. A probe at (5, 0,
    // 0) with offset (0, 1, 0) has its centre at (5, 1, 0).
    const GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return position + m_BoxOffset;
}

Vector3f ReflectionProbe::GetExtents() const
{
    // Half sizes, made positive so that a negative size still gives a proper box: -10 and 10 both
    // become 5.
    return Vector3f(std::fabs(m_BoxSize.x * 0.5f), std::fabs(m_BoxSize.y * 0.5f), std::fabs(m_BoxSize.z * 0.5f));
}

AABB ReflectionProbe::GetWorldAABB() const
{
    return AABB(GetBoxCenter(), GetExtents());
}

// The result is not stored in the probe; it becomes the probe's to release only when it is handed
// to SetRealtimeTexture.
RenderTexture* ReflectionProbe::CreateRealtimeRenderTexture(bool withMips) const
{
    using namespace ReflectionProbeDetail;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool hdr = UsesHDR();
    const bool linear = GetActiveColorSpace() == ColorSpace::Linear;
    // The LDR format depends on the active colour space: entry 1 for linear, entry 0 for gamma.
    const uint32_t format = hdr ? caps.defaultHDRFormat : caps.defaultLDRFormat[linear ? 1 : 0];
    int32_t size = m_Resolution;
    bool mips = withMips;
    // With a target, its width replaces the probe's resolution and its height is not consulted.
    // Mips are made only if the caller asks for them and the target has them too.
    if (RenderTexture* target = GetTargetTexture())
    {
        size = target->GetDataWidth();
        if (withMips)
            mips = target->GetDesc().Has(kRTFlagMipMap);
    }
    // The same as size < 16. Only the local size is clamped here and below, so m_Resolution keeps
    // its value.
    if (size <= GetMinResolution() - 1)
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.",
                             GetMinResolution(), GetName());
        size = GetMinResolution();
    }
    else if (size > GetMaxResolution())
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.",
                             GetMaxResolution(), GetName());
        size = GetMaxResolution();
    }

    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetName(GetName());
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(int(format));
    texture->SetDepthFormat(kRTDepthNone);
    texture->SetDimension(m_Type == kTypeCube ? kRTDimensionCube : kRTDimension2D);
    // Follows the format chosen above, so the read and write conversion always matches the
    // storage.
    texture->SetSRGBReadWrite(IsSRGBFormat(format));
    texture->SetMipMap(mips);
    // Lower mip levels are not refreshed automatically after rendering; they have to be filled
    // explicitly.
    texture->SetAutoGenerateMips(false);
    // Trilinear filtering blends between mip levels, so it is set only when there are some.
    if (mips)
        texture->SetFilterModeInternal(kFilterTrilinear);
    texture->SetAnisoLevelInternal(0);
    // Size, format, dimension and mip settings are all in place before the surface is created from
    // them.
    texture->Create();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

template<class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Raise kVersion when the meaning of a stored field changes, and convert older data as
    // UpgradeIntensity does.
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Type, "m_Type", 0x800000);
    transfer.Transfer(m_Mode, "m_Mode", 0x800000);
    transfer.Transfer(m_RefreshMode, "m_RefreshMode", 0x800000);
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode", 0x800000);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency", 0x800000);
    transfer.Transfer(m_BoxSize, "m_BoxSize", 0x200000);
    transfer.Transfer(m_BoxOffset, "m_BoxOffset", 0x200000);
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    StoredCullingMask cullingMask{ m_CullingMask };
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_BlendDistance, "m_BlendDistance");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    transfer.Transfer(m_Importance, "m_Importance");
    // Pads after the run of bools and the 16-bit importance so that the texture references start
    // on an aligned position. Moving those small fields changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    // Has to come after the multiplier was read, since it converts that member in place: a version
    // 1 value of 0.5 becomes about 0.735 on the sRGB curve, while 1 stays 1. The compile-time test
    // is needed because UpgradeIntensity accepts no other transfer type.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        UpgradeIntensity(transfer);
}
TRELM_IMPLEMENT_SERIALIZE(ReflectionProbe)

void ReflectionProbe::UpgradeIntensity(SafeBinaryRead& transfer)
{
    // Version 1 stored the multiplier in linear space.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_IntensityMultiplier = LinearToGammaSpace(m_IntensityMultiplier);
}
