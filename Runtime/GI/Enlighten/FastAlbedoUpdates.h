#pragma once
// Keeps the kit's albedo and emission buffers of each system current: systems whose buffers
// were rebuilt wait in the manager's apply queue and are pushed to the kit under the frame's time
// budget; a renderer's emission colour changes through the kit's dynamic materials without a new
// render. Part of the GI runtime manager; main thread.

#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class EnlightenRuntimeManager;
struct ColorRGBAf;

// Whole milliseconds since start on the high-resolution clock, rounded.
int64_t ElapsedMilliseconds(uint64_t startTicks);

// Pushes the system's buffers to the kit; false (logged) when its data or a buffer is missing.
bool ApplyAlbedo(EnlightenRuntimeManager& manager, const Hash128& guid);
// From the front of the apply queue until its end or the budget is spent; an entry that fails
// is reported, stays queued (tried again next frame) and the walk goes on behind it. Once the
// queue is empty the kit updates every object again.
void ApplyAlbedoQueue(EnlightenRuntimeManager& manager, int32_t budgetMilliseconds);
// The renderer's material emission in the kit set to the colour (red, green and blue made
// linear), the system's emission buffer rebuilt and queued for its apply.
bool SetRendererEmissiveColorFast(EnlightenRuntimeManager& manager, int32_t rendererInstanceID, const ColorRGBAf& color);
