#pragma once
// The stand-in's rasteriser: a render pass's draws whose vertex and fragment functions have CPU
// kernels (MTLRenderKernels.h) drawn into its attachments. It is deliberately small: triangle
// lists and strips, vertex fetch through the pipeline's vertex descriptor, triangles with a vertex
// at w <= 0 cut to the clip volume's depth range 0 <= z <= w (in clamp mode too; otherwise
// depth outside the clip range is cut per pixel), viewport and scissor, culling and winding, the
// top-left fill rule on a 1/256-pixel grid, perspective-correct varyings, depth and stencil tests
// and writes, blending per attachment, write masks, and coverage per sample at Metal's standard
// positions (2, 4, 8 samples; the fragment runs once, at the pixel centre; depth and stencil per
// sample). Draws outside that (points, lines, patches, wireframe, depth bias, alpha to coverage,
// dual-source blending, kernel-less functions) stay recorded and are not drawn. GPU thread.

#include "Platform/Metal/MTLCommandBuffer.h"

#include <string>

// Draws the pass's draws in order; false with a message on misuse (a fetch outside its buffer,
// attachment formats the pipeline does not match).
bool MTLStandInRasterizeDraws(const MTLCommandBuffer::RenderPass& pass, std::string& message);

// Draws the stand-in has rasterised and pixels its fragment stage ran for, since the last reset
// (tests count work with them).
struct MTLStandInRasterCounters
{
    int draws = 0;
    int triangles = 0;
    int fragments = 0;
};
MTLStandInRasterCounters MTLStandInGetRasterCounters();
void MTLStandInResetRasterCounters();
