#pragma once
// Whether a shadow caster's draw may go through the per-draw batcher ("ShadowLoopNewBatcher.Draw")
// instead of the standard per-object path, and the shadow module's profiler markers, which
// register at start-up: "Shadows.Sort", "Shadows.SplitAndSortCasters", "Shadows.ExtractCasters",
// "Shadows.Draw", "ShadowLoopNewBatcher.Draw", "Shadows.PrepareDrawShadows",
// "Shadows.ExecuteDrawShadows", "Shadows.ScheduleRenderJobs", "Shadows.ExtractShaderPassContext",
// "StdShadow.ApplyShader", "SRPBShadow.ApplyShader" (category 0, flags 8). Any thread.

#include <cstdint>

class ShaderImpl;
struct RenderNode;

// False when the sub-shader is excluded from the batcher (its batcher status is not 0), the
// node's custom-property entry for the material holds a sheet (per-material entries: the one at
// materialIndex - the node's first sub-mesh; an index outside them counts as held), or its
// light-probe usage is 4. Kinds 13 and 15 ("BatchRendererGroup", "IntermediateInstancedBatched")
// take it when perDrawInstancing (the variant's instancing buffer bits, negative for a layout
// they cannot fill) has any of its low four bits; mesh renderers and intermediate renderers
// (kinds 1 and 12) drawn with the mesh batched-draw callback take it; nothing else does.
bool CanDrawShadowCasterWithPerDrawBatcher(const RenderNode& node, const ShaderImpl& shader, int subShaderIndex, int materialIndex, int32_t perDrawInstancing);
