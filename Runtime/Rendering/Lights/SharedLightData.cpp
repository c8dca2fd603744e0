/*
 * Holds a light's settings and the values derived from them in a reference-counted block that
 * several holders can share. Create and Copy build the object in labelled memory, Release destroys
 * it with the last reference, and UnshareLightData gives a holder a block of its own before it
 * writes. CheckConsistency brings the settings into range, and Precalc then derives the final
 * colour, spot terms, effective range and shader constants. Precalc clamps nothing itself, so it
 * has to come second: a spot angle of 0 would make it divide by a zero sine.
 */
#include "Runtime/Rendering/Lights/SharedLightData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>
#include <new>

#define TRELM_LOG_SOURCE "Runtime/Camera/SharedLightData"

namespace SharedLightDataDetail
{
    constexpr float kDegreesToRadians = 0.017453292f;
    constexpr int32_t kCubeDimension = 4;

    constexpr int kLayerCount = 32;

    // NaN is inside no range: it takes the low bound.
    float Clamp(float value, float low, float high)
    {
        return value >= low ? std::min(value, high) : low;
    }
    float AtLeastZero(float value)
    {
        return value >= 0.0f ? value : 0.0f;
    }
    // One NaN or infinity in a light's colour or intensity reaches every lit pixel of the frame.
    void MakeFinite(float& value, const char* name, core::string& mended)
    {
        if (std::isfinite(value))
            return;
        // NaN has no sign or size worth keeping and becomes 0. An infinity keeps its sign at the
        // largest allowed size, so a negative one in the intensity is later raised to 0 by
        // AtLeastZero.
        value = std::isnan(value) ? 0.0f : std::copysign(kMaxFiniteLightValue, value);
        if (!mended.empty())
            mended += ", ";
        mended += name;
    }
}

using namespace SharedLightDataDetail;

// Scales the tangent of the half angle, not the angle itself: for 30 degrees, tan 15 is 0.268,
// times 0.71875 is 0.193, whose arctangent doubled is about 21.8 degrees.
float DefaultInnerSpotAngle(float spotAngle)
{
    return 2.0f * std::atan(0.71875f * std::tan(spotAngle * 0.5f * kDegreesToRadians)) / kDegreesToRadians;
}

SharedLightData::SharedLightData(MemLabelId label)
    : m_Label(label)
{
}

SharedLightData::~SharedLightData()
{
    FreeLayerShadowCullDistances();
}

SharedLightData* SharedLightData::Create(MemLabelId label)
{
    void* memory = TRELM_MALLOC_ALIGNED(label, sizeof(SharedLightData), alignof(SharedLightData));
    SharedLightData* data = new (memory) SharedLightData(label);
    data->Reset();
    return data;
}

// Copies member by member; the label is the argument's and the reference count is the copy's own.
// A member added to the class needs a line here, or copies will not carry its value.
SharedLightData* SharedLightData::Copy(const SharedLightData& source, MemLabelId label)
{
    void* memory = TRELM_MALLOC_ALIGNED(label, sizeof(SharedLightData), alignof(SharedLightData));
    SharedLightData* copy = new (memory) SharedLightData(label);
    copy->m_OwnerInstanceID = source.m_OwnerInstanceID;
    copy->m_Color = source.m_Color;
    copy->m_CullingMask = source.m_CullingMask;
    copy->m_RenderingLayerMask = source.m_RenderingLayerMask;
    copy->m_Type = source.m_Type;
    copy->m_Intensity = source.m_Intensity;
    copy->m_Range = source.m_Range;
    copy->m_AreaSize = source.m_AreaSize;
    copy->m_SpotAngle = source.m_SpotAngle;
    copy->m_InnerSpotAngle = source.m_InnerSpotAngle;
    copy->m_CookieSize = source.m_CookieSize;
    copy->m_SpotCotangent = source.m_SpotCotangent;
    copy->m_SpotInverseCosine = source.m_SpotInverseCosine;
    copy->m_RenderMode = source.m_RenderMode;
    copy->m_Lightmapping = source.m_Lightmapping;
    copy->m_BakingOutput = source.m_BakingOutput;
    copy->m_LightShadowCasterMode = source.m_LightShadowCasterMode;
    copy->m_HasCookie = source.m_HasCookie;
    copy->m_DrawHalo = source.m_DrawHalo;
    copy->m_Cookie = source.m_Cookie;
    copy->m_CookieDescription = source.m_CookieDescription;
    copy->m_ColorTemperature = source.m_ColorTemperature;
    copy->m_UseColorTemperature = source.m_UseColorTemperature;
    copy->m_Shadows = source.m_Shadows;
    copy->m_ShaderConstants = source.m_ShaderConstants;
    copy->m_FinalColor = source.m_FinalColor;
    copy->m_EffectiveRange = source.m_EffectiveRange;
    copy->m_CommandBuffers = source.m_CommandBuffers;
    copy->m_LocalToWorld = source.m_LocalToWorld;
    copy->m_WorldToLocal = source.m_WorldToLocal;
    copy->m_UseBoundingSphereOverride = source.m_UseBoundingSphereOverride;
    copy->m_BoundingSphereOverride = source.m_BoundingSphereOverride;
    copy->m_BounceIntensity = source.m_BounceIntensity;
    // Allocates a separate array under the copy's label, since each object frees its own. A null
    // source array leaves the copy without one.
    copy->SetLayerShadowCullDistances(source.m_LayerShadowCullDistances);
    copy->m_RealtimeGILight = source.m_RealtimeGILight;
    return copy;
}

