#pragma once
// What the data shaders' CPU kernels share (MTLDataShaderKernels.h gives their layouts), and
// each family's table of kernels, which MTLAddDataShaderKernels gathers.

#include "Platform/Metal/MTLRenderKernels.h"

#include <initializer_list>
#include <map>
#include <string>

namespace MTLKernelParts
{
    // A variant's function name: base, then the suffix of each of kind's bits that is set, in
    // bit order, then "_frag".
    std::string VariantFunction(const char* base, int kind, std::initializer_list<const char*> bitSuffixes);

    // Four floats at offset of a stage's buffer; fallback when the buffer is short.
    void ReadValue(const MTLStageResources& r, int buffer, size_t offset, float out[4], const float fallback[4]);
    inline constexpr float kZero[4] = {0, 0, 0, 0};
    inline constexpr float kOne[4] = {1, 1, 1, 1};
    inline constexpr float kIdentityST[4] = {1, 1, 0, 0};

    // Column-major 4 x 4 matrix at offset of buffer 0 times v.
    void TransformBy(const MTLStageResources& r, size_t offset, const float v[4], float out[4]);
    // VGlobals' trelm_ObjectToWorld (at 0) and trelm_MatrixVP (at 64) over POSITION0's xyz,
    // the world position kept.
    void Place(MTLVertexInvocation& call, float world[4]);
    void Place(MTLVertexInvocation& call);
    // Place, the colour into varyings 0..3 and the uv into 4..5.
    void PlaceColourUV(MTLVertexInvocation& call);

    void SampleSlot(const MTLFragmentInvocation& call, int slot, float u, float v, float out[4]);
    // _MainTex (slot 0) at varyings 4..5 times the colour of varyings 0..3.
    void TextureTimesColour(MTLFragmentInvocation& call);

    void Normalize(const float v[4], float out[3]);
    float Saturate(float v);

    // Lit/Diffuse's surface: the normalised normal of varyings 3..5 and _MainTex (slot 0) at
    // varyings 6..7 times FGlobals._Color (at 0).
    void LitSurface(const MTLFragmentInvocation& call, float n[3], float albedo[4]);
    // The ambient harmonics (trelm_SHAr..trelm_SHC, seven vectors from FGlobals offset) at the
    // normal n, turned to gamma.
    void AmbientHarmonics(const MTLFragmentInvocation& call, size_t offset, const float n[3], float ambient[3]);

    // The view direction v reflected about the normal n at world, into a reflection probe's cube:
    // box-projected (where the ray leaves boxMin..boxMax, seen from the probe's position) when
    // position.w is above 0.
    void ReflectionProbeDirection(const float world[3], const float v[3], const float n[3], const float boxMin[4], const float boxMax[4],
                                  const float position[4], float direction[3]);

    // Lit/Diffuse's vertex: varyings 0..2 the world position, 3..5 the world normal, 6..7 the uv
    // through VGlobals._MainTex_ST (at 128); with vertex lights 8..10 the four lights (positions
    // by component at 144, 160, 176, attenuations at 192, colours from 208) summed per vertex.
    void LitVertex(MTLVertexInvocation& call, bool vertexLights);
}

using MTLVertexKernels = std::map<std::string, MTLStandInVertexKernel>;
using MTLFragmentKernels = std::map<std::string, MTLStandInFragmentKernel>;

// The skyboxes', the direction sky's and the blit quad's (BlitCopy, the image effects).
void MTLAddSkyBlitShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment);
// Lit/Diffuse's passes, its caster and the screen-space shadow collection.
void MTLAddLitShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment);
// The deferred paths': Lit/Diffuse's G-buffer and pre-pass passes, the deferred and pre-pass
// lights, the final pass and the stencil volume.
void MTLAddDeferredShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment);
// The cameras' depth-normals and motion passes and their effect, Lit/Diffuse's vertex-lit fallback and
// cross-fade (after the lit family: it wraps its base kernels), the halos' and flares'.
void MTLAddPassesShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment);
// The lit shaders' lightmapped bases (baked, with the shadow mask, the realtime GI's) and the
// meta pass.
void MTLAddLightmapShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment);
// Lit/Reflective's passes and the reflection probes' cube filters (copy, blend, blur).
void MTLAddProbeShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment);
