#pragma once
// Light culling: which lights act on what one camera sees, how each reaches the screen (its
// viewport rectangle per eye, whether it crosses the near or far plane), whether its shadows
// can be seen, and which directional light is the main one. It runs inside a camera's cull
// when the cull asks for lights; the result is the cull results' ActiveLights.
//
// Within a cull (ScheduleLightCulling): the lights are gathered and the directional entries
// made on the calling thread; the local lights are tested against the view planes by jobs of
// at least 16 lights (each writes only its slice and its own lights' rectangles), a layout
// step orders the entries by kind and screen presence, the same jobs then write their entries
// where it put them, and a finish job appends the shadow-casting local lights to the
// shadow-light array and starts their caster culling (the directional ones are culled from
// the calling thread before the jobs). Light records stay alive through their atomic counts:
// the gathering takes one per light, which a dropped light gives
// back in the first pass and a kept one hands to its entry.

#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Graphics/Renderer/SceneNode.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class CullResults;
class Light;
struct ShadowedLightCullData;
struct SceneCullingParameters;

// What light culling reads of the camera (filled by the camera's cull).
struct LightCullingCameraData
{
    Matrix4x4f worldToClip;
    Matrix4x4f eyeWorldToClip[2];
    uint32_t cullingMask = 0;
    Vector3f position = Vector3f::zero;
    Vector3f forward = Vector3f::zero;
    uint8_t stereo = 0;
    Plane shadowCullPlane { Vector3f::zero, 0.0f };
    Vector3f shadowSphereCenter = Vector3f::zero;
    float shadowSphereRadius = 0.0f;
    float shadowSphereRadiusSquared = 0.0f;
    uint8_t useShadowSphere = 0;
    float shadowDistance = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    // Every light covers the whole viewport.
    uint8_t fullViewport = 0;
    const SceneCullingParameters* parameters = nullptr;
};

// The view as the local-light set-up measures depth against it.
struct LightCullingView
{
    // forward, -forward·position: depth of a point along the view.
    Plane forwardPlane { Vector3f::zero, 0.0f };
    float farPlane = 0.0f;
    // The shadow distance exceeds the near plane.
    uint8_t shadowsReachBeyondNear = 0;
    uint32_t cullingMask = 0;
};

// Entries a provider made beforehand, by local kind.
struct CustomActiveLights
{
    dynamic_array<ActiveLight> lights { kMemTempJobAlloc };
    size_t counts[kActiveLocalKindCount] = {};
};

// Pre-made entries reach light culling through the global custom-lights callbacks, called for
// kind 0 (spot) then 2 (point); a provider appends entries of that kind (each holding one
// record reference) and adds their number to its count argument.
struct LightCullingJobHeader
{
    CustomActiveLights custom;
    LightCullingView view;
    VisibleIndexList visible;
    VisibleIndexList nearby;
    uint8_t updateShadowRecords = 0;
    CullResults* results = nullptr;
};

// 2 when the light is baked out of realtime lighting (also every disc light, and rectangle
// lights while the graphics settings' realtime area-light switch is off), 1 when mixed in mode
// 1, else 0; then the layer, intensity and range tests.
bool IsLightAffectingCamera(const SharedLightData& light, uint32_t cameraCullingMask);
// Intensity × (0.3 r + 0.59 g + 0.11 b).
float LightBrightness(const SharedLightData& light);

// The directional light scored highest (brightness, × 16 with shadows; render mode 2 never),
// the earliest on a tie; -1 when none qualifies.
int FindMainDirectionalLight(const SharedLightData* const* lights, size_t count);
// The main light first (with the present byte), then the others in order; sets the
// directional summary bytes and count. entries must have room for count more.
void AddDirectionalActiveLights(const SharedLightData* const* lights, size_t count, ActiveLights& active);
void SetupDirectionalActiveLight(const SharedLightData& light, ActiveLight& entry);
// The forward plane (forward, -forward·position), the far plane, whether shadows reach past the
// near plane, the culling mask.
void SetupLightCullingView(const LightCullingCameraData& camera, LightCullingView& view);

// The local light's volume projected per eye (up to two rectangles); eyeMask gets bit e for
// every eye it reaches.
void CalculateLightScreenRects(const LightCullingCameraData& camera, const Vector4f& sphere, const SharedLightData& light, Rectf* rects, int32_t& eyeMask);
// The cube around a sphere as six four-sided faces (24 vertices).
void BuildBoxHull(const Vector3f& center, float halfSize, int& faceCount, uint8_t* vertexCounts, Vector3f* vertices);
// Fills a local light's entry (takes one record reference).
void SetupLocalActiveLight(const LightCullingView& view, const LightCullingCameraData& camera, const Rectf* rects, bool twoEyes, bool onScreen,
                           const SharedLightData& light, const Vector4f& sphere, ActiveLight& entry, float fade);
// The box is inside the shadow volume: not outside the shadow plane, or with the sphere
// selected, meeting the sphere.
bool IsBoundsInShadowCullingVolume(const LightCullingCameraData& camera, const AABB& bounds);

// Entries [first, end): a shadow-casting entry on screen with visible shadows gets a new
// shadow-light entry (its index in shadowCasterIndex), every other one -1.
void AppendShadowCastingLights(ActiveLight* lights, dynamic_array<ShadowedLightCullData>& shadowed, size_t first, size_t end);

// The directional light FindMainDirectionalLight picks among the listed lights whose scene mask
// meets sceneMask (with relevantOnly, only those IsLightAffectingCamera keeps); null when none.
Light* FindBrightestDirectionalLight(bool relevantOnly, uint64_t sceneMask);

// The scene mask of a light's game object (scenes carry none of their own here).
uint64_t GetLightSceneCullingMask();

// From the camera part of the culling parameters: the matrices, the view, the near and far
// clip planes, the shadow plane at min(far clip, the quality level's shadow distance).
void FillLightCullingCameraData(const SceneCullingParameters& parameters, LightCullingCameraData& camera);
// The cull's light branch into the results' light fences (the job fence after start, the
// finish fence after it). camera is kept by the results until they are destroyed.
void ScheduleLightCulling(CullResults& results, const JobFence& start);
