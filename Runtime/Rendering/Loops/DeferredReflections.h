#pragma once
// Deferred reflections: with the graphics settings' deferred reflections shader (built-in
// shader 1) on, the G-buffer draws take no per-object probes; instead every active reflection
// probe is drawn like a light, as a box ("Cube.fbx", after a stencil pre-pass) or, when the box
// spans the whole depth range, as a quad, into "Deferred Reflections" over the default (sky)
// reflection, and that texture is then added into the light buffer. Main thread.

#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;
class Material;
class ReflectionProbe;
class RenderTexture;
struct ProbeSamplingContext;
struct RenderSurfaceBase;
struct ShaderPassContext;

// Whether a is drawn before b: lower importance first (a missing probe counts 1); equal
// importance, the larger box (squared extents) first, so smaller boxes land on top.
bool ReflectionProbeDrawOrder(const ReflectionProbe* a, const ReflectionProbe* b);

// How a probe's box (centre c, extents e, blend distance d) meets the camera's depth range:
// spans both planes (drawn as a quad), crosses one (no stencil pre-pass), and crosses the near
// plane (front faces, compare greater).
struct ReflectionProbeBoxDepth
{
    bool spans = false;
    bool crosses = false;
    bool crossesNear = false;
};
ReflectionProbeBoxDepth ClassifyReflectionProbeBox(const Vector3f& center, const Vector3f& extents, float blendDistance, const Vector3f& cameraPosition,
                                                   const Vector3f& viewDirection, float nearPlane, float farPlane);

struct DeferredReflectionsSetup
{
    Camera* camera = nullptr;
    Material* material = nullptr;
    RenderTexture* cameraTarget = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    const ProbeSamplingContext* probes = nullptr;
    bool hdr = false;
    // The winding mode the camera's render draws in (set by a cube capture on some devices):
    // what the passes go back to after shadow maps and their own volumes.
    bool userBackface = false;
};

// The deferred reflections material when its shader is set and its mode is not 0; else null.
Material* GetDeferredReflectionsMaterial();
// The reflections texture (null when the stack refuses it).
RenderTexture* RenderDeferredReflections(const DeferredReflectionsSetup& setup, ShaderPassContext& context);
// Pass 1 adds the texture into the light buffer (null: the camera target); nothing when the
// shader has a single pass.
void RenderReflectionsToEmission(const DeferredReflectionsSetup& setup, RenderTexture* reflections, RenderTexture* lightBuffer, ShaderPassContext& context);
