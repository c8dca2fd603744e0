#pragma once
// The deferred light pass: every light of the render drawn once into the light buffer with pass
// 0 of the deferred shading material, the main light last. Spot and point lights that cut
// neither clip plane draw their volume mesh ("pyramid.fbx", "icosphere.fbx" or
// "icosahedron.fbx" from the built-in resources) after a stencil pre-pass that marks the pixels
// inside it (bit 0x10, cleared again by the light); directional lights and lights that cut both
// planes draw a quad over their screen rectangle. The stencil the G-buffer wrote keeps each
// light to covered pixels, to the layers it lights and, for bake mode 1, to unlightmapped
// pixels. Main thread.

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Material;
class Mesh;
class RenderTexture;
class Texture;
struct ActiveLight;
struct DeferredActiveLight;
struct DeferredActiveLights;
struct LightLayerStencilMap;
struct ShaderPassContext;
struct RenderSurfaceBase;
struct ShadowCullData;

struct DeferredLightingSetup
{
    Camera* camera = nullptr;
    Material* material = nullptr;
    // The light buffer (null: the camera target, as in HDR) and the camera's target (null: the
    // back buffer).
    RenderTexture* lightBuffer = nullptr;
    RenderTexture* cameraTarget = nullptr;
    // The depth the lights test against (null: the camera target's).
    RenderSurfaceBase* depthSurface = nullptr;
    // G-buffer target 2, published as the normals texture (null: none).
    RenderTexture* normals = nullptr;
    bool hdr = false;
    // The render's shadow-fade vector.
    Vector4f shadowFade = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const LightLayerStencilMap* layers = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    // The light pre-pass draws with this pass and no blend settings; -1: pass 0 with the blend
    // of the camera (additive in HDR, multiplied in LDR).
    int pass = -1;
    // The light pre-pass's markers ("RenderPrePass.Lighting", "RenderPrePass.Light").
    bool lightPrePass = false;
    // The winding mode the camera's render draws in (set by a cube capture on some devices):
    // what the passes go back to after shadow maps and their own volumes.
    bool userBackface = false;
};

// The pass: events 6 and 7 around the lights, sRGB writes off and the device matrices kept.
void RenderDeferredLighting(DeferredLightingSetup& setup, DeferredActiveLights& lights, ShaderPassContext& context);

// The light's volume is drawn as a quad: it cuts both clip planes, or is directional.
bool DeferredLightAsQuad(const ActiveLight& light);
// It draws a stencil volume first: realtime, spot or point, cutting neither plane.
bool DeferredLightUsesStencilVolume(const ActiveLight& light);
// "trelm_WorldToLight" of the deferred shaders (not the forward loops'): a point light's
// world-to-light, a directional light's cookie projection, a spot light's projection into
// its cookie; false (leave the matrix) for area lights.
bool DeferredWorldToLight(const ActiveLight& light, Matrix4x4f& out);
// The light's stencil test after its volume (bake mode 1 reads 0x40; exclude bits join the
// read mask; a volume light also tests and clears 0x10); the reference in *reference.
GfxStencilState DeferredLightStencilState(const ActiveLight& light, uint32_t excludeBits, bool stencilVolume, int* reference);
// The stencil pre-pass state: colour writes off on target 0, no culling, no depth writes,
// depth-fail inverts 0x10; compare always without reference bits, else not equal.
GfxStencilState StencilVolumeStencilState(uint32_t referenceBits);
void SetupStencilVolumeState(GfxDevice& device, ShaderPassContext& context, uint32_t referenceBits, uint32_t baseReference);
// Colour writes on every target again, one/zero.
void RestoreColorWrites(GfxDevice& device);

// Back faces culled, no depth writes, less-or-equal; a spot or point light cutting only the near
// plane culls front faces and compares greater.
void DeferredLightRasterAndDepth(const ActiveLight& light, GfxRasterState& raster, GfxDepthState& depth);

// The three volume meshes, loaded when missing or gone.
void LoadLightShapeMeshes();
// The sphere a point light of that screen height draws: "icosphere.fbx" above 0.25, else
// "icosahedron.fbx".
const char* PointLightMeshName(float screenHeight);
// The light's volume (not as quad) or a quad over its screen rectangle at 1.001 x near, with
// the applied pass.
void DrawLightShape(GfxDevice& device, Camera& camera, const ActiveLight& light, bool asQuad);
// A quad over the normalised rectangle at depth, its texture coordinates the world points
// there; the caller's pass and matrices.
void DrawFullScreenQuad(GfxDevice& device, Camera& camera, const Rectf& rect, float depth);
// "_LightTexture0": the light's cookie, else the render settings' default.
void SetLightCookie(const ActiveLight& light, Material& material);
