#pragma once
// CPU kernels for vertex and fragment functions: what the stand-in rasteriser hands them and
// what they give back, their registration by function name, and texture sampling for them.
// Kernels run on the stand-in GPU thread; registration from any thread.

#include "Platform/Metal/MTLTypes.h"

#include <functional>
#include <string>

class MTLTexture;
class MTLSamplerState;

constexpr int kMTLStandInMaxVaryings = 16;

// What one stage of a draw has bound: buffers at their offsets (setBytes data too) with their
// bytes from there, textures and samplers; null where nothing is bound.
struct MTLStageResources
{
    const uint8_t* buffers[31] = {};
    NSUInteger bufferLengths[31] = {};
    MTLTexture* textures[31] = {};
    MTLSamplerState* samplers[16] = {};
};

struct MTLVertexInvocation
{
    // [[vertex_id]] (base vertex included) and [[instance_id]] (base instance included).
    NSUInteger vertexID = 0, instanceID = 0;
    // The [[stage_in]] attributes fetched through the pipeline's vertex descriptor, by attribute
    // index, widened to four components (missing ones 0, 0, 0, 1).
    float attributes[31][4] = {};
    bool hasAttribute[31] = {};
    const MTLStageResources* resources = nullptr;
    // Out: the clip-space position and the values the fragment stage receives interpolated.
    float position[4] = {0, 0, 0, 1};
    float varyings[kMTLStandInMaxVaryings] = {};
};

struct MTLFragmentInvocation
{
    // Window x and y of the pixel centre, the depth, and 1 / clip w.
    float position[4] = {};
    bool frontFacing = true;
    // Perspective-correct interpolations of the vertex kernel's varyings.
    float varyings[kMTLStandInMaxVaryings] = {};
    const MTLStageResources* resources = nullptr;
    // Out: a colour per attachment ([[color(n)]]), or discard; a window depth ([[depth(any)]])
    // tested and written for every covered sample instead of the triangle's when writesDepth.
    float colors[8][4] = {};
    bool discard = false;
    bool writesDepth = false;
    float depth = 0.0f;
};

typedef std::function<void(MTLVertexInvocation&)> MTLStandInVertexKernel;
typedef std::function<void(MTLFragmentInvocation&)> MTLStandInFragmentKernel;

// Binds a CPU kernel to a vertex or fragment function name (an empty one unbinds it). The Metal
// device's built-in shaders have their kernels from the start: the copy
// (trelm_copy_texture_vert/_frag), the drawn clear (mtlClearVertexShader/mtlClearFragmentShader)
// and the final blit (vprog/fshader). A draw
// whose vertex function, or whose fragment function if it has one, has no kernel is recorded,
// not drawn.
void MTLStandInRegisterVertexKernel(const std::string& name, MTLStandInVertexKernel kernel);
void MTLStandInRegisterFragmentKernel(const std::string& name, MTLStandInFragmentKernel kernel);
MTLStandInVertexKernel MTLStandInFindVertexKernel(const std::string& name);
MTLStandInFragmentKernel MTLStandInFindFragmentKernel(const std::string& name);

// Level 0 of a 2-D texture (or a slice of a 2-D array) at normalised (u, v), as the sampler
// says: nearest or linear by its magnification filter, its address modes, unnormalised
// coordinates when it asks; a null sampler samples nearest, clamped to the edge (8-bit unorm
// texels filtered at 8 bits of weight, each lerp rounded to 8 bits). Linear RGBA (sRGB formats
// decoded); a depth format's depth in red, alpha 1. Formats or types the stand-in
// cannot read give 0 and a stand-in error.
void MTLStandInSampleTexture(const MTLTexture* texture, const MTLSamplerState* sampler, float u, float v, NSUInteger slice, float rgba[4]);
// A cube texture along direction at a mip level: its major axis's face, clamped to the face's
// edges (not across them), filtered as the sampler says; the level clamped to the texture's, the
// two around it blended by a mip-linear sampler, the nearer taken by a nearest one, level 0
// without mips. Other types give 0 and a stand-in error.
void MTLStandInSampleCube(const MTLTexture* texture, const MTLSamplerState* sampler, const float direction[3], float level, float rgba[4]);
// sample_compare on a depth texture: each texel 1 where reference passes the sampler's compare
// function against its depth (reference < depth for less), else 0, then filtered as the sampler
// says; a null sampler's function is never. Colour formats give 0 and a stand-in error.
float MTLStandInSampleCompare(const MTLTexture* texture, const MTLSamplerState* sampler, float u, float v, NSUInteger slice, float reference);
