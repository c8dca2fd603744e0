#pragma once
// The forward loop's shadows, in the opaque call only. Prepare collects, for each object that
// receives shadows within the shadow distance, the box of its receivers per light whose shadows
// it takes: the main shadowed light (the first block main light with shadows) and the
// additional shadowed lights (AddShadowReceiverBounds). PrepareLightShadows takes each light's
// map from the camera's persistent table or schedules its shadow-map job; RenderShadowMaps
// renders the maps inside the device's shadow bracket, collects the main directional light's
// screen-space mask and offers new maps to the table; the render jobs bind a receiver's map
// (ApplyForwardLightShadows); ReleaseShadowMaps drops every job and the maps the table did not
// take. The shadow-map services may run scripts that destroy the camera or a light: the stage
// checks the camera after each call out and stops when it is gone, and the active-light entries
// hold their records. In single-pass stereo (a VR device on and the device in a single-pass
// mode) the eye matrices are saved around each map, the main directional light is collected
// every call (its persistent map too) with stereo off for the set-up, and the mask is kept
// apart from the map for the call. Main thread.

#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CullResults;
class RenderTexture;
class Texture;
struct ActiveLight;
struct ForwardLightsBlock;
struct RenderNode;
struct ShaderPassContext;
struct ShadowCullData;

// One light whose shadows this call's objects receive.
struct ForwardShadowedLight
{
    const ActiveLight* light = nullptr;
    // The union of its receivers' world boxes; empty (min +inf, max -inf) at first.
    MinMaxAABB receiverBounds;
    // The scheduled job, one reference, or null.
    ShadowMapJob* job = nullptr;
    // The map (null: none) with what its receivers read: the persistent table's, or rendered.
    RenderTexture* map = nullptr;
    ShadowMapReceiverData receiver;
    // The map came from the persistent table.
    bool persistent = false;
    // The map is the screen-space mask of a directional light.
    bool screenSpace = false;
    // The map goes back to the temporary pool at release (the table did not take it).
    bool ownsMap = false;
    // In single-pass stereo the directional light's screen-space mask of this call, which its
    // receivers read; back to the temporary pool at release. The map stays the light's.
    RenderTexture* stereoMask = nullptr;

    ForwardShadowedLight();
};

struct ForwardShadows
{
    // Main-light shadows on for this call; local-light ones as well.
    bool mainLightShadows = false;
    bool localLightShadows = false;
    // The quality level's "shadowDistance" (the receiver cut-off) and "shadowProjection".
    float shadowDistance = 0.0f;
    int32_t shadowProjection = 0;
    // light null: no main shadowed light.
    ForwardShadowedLight main;
    dynamic_array<ForwardShadowedLight> additional { kMemTempJobAlloc };
    // Loop flag bits 0 (a light of this call has shadows) and 3 (soft shadows).
    bool anyShadows = false;
    bool softShadows = false;

    // The record of light when it has a map in this call, else null.
    const ForwardShadowedLight* FindWithMap(const ActiveLight* light) const;
};

// Shadows on for an opaque call when the build, device and quality allow them.
void InitForwardShadows(ForwardShadows& shadows, bool opaque);

// The box lies within the camera's shadow distance: overlapping the culling sphere when the
// record uses one, else in front of its far plane at the shadow distance.
bool IsShadowReceiverInRange(const ShadowCullData& record, const AABB& bounds);

// One object's receivers: its box (for a kind-1 node the bounds its own data starts with) for
// its block's main light and, with local-light shadows and a "FORWARDADD" pass that receives
// them, its additional lights with visible shadows. Nothing when the node does not receive
// shadows or lies beyond the shadow distance (record null: no shadows this frame).
void AddObjectShadowReceivers(ForwardShadows& shadows, const ForwardLightsBlock& block, const RenderNode& node, bool forwardAddReceivesShadows,
                              const ShadowCullData* record, const Matrix4x4f& worldToCamera);

// Grows the light's record by box, or adds one: always for a directional light, for another
// when its depth in front of the camera minus its range is within shadowDistance.
void AddShadowReceiverBounds(dynamic_array<ForwardShadowedLight>& lights, const ActiveLight& light, const AABB& box,
                             const Matrix4x4f& worldToCamera, float shadowDistance);

// Each shadowed light's persistent map, else its job over the receiver box grown by 0.01; a
// main light with neither is dropped (an additional one stays, without a map). False when the
// camera went meanwhile.
bool PrepareLightShadows(ForwardShadows& shadows, Camera& camera, CullResults& results);

// The shadow stage before the opaque draws. False when the camera went during it (the caller
// draws nothing then and releases the maps).
bool RenderShadowMaps(ForwardShadows& shadows, Camera& camera, ShaderPassContext& passContext, uint32_t renderSetupFlags,
                      const ShadowCullData* record, Texture* spotTexture, Texture* pointTexture);

// "_ShadowMapTexture", the world-to-shadow matrix, a point light's "_LightPositionRange" and
// "_LightProjectionParams", the fade ("trelm_LightmapFade", "_LightShadowData") and
// "_ShadowOffsets0..3". Nothing without a map.
void SetupShadowReceiverParams(const ActiveLight& light, const ForwardShadowedLight& shadowed, ShaderPassContext& passContext,
                               const ShadowCullData* record);

// A receiver's draw of light: its receiver parameters and shadow keywords when the light has a
// map in this call; false (nothing set) otherwise.
bool ApplyForwardLightShadows(const ForwardShadows& shadows, const ActiveLight* light, ShaderPassContext& passContext, const ShadowCullData* record);

// Drops every job's reference and gives back the maps the table did not take; the records go.
void ReleaseShadowMaps(ForwardShadows& shadows);
