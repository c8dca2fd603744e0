#pragma once
// A cascaded directional light's shadow map resolved into a camera-sized "Screenspace
// ShadowMap" texture by one full-screen pass of built-in shader setting 3, its pass chosen by
// the "ShadowmapFilter" tag (soft, forced inverse projection, or the hard pass 0); receivers
// then sample the result with "SHADOWS_SCREEN". The process-wide material is made on first use
// and dropped at clean-up. Main thread.
//
// Single-pass stereo targets (the VR eye texture's size and slices) and the stereo-cubemap
// world-position texture do not exist here: the collection renders the mono layout only.

#include <cstdint>

class Camera;
class RenderTexture;
struct ShaderPassContext;
struct SharedLightData;

// The mask, or null when built-in shader setting 3 is off or has no shader ("Screenspace
// cascaded shadow map support is disabled in graphics settings", printed once). The shadow map
// goes back to the temporary pool either way, except in single-pass stereo, where the render
// loop keeps it; the keywords are left for the receivers.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType, int32_t projection,
                                         ShaderPassContext& passContext, uint32_t renderTargetFlags);
// Forgets the process-wide material (its own clean-up does so at shut-down, before the objects
// go).
void CleanupScreenSpaceShadows();
