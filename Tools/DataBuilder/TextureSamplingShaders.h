#pragma once
// The data builder's texture sampling shaders: test data for the texture kinds' tests and the
// texture scene, not built-in resources. Each draws its mesh (through the object and
// view-projection matrices; identity matrices draw clip-space quads) in one colour: its texture
// sampled at the vector "_Coord", opaque. A kind's texture is the material's "_Tex" or a built-in
// texture by its name ("white", "grey", "_DitherMaskLOD2D"), which no material sets.

#include "Tools/DataBuilder/ShaderWriter.h"

#include <cstdint>

struct SamplingShaderKind
{
    // The shader is "Test/Sample-<name>", its asset "Sample-<name>.shader".
    const char* name;
    const char* version;
    const char* sampler;
    const char* texture;
    // A vec4 of texture and "_Coord".
    const char* lookup;
    int dimension;
    // GraphicsCaps::shaderCaps bits the sampler needs (0x2000: cube-map arrays).
    uint32_t requirements;
    // A second sub-shader in GLSL ES 3.00 for contexts without this one's level: the texture
    // read as 2-D, which for a texture of another kind is the default 2-D texture.
    bool fallback2D;
    // Fragment-stage declarations the lookup calls (none: the lookup is plain).
    const char* helpers = nullptr;
};

namespace SamplingShaders
{
    // Along the direction; at the coordinate; at (x, y) of slice z; along the direction of cube w.
    extern const SamplingShaderKind kCube, kVolume, kArray, kCubes;
    // Built-in textures: white and grey at any coordinate, the 2-D dither mask's alpha as grey.
    extern const SamplingShaderKind kWhite, kGrey, kDither;
    // One face of one cube of a cube-map array across a square of the screen, texel for texel:
    // "_Coord" is (the square's lower-left pixel x, y, cube x 6 + face, its side in pixels);
    // the face's s runs to the right and t upwards, so its texel (i, j) lies i columns right
    // and j rows up. No fallback: it needs cube-map arrays.
    extern const SamplingShaderKind kCubeFaces;
    // A 2-D texture at its top level (level 0 of what is loaded) at the coordinate, whatever
    // the mesh's size on screen.
    extern const SamplingShaderKind kTopLevel;
}

ShaderDescription DescribeSamplingShader(const SamplingShaderKind& kind);
