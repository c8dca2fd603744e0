#pragma once
// What the data builder's particle systems draw with: the "Particles/Unlit" shader ("_MainTex"
// times the vertex colour, over the renderer's built-in 36-byte vertices) and a soft round dot to
// texture them with. A material over the shader is opaque or alpha-blended by its floats: blend
// factors "_SrcBlend" and "_DstBlend" (One and Zero by default) and depth writes "_ZWrite" (on);
// a blended one (SrcAlpha, OneMinusSrcAlpha, no depth writes) belongs in the transparent queue.

#include <cstdint>
#include <vector>

struct ShaderDescription;

ShaderDescription DescribeParticlesUnlitShader();

// A size x size RGBA32 level (rows bottom first): white, its alpha falling smoothly from 255 at
// the middle to 0 at the inscribed circle and beyond.
std::vector<uint8_t> ParticleSoftDotPixels(int32_t size);
// The alpha of texel (x, y) of that dot.
uint8_t ParticleSoftDotAlpha(int32_t size, int32_t x, int32_t y);