void SharedLightData::Release() const
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The release order here and the acquire fence below make the other holders' earlier writes
    // visible before the object is destroyed.
    if (m_RefCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_acquire);
    SharedLightData* self = const_cast<SharedLightData*>(this);
    // Read before the destructor runs, because the label is a member and the free still needs it.
    const MemLabelId label = m_Label;
    self->~SharedLightData();
    TRELM_FREE(label, self);
}

// Takes over the caller's reference: the caller must go on with the returned pointer and drop the
// old one. With a count of 1 nobody else can see the writes, so the block itself comes back.
// Otherwise the copy is made before the release, as the source could be destroyed once this
// reference is gone.
SharedLightData* UnshareLightData(SharedLightData* data)
{
    if (data->GetRefCount() == 1)
        return data;
    SharedLightData* copy = SharedLightData::Copy(*data, data->GetMemoryLabel());
    data->Release();
    return copy;
}

// Leaves the owner ID, the two matrices and the shader constants as they are.
void SharedLightData::Reset()
{
    m_CommandBuffers.RemoveAllCommandBuffers();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_CullingMask = -1;
    m_RenderingLayerMask = 1;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_AreaSize = Vector2f(1.0f, 1.0f);
    m_SpotAngle = 30.0f;
    m_InnerSpotAngle = DefaultInnerSpotAngle(30.0f);
    m_CookieSize = 10.0f;
    // Cotangent and inverse cosine of 15 degrees, half the default spot angle, as Precalc would
    // compute them. They must change together with that angle.
    m_SpotCotangent = 3.7320507f;
    m_SpotInverseCosine = 1.0352762f;
    m_RenderMode = 0;
    m_Lightmapping = 4;
    m_BakingOutput = LightBakingOutput();
    m_LightShadowCasterMode = 0;
    m_HasCookie = false;
    m_DrawHalo = false;
    m_Cookie = PPtr<Texture>();
    m_CookieDescription = LightCookieDescription();
    m_ColorTemperature = 6570.0f;
    m_UseColorTemperature = false;
    m_Shadows = ShadowSettings();
    m_FinalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_EffectiveRange = m_Range;
    m_UseBoundingSphereOverride = false;
    m_BoundingSphereOverride = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_BounceIntensity = 1.0f;
    FreeLayerShadowCullDistances();
    // Without a runtime manager this keeps whatever table the record already holds.
    m_RealtimeGILight.UpdateFalloffTable();
}

// A non-null argument must point at 32 floats, one per layer, which are copied. The array is
// allocated on first use and then overwritten in place; null frees it.
void SharedLightData::SetLayerShadowCullDistances(const float* distances)
{
    if (distances == nullptr)
    {
        FreeLayerShadowCullDistances();
        return;
    }
    if (m_LayerShadowCullDistances == nullptr)
        m_LayerShadowCullDistances = static_cast<float*>(TRELM_MALLOC_ALIGNED(m_Label, kLayerCount * sizeof(float), alignof(float)));
    std::copy(distances, distances + kLayerCount, m_LayerShadowCullDistances);
}

void SharedLightData::FreeLayerShadowCullDistances()
{
    if (m_LayerShadowCullDistances != nullptr)
        TRELM_FREE(m_Label, m_LayerShadowCullDistances);
    // Cleared so that a later call, such as the destructor's after a Reset, does not free the
    // array twice.
    m_LayerShadowCullDistances = nullptr;
}

// The second matrix is not derived from the first, so the caller must pass a matching pair.
void SharedLightData::SetTransform(const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    m_LocalToWorld = localToWorld;
    m_WorldToLocal = worldToLocal;
}

LightCookieDescription DescribeCookieTexture(Texture* cookie)
{
    LightCookieDescription description;
    if (cookie == nullptr)
        return description;
    description.textureID = int32_t(cookie->GetTextureID());
    description.width = cookie->GetDataWidth();
    description.height = cookie->GetDataHeight();
    description.dimension = cookie->GetDimension();
    // The format is read only from a Texture2D, for which the cast is valid; other textures keep
    // the description's default format.
    if (cookie->IsDerivedFrom(Texture2D::GetTypeStatic()))
        description.format = static_cast<Texture2D*>(cookie)->GetTextureFormat();
    return description;
}

// Neither CheckConsistency nor Precalc calls this, so it has to run after the cookie changes or is
// dropped.
void SharedLightData::UpdateCookieDescription()
{
    m_CookieDescription = DescribeCookieTexture(m_Cookie);
}

