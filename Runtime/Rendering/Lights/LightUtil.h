#pragma once
// The light utilities between a light's shared data and the shaders:
//   Constants ... the per-light shader constants, refreshed on every light change (main thread)
//   Falloff ..... the attenuation curve 1 / (1 + 25 d²/r²), faded to 0 over the last fifth of the
//                 range, and its four-wide squared form
//   Queries ..... render-mode sort bias, range validity, bake mode
//   Keywords .... light keywords and the world-to-light (cookie and attenuation) matrix
//   Forward ..... the per-object forward lights block (built in the forward loop's preparation,
//                 maybe a job: it writes only its buffer) and the base, additional and
//                 vertex-lit set-ups (where device commands are recorded)
//   Scissor ..... a light pass's scissor rectangle

#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

template<typename T> class dynamic_array;
class GfxDevice;
class Matrix4x4f;
class ShaderPassContext;
class ShaderPropertySheet;
class SphericalHarmonicsL2;
class Texture;
struct AABB;
struct ActiveLight;
struct ActiveLights;
struct ForwardLightsBlock;
struct LightShaderConstants;
struct ProbeSamplingContext;
struct Rectf;
struct RectInt;
struct RenderNode;
struct ShaderKeywordSet;
struct SharedLightData;

// --- Constants -----------------------------------------------------------------------------------
// Fills constants from the light's type, matrices, final colour and range; a type outside 0..4
// logs "Unsupported light type" and changes nothing type-specific.
void PrecomputeLightShaderConstants(const SharedLightData& light, LightShaderConstants& constants);

// --- Falloff -------------------------------------------------------------------------------------
// x = squared distance / squared range.
float LightFalloff(float x);
// 1 / (1 + 25 d²/r²) per component.
Vector4f LightAttenuationSquared(const Vector4f& squaredDistances, const Vector4f& squaredRanges);

// --- Queries -------------------------------------------------------------------------------------
// Added to a light's importance in per-object sorting: mode 0 → 0, 1 → +1000, 2 → -1000.
float GetRenderModeSortBias(int renderMode);
bool IsLightRangeValid(const SharedLightData& light);
// 2: baked, out of realtime lighting; 1: mixed in subtractive mode; 0 otherwise.
int GetLightBakeMode(const SharedLightData& light);
bool IsNonZero(int value);

// --- Keywords ------------------------------------------------------------------------------------
// One of "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE"; none for area
// lights.
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords);
// Left unchanged for a directional light without a cookie and for area lights.
void ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out);

// --- Forward -------------------------------------------------------------------------------------
struct ForwardLightSettings
{
    // Bit 0: lights without a per-pixel slot are dropped; bit 1: vertex-lit mode; bits 2-4: the
    // light-probe mode (0..5); bit 5: no additional per-pixel lights; bit 6: the object's light
    // list is ignored.
    uint8_t flags = 0;
    int32_t maxAdditionalLights = 0;
    const ProbeSamplingContext* probeContext = nullptr;
};

// One entry of an object's light list (per-object light culling's candidate), sorted by
// importance from highest to lowest.
struct LightCandidate;
using ObjectLight = LightCandidate;

// "_LightColor0" = the constant colour × scale; "_LightTexture0" = the cookie, else the spot
// texture (spot lights) or the point texture (point lights).
void SetLightColorAndTexture(const SharedLightData& light, ShaderPassContext& context, Texture* cookie, Texture* spotTexture,
                             Texture* pointTexture, float scale);
// One additional per-pixel light's pass.
void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& context, Texture* cookie, Texture* spotTexture,
                          Texture* pointTexture, float scale);
// The base pass: four vertex lights and the main light.
void SetupForwardBaseLights(const ForwardLightsBlock& block, ShaderPassContext& context, Texture* spotTexture, Texture* pointTexture);
// The last block a fill made for an object without lights of its own: the block of any later
// object with the same flags and main light, and no lights or custom probe values of its own,
// is byte for byte the same. One a buffer, over one set of active lights and settings.
struct ForwardLightsBlockReuse
{
    size_t offset = ~size_t(0);
    uint8_t flags = 0;
    const ActiveLight* mainLight = nullptr;
};
// Appends the object's block to buffer; answers its offset there. With reuse, an object whose
// block equals the last one reuse holds answers that block's offset and appends nothing.
size_t BuildForwardLightsBlock(dynamic_array<uint8_t>& buffer, const ObjectLight* list, int count, const ActiveLights& activeLights,
                               const RenderNode& node, const ShaderPropertySheet* properties, bool exclude,
                               const ForwardLightSettings& settings, float occlusionOffset, ForwardLightsBlockReuse* reuse = nullptr);
// Adds the light as a directional light of its colour (attenuated to the bounds) × weight.
void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);
// The vertex-lit pass's eight lights (count at most 8).
void SetupVertexLights(int count, const LightShaderConstants* lights, ShaderKeywordSet& keywords);
void SetupVertexLightsFromBlock(const ForwardLightsBlock& block, ShaderKeywordSet& keywords);
// 0..5: how the node samples light probes (realtimeGI: realtime GI is in use this frame).
int GetLightProbeMode(const ProbeSamplingContext& context, const RenderNode& node, bool realtimeGI);

// --- Scissor -------------------------------------------------------------------------------------
// A light's screen rectangles (viewport units, one per eye) scaled to the viewport in pixels
// (plus its origin with addOrigin) and rounded. Without stereo the device's scissor is rectangle
// 0, or the active eye's with perEye. In stereo both eyes' scissors are the union of the two
// (empty ones left out), the right eye's shifted by half the target width when both eyes share
// one double-wide target (stereo mode 1).
void SetLightScissorRect(const Rectf rects[2], bool perEye, const Rectf& viewport, bool addOrigin, int targetWidth, GfxDevice& device);
void SetOrDisableScissor(bool enable, const RectInt& rect, GfxDevice& device);
