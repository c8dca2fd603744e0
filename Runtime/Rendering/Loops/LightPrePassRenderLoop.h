#pragma once
// The light pre-pass path (rendering path 2): opaque objects draw three times. Their
// "PREPASSBASE" passes write normals and specular power into "Deferred NormalsSpec", every light
// is accumulated into "Light Buffer" with the graphics settings' built-in shader 2 (pass 0 LDR,
// pass 1 HDR; the deferred light pass's rules), and their "PREPASSFINAL" passes draw them again
// reading the light buffer. Objects without a pre-pass sub-shader go to the forward list. The
// caller's opaque list is sorted in place. Main thread.

#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Utilities/dynamic_array.h"

class CullResults;
class RenderNodeQueue;
struct DeferredShadingOutput;

// The opaque order with one more tie for entries outside static batches: after the distance,
// the node's word after its proxy-volume index, larger first.
bool PrePassEntryLess(const RenderNodeQueue& queue, bool distanceSort, const RenderObjectEntry& a, const RenderObjectEntry& b);

// The loop; forward gets the entries without a pre-pass sub-shader.
void RenderLightPrePass(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& forward,
                        CullResults& results, DeferredShadingOutput& out);
