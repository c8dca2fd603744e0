#pragma once
// What the data builder's particle systems draw with: the "Particles/Unlit" shader ("_MainTex"
// times the vertex colour, over the renderer's built-in 36-byte vertices, or mesh particles as
// procedural instances read from storage buffers where the device has them) and a soft round dot to
// texture them with. A material over the shader is opaque or alpha-blended by its floats: blend
// factors "_SrcBlend" and "_DstBlend" (One and Zero by default) and depth writes "_ZWrite" (on);
// a blended one (SrcAlpha, OneMinusSrcAlpha, no depth writes) belongs in the transparent queue.
// A texture sheet of distinct cell colours shows which tile a particle draws.

#include <cstdint>
#include <vector>

struct ShaderDescription;

ShaderDescription DescribeParticlesUnlitShader();

// A size x size RGBA32 level (rows bottom first): white, its alpha falling smoothly from 255 at
// the middle to 0 at the inscribed circle and beyond.
std::vector<uint8_t> ParticleSoftDotPixels(int32_t size);
// The alpha of texel (x, y) of that dot.
uint8_t ParticleSoftDotAlpha(int32_t size, int32_t x, int32_t y);

struct ParticleSheetTexel
{
    uint8_t r, g, b, a;
};

// The opaque colour of sheet frame `frame`: the bits of (frame + 1) mod 8 as red, green and blue,
// each channel 0 or 255 (red, green, yellow, blue, magenta, cyan, white, black), so eight
// frames in a row are told apart and a tint multiplies them exactly.
ParticleSheetTexel ParticleSheetCellColor(int32_t frame);
// The frame whose cell holds texel (x, y) (y up) of a tilesX x tilesY sheet of cellSize texels a
// cell: frame k at column k mod tilesX of row k / tilesX, rows counted from the top, as the
// billboards map sheet frames.
int32_t ParticleSheetFrameAt(int32_t tilesX, int32_t tilesY, int32_t cellSize, int32_t x, int32_t y);
