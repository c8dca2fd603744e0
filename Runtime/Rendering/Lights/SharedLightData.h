#pragma once
// SharedLightData: the parameter record of one light, counted and copy-on-write. The light owns
// a reference and replaces a shared record by a copy before it changes one, so shadow and render
// jobs keep reading a frame's values while the light changes. Records are changed only on the
// main thread while nobody else holds them; the count is atomic, and whoever drops the last
// reference destroys the record.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Lights/LightShaderConstants.h"
#include "Runtime/Rendering/Lights/RealtimeGILightRecord.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <atomic>
#include <cstdint>

class Texture;

enum LightType : int32_t { kLightSpot = 0, kLightDirectional = 1, kLightPoint = 2, kLightRectangle = 3, kLightDisc = 4 };

struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmapBakeType = 4;  // "lightmapBakeMode"
    int32_t mixedLightingMode = 2; // "lightmapBakeMode"
    bool isBaked = false;
};

// An infinite light value is clamped to this (the largest half float, what HDR targets hold):
// the products of the lighting stay finite.
constexpr float kMaxFiniteLightValue = 65504.0f;

struct ShadowSettings
{
    int32_t m_Type = 0;  // 0 none, 1 hard, 2 soft
    int32_t m_Resolution = -1; // -1: the quality setting
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;
    bool m_UseCullingMatrixOverride = false;
    Matrix4x4f m_CullingMatrixOverride = Matrix4x4f::identity;
};

// The cookie texture as rendering reads it; a zero id without a cookie.
struct LightCookieDescription
{
    int32_t textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t dimension = 0;
};

struct SharedLightData
{
    // A record of one reference with the defaults, under label.
    static SharedLightData* Create(MemLabelId label);
    // A copy of source with one reference: the per-layer shadow cull distances copied into a
    // block of the copy's label, the falloff table shared.
    static SharedLightData* Copy(const SharedLightData& source, MemLabelId label);

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the record when this was the last reference.
    void Release() const;
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // The defaults; frees the per-layer shadow cull distances and takes the GI runtime
    // manager's falloff table.
    void Reset();
    void SetTransform(const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);
    void UpdateCookieDescription();
    // Final colour, spot values, effective range and the shader constants.
    void Precalc(bool linearIntensity);
    // Clamps every value to its range and removes a cookie of the wrong kind or shape. A colour
    // channel, intensity, bounce intensity or range that is not finite becomes finite (NaN 0, an
    // infinity +-kMaxFiniteLightValue); the names of those fields are returned, joined by ", "
    // (empty when all were finite), for the owner's warning.
    core::string CheckConsistency();

    // The light's own shadow cull distance of each of the 32 layers (0: no limit), copied into
    // the record's block (made on first use); null frees the block. Null when it has none.
    void SetLayerShadowCullDistances(const float* distances);
    const float* GetLayerShadowCullDistances() const { return m_LayerShadowCullDistances; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // "m_Range", or the effective range of the area types: the reach shaders and culling use.
    float GetRange() const { return m_Type == kLightRectangle || m_Type == kLightDisc ? m_EffectiveRange : m_Range; }

    int32_t m_OwnerInstanceID = 0;
    ColorRGBAf m_Color { 1.0f, 1.0f, 1.0f, 1.0f };
    int32_t m_CullingMask = -1;
    uint32_t m_RenderingLayerMask = 1;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    Vector2f m_AreaSize { 1.0f, 1.0f };
    float m_SpotAngle = 30.0f;
    float m_InnerSpotAngle = 21.80208f;
    float m_CookieSize = 10.0f;
    float m_SpotCotangent = 3.7320507f;
    // 1 / cos of half the spot angle: also the factor light culling takes a spot light's range
    // by for its bounding sphere.
    float m_SpotInverseCosine = 1.0352762f;
    // 1: ahead of the other lights of an object and always per pixel; 2: behind them and never
    // per pixel; 0: neither.
    int32_t m_RenderMode = 0;
    int32_t m_Lightmapping = 4;
    LightBakingOutput m_BakingOutput;
    int32_t m_LightShadowCasterMode = 0;
    // "m_Cookie" resolves to a texture (the light's Precompute sets it); light culling copies it.
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    PPtr<Texture> m_Cookie;
    LightCookieDescription m_CookieDescription;
    float m_ColorTemperature = 6570.0f;
    bool m_UseColorTemperature = false;
    ShadowSettings m_Shadows;
    LightShaderConstants m_ShaderConstants;
    ColorRGBAf m_FinalColor { 1.0f, 1.0f, 1.0f, 1.0f };
    float m_EffectiveRange = 10.0f;
    RenderingEvents m_CommandBuffers { kLightEventCount };
    Matrix4x4f m_LocalToWorld = Matrix4x4f::identity;
    Matrix4x4f m_WorldToLocal = Matrix4x4f::identity;
    bool m_UseBoundingSphereOverride = false;
    Vector4f m_BoundingSphereOverride { 0.0f, 0.0f, 0.0f, 0.0f };
    float m_BounceIntensity = 1.0f;
    RealtimeGILightRecord m_RealtimeGILight;

private:
    explicit SharedLightData(MemLabelId label);
    ~SharedLightData();
    SharedLightData(const SharedLightData&) = delete;
    SharedLightData& operator=(const SharedLightData&) = delete;
    void FreeLayerShadowCullDistances();

    MemLabelId m_Label;
    mutable std::atomic<int32_t> m_RefCount { 1 };
    float* m_LayerShadowCullDistances = nullptr;
};

// The description of a cookie texture (all zero for none).
LightCookieDescription DescribeCookieTexture(Texture* cookie);

// 2 atan(0.71875 tan(spot angle / 2)), in degrees: the inner angle a spot light starts with.
float DefaultInnerSpotAngle(float spotAngle);

// The record itself while nobody else holds it, else a copy that replaces the caller's
// reference (the light's step before it changes its record).
SharedLightData* UnshareLightData(SharedLightData* data);