// The flag decides whether intensity is applied after or before the gamma conversion. Red 0.5 at
// intensity 2 gives about 0.214 * 2 = 0.43 when linear, but 0.5 * 2 = 1, converted to 1, when not.
// Colour temperature tints the linear case only, and alpha is never converted.
void SharedLightData::Precalc(bool linearIntensity)
{
    const float intensity = m_Intensity;
    if (linearIntensity)
    {
        const ColorRGBAf tint = m_UseColorTemperature ? CorrelatedColorTemperatureToRGB(m_ColorTemperature) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        m_FinalColor = ColorRGBAf(GammaToLinearSpace(m_Color.r) * intensity * tint.r, GammaToLinearSpace(m_Color.g) * intensity * tint.g,
                                  GammaToLinearSpace(m_Color.b) * intensity * tint.b, m_Color.a * intensity * tint.a);
    }
    else
    {
        m_FinalColor = ColorRGBAf(GammaToLinearSpace(m_Color.r * intensity), GammaToLinearSpace(m_Color.g * intensity),
                                  GammaToLinearSpace(m_Color.b * intensity), m_Color.a * intensity);
    }
    // With the spot angle held to 1 to 179 degrees, the half angle stays between 0.5 and 89.5,
    // where sine and cosine are both above zero.
    const float half = m_SpotAngle * 0.5f * kDegreesToRadians;
    m_SpotCotangent = std::cos(half) / std::sin(half);
    m_SpotInverseCosine = 1.0f / std::cos(half);
    // Area lights add half their extent to the range: a 3 by 4 rectangle has a diagonal of 5, so a
    // range of 10 becomes 12.5.
    if (m_Type == kLightDisc)
        m_EffectiveRange = m_AreaSize.x * 0.5f + m_Range;
    else if (m_Type == kLightRectangle)
        m_EffectiveRange = std::sqrt(m_AreaSize.x * m_AreaSize.x + m_AreaSize.y * m_AreaSize.y) * 0.5f + m_Range;
    else
        m_EffectiveRange = m_Range;
    // After the range: the constants carry it.
    PrecomputeLightShaderConstants(*this, m_ShaderConstants);
}

// Non-finite values are mended first, so the clamps below work on real numbers. The result names
// those values, separated by commas, and is empty when there were none; values that were merely
// out of range are not listed.
core::string SharedLightData::CheckConsistency()
{
    core::string notFinite;
    MakeFinite(m_Color.r, "colour.r", notFinite);
    MakeFinite(m_Color.g, "colour.g", notFinite);
    MakeFinite(m_Color.b, "colour.b", notFinite);
    MakeFinite(m_Color.a, "colour.a", notFinite);
    MakeFinite(m_Intensity, "intensity", notFinite);
    MakeFinite(m_BounceIntensity, "bounce intensity", notFinite);
    MakeFinite(m_Range, "range", notFinite);
    if (Texture* cookie = m_Cookie)
    {
        const bool cube = cookie->GetDimension() == kCubeDimension;
        // A point light takes only a cube cookie and the other types only a cookie that is not a
        // cube. A mismatch drops the cookie silently, while a spot cookie that is not square also
        // logs an error.
        if (cube != (m_Type == kLightPoint))
        {
            m_Cookie = PPtr<Texture>();
        }
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            TRELM_ERROR_OBJECT(m_OwnerInstanceID, "Spotlight cookies must be square (width and height must be equal)");
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, int32_t(kLightSpot), int32_t(kLightDisc));
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    // Comes after the check above, so a disc light ends with 2 whatever was set.
    if (m_Type == kLightDisc)
        m_Lightmapping = 2;
    m_Range = AtLeastZero(m_Range);
    m_Intensity = AtLeastZero(m_Intensity);
    m_AreaSize = Vector2f(AtLeastZero(m_AreaSize.x), AtLeastZero(m_AreaSize.y));
    m_InnerSpotAngle = AtLeastZero(m_InnerSpotAngle);
    m_CookieSize = AtLeastZero(m_CookieSize);
    m_BounceIntensity = AtLeastZero(m_BounceIntensity);
    m_SpotAngle = Clamp(m_SpotAngle, 1.0f, 179.0f);
    // Needs the spot angle already clamped: an inner angle of 200 with a spot angle of 250 ends
    // with both at 179.
    m_InnerSpotAngle = std::min(m_InnerSpotAngle, m_SpotAngle);
    m_Shadows.m_Strength = Clamp(m_Shadows.m_Strength, 0.0f, 1.0f);
    m_Shadows.m_Bias = Clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = Clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // The lower bound is one percent of the range, at most 0.1: a range of 5 gives 0.05 and a
    // range of 100 gives 0.1. It uses the range as corrected above.
    m_Shadows.m_NearPlane = Clamp(m_Shadows.m_NearPlane, std::min(m_Range * 0.01f, 0.1f), 10.0f);
    return notFinite;
}
